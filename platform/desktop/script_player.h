// The running script, as the headless desktop plays it (headless_desktop.cpp) and gives
// its answers (script_answers.cpp, dialog_answer.cpp). Installing one is public
// (winhost/script.h); the rest is the desktop's own.
#pragma once

#include <cstdint>
#include <string>

#include <winhost/script.h>
#include <winhost/visibility.h>

namespace winhost {

bool HaveScript();

// The next unused answer of the kind whose target matches (dialog: by id digits or by name,
// without regard to case; message box: by caption, or "*"); marks it used. Null when none.
WINHOST_TREE_CALL ScriptAnswer* TakeAnswer(ScriptAnswer::Kind kind, const std::string& target,
                                           const std::string& alternateTarget = "");

// A dialog or message box opened with no answer left: writes "<what> has no answer in the
// script" (or, without a script, that nothing can answer it) to standard error and ends
// the process with status 97.
WINHOST_TREE_CALL [[noreturn]] void Unanswered(const std::string& what);

// The first scripted event not delivered yet, or null; ScriptEventDone moves past it.
const ScriptEvent* NextScriptEvent();
void ScriptEventDone();
WINHOST_TREE_CALL uint64_t NextScriptEventTime();  // UINT64_MAX when none is left
uint64_t LastScriptEventTime();                    // 0 without events

// Delivers every scripted event whose time has come (headless desktop).
WINHOST_TREE_CALL void DeliverDueScriptEvents(uint64_t now);

}  // namespace winhost
