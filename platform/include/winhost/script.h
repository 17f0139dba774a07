// The headless desktop's script (WINHOST_SCRIPT), as data: timed input, and answers for
// the dialogs, message boxes, file dialogs and help requests that the program opens.
// Tests can fill a Script in code instead of writing a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace winhost {

struct ScriptEvent {
    enum class Kind { Mouse, Key, Type, Click, Snapshot, Quit };
    uint64_t at = 0;            // virtual milliseconds
    Kind kind = Kind::Key;
    int x = 0, y = 0;           // Mouse, Click
    unsigned virtualKey = 0;    // Key
    bool shift = false, ctrl = false, alt = false;  // Key modifiers
    std::string text;           // Type: the characters; Snapshot: the name
    int button = 0;             // Click: 0 left, 1 right, 2 middle
    int line = 0;               // line of the script, for messages
};

// One step inside a "when dialog" block.
struct DialogAction {
    enum class Kind { Set, Check, Uncheck, Select, Click, Scroll, Press };
    Kind kind = Kind::Press;
    int control = 0;
    std::string text;           // Set, Select; Scroll: up, down, pageup, pagedown, top, bottom
    int line = 0;
};

struct ScriptAnswer {
    enum class Kind { Dialog, MessageBox, SaveFile, OpenFile, Help };
    Kind kind = Kind::Dialog;
    std::string target;         // Dialog: resource id as digits, or its name; MessageBox: caption or "*"
    std::vector<DialogAction> actions;  // Dialog
    std::string button;         // MessageBox: ok, cancel, yes, no, retry, ignore, abort
    std::optional<std::string> path;    // SaveFile/OpenFile: the chosen path; nullopt = cancel
    bool used = false;
    int line = 0;
};

struct Script {
    std::string file;           // where it came from, for messages
    std::vector<ScriptEvent> events;    // in time order
    std::vector<ScriptAnswer> answers;  // in the order written
};

// Parses a script text. On an error returns nullopt and sets *message to
// "<file>:<line>: <what is wrong>".
std::optional<Script> ParseScript(const std::string& text, const std::string& file,
                                  std::string* message);

// The running script (empty when none). Installing one makes the clock virtual.
Script& ActiveScript();
void InstallScript(Script script);
bool HaveScript();

// The next unused answer of the kind whose target matches (dialog: by id digits or by name,
// without regard to case; message box: by caption, or "*"); marks it used. Null when none.
ScriptAnswer* TakeAnswer(ScriptAnswer::Kind kind, const std::string& target,
                         const std::string& alternateTarget = "");

// A dialog or message box opened with no answer left: writes "<what> has no answer in the
// script" (or, without a script, that nothing can answer it) to standard error and ends
// the process with status 97.
[[noreturn]] void Unanswered(const std::string& what);

}  // namespace winhost
