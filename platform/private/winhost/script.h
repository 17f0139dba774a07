// The headless desktop's script (WINHOST_SCRIPT), as data: timed input, and answers for
// the dialogs, message boxes, file dialogs and help requests that the program opens.
// Tests can fill a Script in code instead of writing a file; playing it is the headless
// desktop's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#pragma GCC visibility push(default)  // winhost/visibility.h

namespace winhost {

struct ScriptEvent {
    enum class Kind { Mouse, Key, Type, Click, Snapshot, Quit };
    uint64_t at = 0;  // virtual milliseconds
    Kind kind = Kind::Key;
    int x = 0, y = 0;                               // Mouse, Click
    unsigned virtualKey = 0;                        // Key
    bool shift = false, ctrl = false, alt = false;  // Key modifiers
    std::string text;                               // Type: the characters; Snapshot: the name
    int button = 0;                                 // Click: 0 left, 1 right, 2 middle
    int line = 0;                                   // line of the script, for messages
};

// One step inside a "when dialog" block.
struct DialogAction {
    enum class Kind { Set, Check, Uncheck, Select, Click, Scroll, Press };
    Kind kind = Kind::Press;
    int control = 0;
    std::string text;  // Set, Select; Scroll: up, down, pageup, pagedown, top, bottom
    int line = 0;
};

struct ScriptAnswer {
    enum class Kind { Dialog, MessageBox, SaveFile, OpenFile, Help };
    Kind kind = Kind::Dialog;
    std::string target;  // Dialog: resource id as digits, or its name; MessageBox: caption or "*"
    std::vector<DialogAction> actions;  // Dialog
    std::string button;                 // MessageBox: ok, cancel, yes, no, retry, ignore, abort
    std::optional<std::string> path;    // SaveFile/OpenFile: the chosen path; nullopt = cancel
    bool used = false;
    int line = 0;
};

struct Script {
    std::string file;                   // where it came from, for messages
    std::vector<ScriptEvent> events;    // in time order
    std::vector<ScriptAnswer> answers;  // in the order written
};

// Parses a script text. On an error returns nullopt and sets *message to
// "<file>:<line>: <what is wrong>".
std::optional<Script> ParseScript(const std::string& text, const std::string& file,
                                  std::string* message);

// Makes the script the running one, for the headless desktop to play and to answer from;
// the clock becomes virtual.
void InstallScript(Script script);

}  // namespace winhost

#pragma GCC visibility pop
