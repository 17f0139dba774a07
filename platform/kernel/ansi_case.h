// Upper and lower case in Windows code page 1252, shared by the string functions and the
// profile functions' name matching.
#pragma once

#include <cstdint>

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

}  // namespace winhost
