/*
 * Converts text between UTF-8 and code page 1252, one code point at a time. Bytes 0x80 to 0x9F go
 * through one table in both directions; every other byte equals its code point. The way to 1252
 * can fail, while the way to UTF-8 always yields text.
 */
#include "config/ansi_text.h"

#include <cstdint>

namespace {

// Code page 1252's characters at 0x80 to 0x9F (0 where it has none); the others are Latin-1.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool Utf8ToAnsi(std::string_view utf8, std::string& ansi) {
    ansi.clear();
    for (size_t i = 0; i < utf8.size();) {
        uint8_t lead = uint8_t(utf8[i]);
        uint32_t cp = 0;
        // Four-byte leads and stray continuation bytes get 0 and are refused. On a false return,
        // ansi keeps what was converted before the failure.
        size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
        if (length == 0 || i + length > utf8.size()) return false;
        cp = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
        for (size_t k = 1; k < length; ++k) {
            uint8_t next = uint8_t(utf8[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 starts as 3, and 3 << 6 | 0x29 gives
            // 0xE9.
            cp = cp << 6 | (next & 0x3F);
        }
        i += length;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            ansi += char(cp);
            continue;
        }
        bool found = false;
        for (int k = 0; k < 32 && !found; ++k)
            if (kHighControls[k] != 0 && kHighControls[k] == cp) {
                ansi += char(0x80 + k);
                found = true;
            }
        if (!found) return false;
    }
    return true;
}

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    for (char c : ansi) {
        uint8_t b = uint8_t(c);
        uint32_t cp = b >= 0x80 && b <= 0x9F ? kHighControls[b - 0x80] : b;
        // A byte with no character becomes U+FFFD, which Utf8ToAnsi refuses, so such text does not
        // convert back.
        AppendUtf8(out, cp != 0 ? cp : 0xFFFD);
    }
    return out;
}
