// lstr*, Ansi* and wsprintf.
#include <string>

#include <gtest/gtest.h>
#include <win/windows.h>

namespace {

// Checks string copying, comparing, case mapping and formatting against fixed results, with the
// edge cases callers lean on: null strings, zero lengths, letters beyond ASCII and output that is
// too long. The calls work in place or into the caller's buffer, so the tests look at both the
// return value and the memory. No test needs a machine set up first.
TEST(Strings, CopyConcatenateLength) {
    char buffer[16];
    EXPECT_EQ(lstrcpy(buffer, "abc"), buffer);
    EXPECT_EQ(lstrcat(buffer, "def"), buffer);
    EXPECT_STREQ(buffer, "abcdef");
    EXPECT_EQ(lstrlen(buffer), 6);
    EXPECT_EQ(lstrlen(nullptr), 0);
    // lstrcpyn's length counts the NUL.
    lstrcpyn(buffer, "abcdef", 4);
    EXPECT_STREQ(buffer, "abc");
    lstrcpyn(buffer, "ab", 10);
    EXPECT_STREQ(buffer, "ab");
    // A marker: with length 0 not even the terminating NUL may be written, so it has to survive.
    buffer[0] = 'x';
    lstrcpyn(buffer, "abc", 0);
    EXPECT_EQ(buffer[0], 'x');
}

TEST(Strings, Comparisons) {
    struct Case {
        const char* a;
        const char* b;
        int cmp;
        int cmpi;
    };
    // The order is by letter, not by byte value: "B" comes after "a" although its byte is smaller.
    // Case only breaks a tie, with lower case first, and lstrcmpi drops that step. The underscore
    // sorts before letters in both.
    const Case cases[] = {
        {"abc", "abc", 0, 0},   {"abc", "ABC", -1, 0},  {"ABC", "abc", 1, 0},
        {"abc", "abd", -1, -1}, {"B", "a", 1, 1},       {"ab", "abc", -1, -1},
        {"", "a", -1, -1},      {"a_b", "aab", -1, -1}, {"\xC4", "\xE4", 1, 0},
    };
    // Only the sign of a comparison is compared, not its size.
    auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(lstrcmp(c.a, c.b)), c.cmp) << c.a << " " << c.b;
        EXPECT_EQ(sign(lstrcmpi(c.a, c.b)), c.cmpi) << c.a << " " << c.b;
    }
}

TEST(Strings, AnsiUpperAndLowerInCodePage1252) {
    char text[] = "abc xyz \xE4\xF6\xFC\xE9 \xFF\x9A\x9C\x9E \xDF\xF7 123";
    EXPECT_EQ(AnsiUpper(text), text);
    // Not every pair lies 0x20 apart: 0xFF maps to 0x9F, as 0xDF is the sharp s. That letter has
    // no capital in the code page, and 0xF7 is the division sign, so both stay.
    EXPECT_STREQ(text, "ABC XYZ \xC4\xD6\xDC\xC9 \x9F\x8A\x8C\x8E \xDF\xF7 123");
    AnsiLower(text);
    EXPECT_STREQ(text, "abc xyz \xE4\xF6\xFC\xE9 \xFF\x9A\x9C\x9E \xDF\xF7 123");
    // A single character in the low word.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t{'q'}))),
              uintptr_t{'Q'});
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiLower(reinterpret_cast<LPSTR>(uintptr_t{0xC9}))),
              uintptr_t{0xE9});
    const char* s = "ab";
    EXPECT_EQ(AnsiNext(s), s + 1);
    // At the terminating NUL AnsiNext stays put, just as AnsiPrev does at the start of the string.
    EXPECT_EQ(AnsiNext(s + 2), s + 2);
    EXPECT_EQ(AnsiPrev(s, s + 1), s);
    EXPECT_EQ(AnsiPrev(s, s), s);
}

TEST(Wsprintf, Conversions) {
    char out[1100];
    // The wsprintf call is an argument, so the buffer is filled before the body compares it.
    auto check = [&](int length, const char* expected) {
        EXPECT_EQ(length, lstrlen(expected));
        EXPECT_STREQ(out, expected);
    };
    check(wsprintf(out, "%s\\ZIVU.EXE -n", "C:\\ZIVU"), "C:\\ZIVU\\ZIVU.EXE -n");
    check(wsprintf(out, "%d %i %u", -5, 42, 4000000000u), "-5 42 4000000000");
    LONG big = -2000000000;
    DWORD ubig = 0xFFFFFFFFu;
    check(wsprintf(out, "%ld %lu %lx %lX", big, ubig, ubig, DWORD{0xABCDEF}),
          "-2000000000 4294967295 ffffffff ABCDEF");
    // The sign takes up one place of the width, and the minus flag overrides the zero flag.
    check(wsprintf(out, "[%5d][%-5d][%05d][%-05d]", 42, 42, -42, 7),
          "[   42][42   ][-0042][7    ]");
    check(wsprintf(out, "[%8s][%-8s][%.2s]", "abc", "abc", "abc"), "[     abc][abc     ][ab]");
    check(wsprintf(out, "%c%c %x %X %#x %04x", 'o', 'k', 255, 255, 255, 10), "ok ff FF 0xff 000a");
    // Only the low 16 bits count: 0x12345 becomes 0x2345, which is 9029.
    check(wsprintf(out, "%hd %hu", 0x12345, 0x1FFFF), "9029 65535");
    check(wsprintf(out, "100%% %s", nullptr), "100% (null)");
}

TEST(Wsprintf, PrecisionUnknownAndLimit) {
    char out[1100];
    // An unknown conversion prints its letter without the percent sign, and a lone percent at the
    // end is kept.
    EXPECT_EQ(wsprintf(out, "%.3d|%q|end%", 7), 10);
    EXPECT_STREQ(out, "007|q|end%");
    std::string longText(2000, 'x');
    // Output stops at 1023 characters, which with the NUL fills 1024 bytes; the result counts what
    // was written, not what was asked for.
    EXPECT_EQ(wsprintf(out, "%s", longText.c_str()), 1023);
    EXPECT_EQ(std::string(out), std::string(1023, 'x'));
}

}  // namespace
