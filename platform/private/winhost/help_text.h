// winhost's help files: a text of topics, each with a context number, that the help service
// shows in a window of its own. The form (see docs/winhost-help.md):
//
//   # a comment
//   @topic 0 Contents title
//   lines of the topic...
//   @topic 9000 Another title
//   ...
//
// The first topic is the contents, shown for a context the file does not have.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#pragma GCC visibility push(default)  // winhost/visibility.h

namespace winhost {

struct HelpTopic {
    uint32_t context = 0;
    std::string title;
    std::string text;  // its lines, joined by "\n", without the trailing blank lines
};

struct HelpText {
    std::vector<HelpTopic> topics;
};

// Larger files are not help texts of ours.
constexpr size_t kHelpTextLimit = 1 << 20;

// Reads a help text; nullopt when it is none (no topic, a bad "@topic" line, a NUL byte -
// a binary help file of another viewer - or more than kHelpTextLimit bytes).
std::optional<HelpText> ParseHelpText(std::string_view bytes);

// The topic for a context: its own, else the first (the contents).
const HelpTopic& TopicFor(const HelpText& help, uint32_t context);

}  // namespace winhost

namespace winhost {

// The help service on a desktop a person sees: finds `file` (a Windows path, or a plain
// name looked for beside the program, then in the Windows directory), reads it as a help
// text and shows the topic for `context` in winhost's help window, one window a file.
// False when the file is not found or is not a help text of ours.
bool ShowHelpTopic(const std::string& file, uint32_t context);
// Closes the help window of `file`; false when none is open.
bool CloseHelpTopic(const std::string& file);

}  // namespace winhost

#pragma GCC visibility pop
