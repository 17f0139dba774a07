// The CD-ROM extensions as a protected-mode program reaches them: the installation check,
// the drive count and version on interrupt 2Fh, the drive numbers through DPMI's simulated
// real-mode interrupt into a GlobalDosAlloc block, and DOS's LASTDRIVE from the list of
// lists. The three questions a CD-ROM picture finder asks are put here the same way.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <win/windows.h>
#include <winhost/testing.h>

#include "dos_fixture.h"

namespace {

using winhost::testing::TestMachine;

int16_t DriveCount() {
    union REGS r {};
    r.x.ax = 0x1100;
    int86(0x2F, &r, &r);
    if (r.h.al != 0xFF) return 0;
    r = {};
    r.x.ax = 0x1500;
    int86(0x2F, &r, &r);
    int16_t count = static_cast<int16_t>(r.x.bx);
    r = {};
    r.x.ax = 0x150C;
    int86(0x2F, &r, &r);
    if (r.h.bh < 2) return -1;
    return count;
}

std::string DriveLetters() {
    union REGS r {};
    r.x.ax = 0x1500;
    int86(0x2F, &r, &r);
    uint16_t n = r.x.bx;
    std::vector<uint8_t> numbers;
    EXPECT_TRUE(dostest::DriveNumbersThroughDpmi(n, &numbers));

    struct SREGS s {};
    r = {};
    r.h.ah = 0x52;
    intdosx(&r, &r, &s);
    uint8_t lastDrive = static_cast<const uint8_t*>(MK_FP(s.es, r.x.bx))[0x21];
    std::string letters;
    for (uint16_t i = 0; i < n; ++i)
        if (numbers[i] < lastDrive) letters.push_back(static_cast<char>('A' + numbers[i]));
    return letters;
}

struct CdromCase {
    const char* machineIni;
    int16_t count;
    const char* letters;  // nullptr: not asked (the finder stops at the count)
};

TEST(CdromExtensions, TheFindersThreeQuestions) {
    const CdromCase cases[] = {
        // Absent.
        {"[drive C]\npath = c\n", 0, nullptr},
        {"[drive C]\npath = c\n[drive D]\npath = d\nkind = cdrom\n[cdrom]\npresent = no\n", 0,
         nullptr},
        // Version 1.x.
        {"[drive C]\npath = c\n[cdrom]\nversion = 1.5\ndrives = D\n", -1, nullptr},
        // Drives 3 and 4 with LASTDRIVE at 26.
        {"[drive C]\npath = c\n[machine]\nlastdrive = 26\n[cdrom]\ndrives = 3 4\n", 2, "DE"},
        // Drives 3 and 5 with LASTDRIVE=E: only D.
        {"[drive C]\npath = c\n[machine]\nlastdrive = E\n[cdrom]\ndrives = 3 5\n", 2, "D"},
        // The order the extensions report, not letter order.
        {"[drive C]\npath = c\n[machine]\nlastdrive = Z\n[cdrom]\ndrives = G D\n", 2, "GD"},
        // Present but serving no drive.
        {"[drive C]\npath = c\n[cdrom]\npresent = yes\n", 0, nullptr},
    };
    for (const CdromCase& c : cases) {
        TestMachine machine(c.machineIni);
        EXPECT_EQ(DriveCount(), c.count) << c.machineIni;
        if (c.letters) {
            EXPECT_EQ(DriveLetters(), c.letters) << c.machineIni;
        }
    }
}

TEST(CdromExtensions, RegistersOfEachFunction) {
    TestMachine machine("[drive C]\npath = c\n[cdrom]\nversion = 2.21\ndrives = 5 3\n");
    union REGS r {};
    r.x.ax = 0x1500;
    int86(0x2F, &r, &r);
    EXPECT_EQ(r.x.bx, 2);
    EXPECT_EQ(r.x.cx, 5);  // the first drive they report
    r = {};
    r.x.ax = 0x150C;
    int86(0x2F, &r, &r);
    EXPECT_EQ(r.h.bh, 2);
    EXPECT_EQ(r.h.bl, 21);
    r = {};
    r.x.ax = 0x150B;
    r.x.cx = 3;
    int86(0x2F, &r, &r);
    EXPECT_NE(r.x.ax, 0);
    EXPECT_EQ(r.x.bx, 0xADAD);
    r.x.ax = 0x150B;
    r.x.cx = 2;
    int86(0x2F, &r, &r);
    EXPECT_EQ(r.x.ax, 0);

    // 150Dh called in protected mode writes through the selector.
    uint8_t numbers[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    struct SREGS s {};
    r = {};
    r.x.ax = 0x150D;
    s.es = FP_SEG(numbers);
    r.x.bx = FP_OFF(numbers);
    int86x(0x2F, &r, &r, &s);
    EXPECT_EQ(numbers[0], 5);
    EXPECT_EQ(numbers[1], 3);
    EXPECT_EQ(numbers[2], 0xEE);
}

TEST(CdromExtensions, WithoutThemNothingAnswers) {
    TestMachine machine;
    union REGS r {};
    r.x.ax = 0x1500;
    r.x.bx = 0;
    r.x.cx = 0x1234;
    int86(0x2F, &r, &r);
    EXPECT_EQ(r.x.bx, 0);
    EXPECT_EQ(r.x.cx, 0x1234);
}

TEST(CdromExtensions, TheRealModeCallNeedsConventionalMemory) {
    TestMachine machine("[drive C]\npath = c\n[cdrom]\ndrives = 3 4\n");
    REALMODEREGS rm;
    std::memset(&rm, 0, sizeof rm);
    rm.eax = 0x150D;
    rm.es = 0x0040;  // no GlobalDosAlloc block lies there
    union REGS r {};
    struct SREGS s {};
    r.x.ax = 0x0300;
    r.h.bl = 0x2F;
    s.es = FP_SEG(&rm);
    r.x.di = FP_OFF(&rm);
    int86x(0x31, &r, &r, &s);
    EXPECT_EQ(rm.flags & 1, 1);  // carry in the real-mode flags
    // A block too small for the answer is refused the same way.
    DWORD block = GlobalDosAlloc(1);
    ASSERT_NE(block, 0u);
    rm.es = HIWORD(block);
    rm.ebx = 15;  // the last byte of the 16-byte paragraph: one byte left, two needed
    rm.flags = 0;
    int86x(0x31, &r, &r, &s);
    EXPECT_EQ(rm.flags & 1, 1);
    GlobalDosFree(LOWORD(block));
    // Other DPMI functions are not served.
    r = {};
    r.x.ax = 0x0100;
    int86x(0x31, &r, &r, &s);
    EXPECT_NE(r.x.cflag, 0);
}

}  // namespace
