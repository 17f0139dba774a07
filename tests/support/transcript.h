// Reading a program's transcript: its lines ("<ms> <event>") and the events as the
// transcript quotes them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

// A text quoted as the transcript writes it: "..." with \" and \\ escaped, a backslash
// standing for itself unless a quote, a backslash or the end follows it.
inline std::string Quote(const std::string& text) {
    std::string quoted = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') quoted += '\\';
        if (c == '\\' && (i + 1 == text.size() || text[i + 1] == '"' || text[i + 1] == '\\'))
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// A text as the message box line quotes it, on one line: a line break as \n, and a
// backslash before n, r, a quote, another backslash or the end doubled.
inline std::string OneLine(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += (next == '\0' || next == '"' || next == '\\' || next == 'n' || next == 'r')
                       ? "\\\\"
                       : "\\";
        else
            out += c;
    }
    return out + "\"";
}

// The transcript's message box line, without the answer.
inline std::string MessageBoxEvent(const std::string& caption, const std::string& text,
                                   unsigned style) {
    char hex[16];
    snprintf(hex, sizeof hex, "0x%08x", style);
    return "messagebox caption=" + OneLine(caption) + " text=" + OneLine(text) + " style=" + hex;
}

// How many times `event` stands in the transcript.
inline int Count(const std::string& transcript, const std::string& event) {
    int n = 0;
    for (size_t at = transcript.find(event); at != std::string::npos;
         at = transcript.find(event, at + 1))
        ++n;
    return n;
}

// The transcript lines that contain `text`, time stamps and all.
inline std::vector<std::string> LinesWith(const std::string& transcript, const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(transcript);
    std::string line;
    while (std::getline(in, line))
        if (line.find(text) != std::string::npos) lines.push_back(line);
    return lines;
}

// The events of the transcript lines that contain `text`: the lines without their time
// stamps.
inline std::vector<std::string> EventsWith(const std::string& transcript, const std::string& text) {
    std::vector<std::string> events;
    for (const std::string& line : LinesWith(transcript, text)) {
        size_t blank = line.find(' ');
        events.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
    }
    return events;
}

// The time at the start of a transcript line.
inline uint64_t LineTime(const std::string& line) {
    return std::stoull(line);
}

}  // namespace test_support
