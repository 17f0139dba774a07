// The transcript (WINHOST_LOG): one line per thing a program showed or did to the outside,
// each beginning with the virtual time in milliseconds. Never give it a typed password.
#pragma once

#include <string>
#include <string_view>

#pragma GCC visibility push(default)  // winhost/visibility.h

namespace winhost {

// Appends "<ms> <line>\n" to the transcript, when there is one.
void TranscriptLine(std::string_view line);

// A text quoted as the script writes it: "..." with \" and \\ escaped.
std::string Quote(std::string_view text);

// Tests: lines written since the machine was reset (kept whether or not WINHOST_LOG is set).
const std::string& TranscriptText();

}  // namespace winhost

#pragma GCC visibility pop
