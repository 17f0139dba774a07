#include "kernel/code_page.h"

namespace winhost {
namespace {

// Code page 1252's characters 0x80..0x9F, by their Unicode values (0: unassigned).
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char AnsiFromUnit(uint16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
    // The position in the table gives the byte: 0x2122 is at index 25, so it becomes 0x80 + 25 =
    // 0x99.
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == unit && unit != 0) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

std::string AnsiFromUtf16(const uint8_t* units, size_t count) {
    std::string text;
    text.reserve(count);
    for (size_t i = 0; i < count; ++i)
        text += AnsiFromUnit(static_cast<uint16_t>(units[2 * i] | (units[2 * i + 1] << 8)));
    return text;
}

}  // namespace winhost
