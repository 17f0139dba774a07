// Upper and lower case in Windows code page 1252, shared by the string functions and the
// profile functions' name matching.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace winhost {

struct AnsiCaseTables {
    unsigned char upper[256];
    unsigned char lower[256];
    constexpr AnsiCaseTables() : upper(), lower() {
        for (int c = 0; c < 256; ++c) upper[c] = lower[c] = static_cast<unsigned char>(c);
        auto pair = [this](int big, int small) {
            upper[small] = static_cast<unsigned char>(big);
            lower[big] = static_cast<unsigned char>(small);
        };
        for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
        for (int c = 0xC0; c <= 0xDE; ++c)
            if (c != 0xD7) pair(c, c + 32);  // not the multiplication and division signs
        pair(0x8A, 0x9A);                    // S with caron
        pair(0x8C, 0x9C);                    // OE
        pair(0x8E, 0x9E);                    // Z with caron
        pair(0x9F, 0xFF);                    // Y with diaeresis
    }
};

inline constexpr AnsiCaseTables kAnsiCase{};

inline unsigned char AnsiToUpper(unsigned char c) {
    return kAnsiCase.upper[c];
}
inline unsigned char AnsiToLower(unsigned char c) {
    return kAnsiCase.lower[c];
}

// A text in upper case, and two texts compared without regard to case, by the same table.
inline std::string UpperAnsi(std::string text) {
    for (char& c : text) c = static_cast<char>(AnsiToUpper(static_cast<unsigned char>(c)));
    return text;
}

inline bool EqualAnsiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AnsiToUpper(static_cast<unsigned char>(a[i])) !=
            AnsiToUpper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace winhost
