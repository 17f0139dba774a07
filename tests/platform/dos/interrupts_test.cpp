#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_folder.h"

namespace {

// Drive letters (0 = A) Win32 reports as CD-ROM drives.
std::string CdromLetters() {
    std::string letters;
    for (int d = 0; d < 26; ++d) {
        char root[4] = {static_cast<char>('A' + d), ':', '\\', '\0'};
        if (GetDriveTypeA(root) == DRIVE_CDROM) letters += static_cast<char>('A' + d);
    }
    return letters;
}

}  // namespace

TEST(FarPointers, SelectorsAndDosMemory) {
    static char area[256];
    char* p = area + 100;
    uint16_t selector = FP_SEG(p);
    EXPECT_NE(selector, 0);
    EXPECT_EQ(MK_FP(selector, FP_OFF(p)), static_cast<void*>(p));
    EXPECT_EQ(FP_SEG(p + 1), selector);  // the same 64 KB, the same selector
    EXPECT_EQ(MK_FP(0, 0), nullptr);

    DWORD block = GlobalDosAlloc(32);
    ASSERT_NE(block, 0u);
    auto* bytes = static_cast<uint8_t*>(MK_FP(LOWORD(block), 0));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[31], 0);  // zeroed
    EXPECT_EQ(GlobalDosFree(LOWORD(block)), 0);
    EXPECT_EQ(MK_FP(LOWORD(block), 0), nullptr);
    EXPECT_EQ(GlobalDosFree(LOWORD(block)), LOWORD(block));  // not twice
    EXPECT_EQ(GlobalDosAlloc(0x10001), 0u);
}

// Find first and next through interrupt 21h, into a transfer area set with 1Ah.
TEST(Interrupts, DosFindThroughTheTransferArea) {
    TestFolder folder;
    folder.Write("one.txt", "1");
    folder.Write("two.txt", "22");
    std::string pattern = folder.Path() + "*.TXT";
    char dta[44] = {};

    union REGS regs {};
    struct SREGS sregs {};
    segread(&sregs);
    regs.h.ah = 0x1A;
    sregs.ds = FP_SEG(dta);
    regs.x.dx = FP_OFF(dta);
    intdosx(&regs, &regs, &sregs);

    regs = {};
    regs.h.ah = 0x4E;
    regs.x.cx = 0;
    sregs.ds = FP_SEG(pattern.c_str());
    regs.x.dx = FP_OFF(pattern.c_str());
    intdosx(&regs, &regs, &sregs);
    ASSERT_EQ(regs.x.cflag, 0);
    EXPECT_STREQ(reinterpret_cast<_find_t*>(dta)->name, "ONE.TXT");

    regs = {};
    regs.h.ah = 0x4F;
    intdos(&regs, &regs);
    ASSERT_EQ(regs.x.cflag, 0);
    EXPECT_STREQ(reinterpret_cast<_find_t*>(dta)->name, "TWO.TXT");
    EXPECT_EQ(reinterpret_cast<_find_t*>(dta)->size, 2u);
    regs = {};
    regs.h.ah = 0x4F;
    intdos(&regs, &regs);
    EXPECT_EQ(regs.x.cflag, 1);
    EXPECT_EQ(regs.x.ax, 18);

    // Without segment registers the pattern cannot be reached: path not found.
    regs = {};
    regs.h.ah = 0x4E;
    intdos(&regs, &regs);
    EXPECT_EQ(regs.x.cflag, 1);
    EXPECT_EQ(regs.x.ax, 3);
}

TEST(Interrupts, DiskFactsAndUnknownCalls) {
    union REGS regs {};
    regs.h.ah = 0x36;
    regs.h.dl = 3;  // C:
    intdos(&regs, &regs);
    EXPECT_NE(regs.x.ax, 0xFFFF);
    EXPECT_GT(static_cast<uint32_t>(regs.x.ax) * regs.x.cx, 0u);
    EXPECT_LE(regs.x.bx, regs.x.dx);

    char missing = 0;
    DWORD present = GetLogicalDrives();
    for (int d = 25; d >= 2 && !missing; --d)
        if (!(present & (1u << d))) missing = static_cast<char>(d + 1);
    ASSERT_NE(missing, 0);
    regs = {};
    regs.h.ah = 0x36;
    regs.h.dl = static_cast<uint8_t>(missing);
    intdos(&regs, &regs);
    EXPECT_EQ(regs.x.ax, 0xFFFF);

    struct SREGS sregs {};
    regs = {};
    regs.h.ah = 0x52;
    intdosx(&regs, &regs, &sregs);
    auto* list = static_cast<const uint8_t*>(MK_FP(sregs.es, regs.x.bx));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0x21], 26);  // LASTDRIVE=Z

    regs = {};
    regs.h.ah = 0x99;
    intdos(&regs, &regs);
    EXPECT_EQ(regs.x.cflag, 1);
    EXPECT_EQ(regs.x.ax, 1);
}

// The CD-ROM extensions agree with Win32's drive types, also through DPMI's simulated
// real-mode call, which writes the drive list into a DOS block.
TEST(Interrupts, CdromExtensionsMatchTheDrives) {
    const std::string letters = CdromLetters();
    union REGS regs {};
    regs.x.ax = 0x1100;
    int86(0x2F, &regs, &regs);
    EXPECT_EQ(regs.h.al, 0xFF);
    regs = {};
    regs.x.ax = 0x1500;
    int86(0x2F, &regs, &regs);
    ASSERT_EQ(regs.x.bx, letters.size());
    regs = {};
    regs.x.ax = 0x150C;
    int86(0x2F, &regs, &regs);
    EXPECT_GE(regs.h.bh, 2);

    DWORD block = GlobalDosAlloc(26);
    ASSERT_NE(block, 0u);
    REALMODEREGS call{};
    call.eax = 0x150D;
    call.es = HIWORD(block);
    union REGS dpmi {};
    struct SREGS segments {};
    dpmi.x.ax = 0x0300;
    dpmi.h.bl = 0x2F;
    segments.es = FP_SEG(&call);
    dpmi.x.di = FP_OFF(&call);
    int86x(0x31, &dpmi, &dpmi, &segments);
    EXPECT_EQ(dpmi.x.cflag, 0);
    EXPECT_EQ(call.flags & 1, 0);
    auto* numbers = static_cast<const uint8_t*>(MK_FP(LOWORD(block), 0));
    for (size_t i = 0; i < letters.size(); ++i) {
        EXPECT_EQ('A' + numbers[i], letters[i]);
        EXPECT_EQ(GetDriveType(numbers[i]), static_cast<UINT>(DRIVE_REMOTE));
    }
    GlobalDosFree(LOWORD(block));

    // DPMI forwards only interrupt 2Fh.
    dpmi = {};
    dpmi.x.ax = 0x0300;
    dpmi.h.bl = 0x21;
    dpmi.x.di = FP_OFF(&call);
    int86x(0x31, &dpmi, &dpmi, &segments);
    EXPECT_EQ(dpmi.x.cflag, 1);
}

TEST(Drives, SixteenBitDriveTypes) {
    EXPECT_EQ(GetDriveType(2), static_cast<UINT>(DRIVE_FIXED));  // C:
    EXPECT_EQ(GetDriveType(26), 0u);
    EXPECT_EQ(GetDriveType(-1), 0u);
    BYTE temp = GetTempDrive(0);
    EXPECT_GE(temp, 'A');
    EXPECT_LE(temp, 'Z');
    // Milliseconds since the program started: it moves with the tick count, from near 0.
    DWORD a = _clock();
    Sleep(100);
    EXPECT_GE(_clock() - a, 50u);
    EXPECT_LT(_clock(), GetTickCount());
}
