// The software interrupts as every target answers them: far pointers and DOS memory, the
// DOS functions of interrupt 21h, and the CD-ROM extensions on interrupt 2Fh, also through
// DPMI's simulated real-mode call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <win/dos.h>
#include <win/windows.h>

#include "dos_fixture.h"
#include "test_folder.h"

namespace {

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
    EXPECT_EQ(bytes[31], 0);                  // zeroed
    EXPECT_NE(FP_SEG(bytes), LOWORD(block));  // far pointers and DOS blocks never share one
    EXPECT_EQ(GlobalDosFree(LOWORD(block)), 0);
    EXPECT_EQ(MK_FP(LOWORD(block), 0), nullptr);
    EXPECT_EQ(GlobalDosFree(LOWORD(block)), LOWORD(block));  // not twice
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
    EXPECT_EQ(+reinterpret_cast<_find_t*>(dta)->size, 2u);
    regs = {};
    regs.h.ah = 0x4F;
    intdos(&regs, &regs);
    EXPECT_EQ(regs.x.cflag, 1);
    EXPECT_EQ(regs.x.ax, 18);
}

// Open (3Dh), close (3Eh) and the file's time (57h) through interrupt 21h.
TEST(Interrupts, OpenCloseAndFileTime) {
    TestFolder folder;
    std::string path = folder.Write("OPEN.TXT", "x");
    union REGS r {};
    struct SREGS s {};
    r.h.ah = 0x3D;
    s.ds = FP_SEG(path.c_str());
    r.x.dx = FP_OFF(path.c_str());
    intdosx(&r, &r, &s);
    ASSERT_EQ(r.x.cflag, 0);
    const uint16_t handle = r.x.ax;

    r = {};
    r.x.ax = 0x5700;
    r.x.bx = handle;
    intdos(&r, &r);
    ASSERT_EQ(r.x.cflag, 0);
    _find_t found{};
    ASSERT_EQ(_dos_findfirst(path.c_str(), 0, &found), 0u);
    EXPECT_EQ(r.x.cx, +found.wr_time);
    EXPECT_EQ(r.x.dx, +found.wr_date);

    r = {};
    r.h.ah = 0x3E;
    r.x.bx = handle;
    intdos(&r, &r);
    EXPECT_EQ(r.x.cflag, 0);

    std::string missing = folder.Path() + "NONE.TXT";
    r = {};
    r.h.ah = 0x3D;
    s.ds = FP_SEG(missing.c_str());
    r.x.dx = FP_OFF(missing.c_str());
    intdosx(&r, &r, &s);
    EXPECT_EQ(r.x.cflag, 1);
    EXPECT_EQ(r.x.ax, 2);  // file not found
}

// The drive (0Eh, 19h), folder (3Bh, 47h) and drive-count functions agree with the C run
// time's names for them.
TEST(Interrupts, DrivesAndFolders) {
    TestFolder folder;
    folder.Folder("SUB");
    const uint8_t drive = static_cast<uint8_t>((folder.Path()[0] | 0x20) - 'a');
    unsigned lastDrive = 0;
    _dos_setdrive(drive + 1u, &lastDrive);
    unsigned current = 0;
    _dos_getdrive(&current);
    EXPECT_EQ(current, drive + 1u);

    union REGS r {};
    struct SREGS s {};
    r.h.ah = 0x19;
    intdos(&r, &r);
    EXPECT_EQ(r.h.al, drive);
    r = {};
    r.h.ah = 0x0E;
    r.h.dl = drive;
    intdos(&r, &r);
    EXPECT_EQ(r.h.al, lastDrive);

    std::string sub = folder.Path() + "SUB";
    r = {};
    r.h.ah = 0x3B;
    s.ds = FP_SEG(sub.c_str());
    r.x.dx = FP_OFF(sub.c_str());
    intdosx(&r, &r, &s);
    ASSERT_EQ(r.x.cflag, 0);
    char here[64] = {};
    r = {};
    r.h.ah = 0x47;
    r.h.dl = 0;  // the current drive
    s.ds = FP_SEG(here);
    r.x.si = FP_OFF(here);
    intdosx(&r, &r, &s);
    ASSERT_EQ(r.x.cflag, 0);
    // Without the drive and the root's backslash, as DOS gives it, in at most 63 characters.
    EXPECT_EQ(std::string(here), sub.substr(3, 63));

    r = {};
    r.h.ah = 0x52;
    intdosx(&r, &r, &s);
    auto* list = static_cast<const uint8_t*>(MK_FP(s.es, r.x.bx));
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list[0x20], 1);  // the drives that exist
    EXPECT_EQ(list[0x21], lastDrive);

    // Back out, so that the folder can go.
    std::string top = folder.Path().substr(0, 3);
    r = {};
    r.h.ah = 0x3B;
    s.ds = FP_SEG(top.c_str());
    r.x.dx = FP_OFF(top.c_str());
    intdosx(&r, &r, &s);
    EXPECT_EQ(r.x.cflag, 0);
}

TEST(Interrupts, DiskFactsAndUnknownCalls) {
    union REGS regs {};
    regs.h.ah = 0x36;
    regs.h.dl = 3;  // C:
    intdos(&regs, &regs);
    EXPECT_NE(regs.x.ax, 0xFFFF);
    EXPECT_GT(static_cast<uint32_t>(regs.x.ax) * regs.x.cx, 0u);
    EXPECT_LE(regs.x.bx, regs.x.dx);
    _diskfree_t df{};
    ASSERT_EQ(_dos_getdiskfree(3, &df), 0u);
    EXPECT_EQ(df.sectors_per_cluster, regs.x.ax);
    EXPECT_EQ(df.bytes_per_sector, regs.x.cx);

    uint8_t missing = 0;  // a drive the machine does not have (1 = A)
    for (int d = 25; d >= 2 && !missing; --d)
        if (GetDriveType(d) == 0) missing = static_cast<uint8_t>(d + 1);
    ASSERT_NE(missing, 0);
    regs = {};
    regs.h.ah = 0x36;
    regs.h.dl = missing;
    intdos(&regs, &regs);
    EXPECT_EQ(regs.x.ax, 0xFFFF);
    EXPECT_EQ(_dos_getdiskfree(missing, &df), 15u);

    regs = {};
    regs.h.ah = 0x99;
    intdos(&regs, &regs);
    EXPECT_EQ(regs.x.cflag, 1);
    EXPECT_EQ(regs.x.ax, 1);
    regs = {};
    int86(0x13, &regs, &regs);  // an interrupt nothing answers
    EXPECT_EQ(regs.x.cflag, 1);
}

// The CD-ROM extensions serve the drives GetDriveType shows as CD-ROM drives, and give
// their numbers the same way in protected mode and through DPMI's real-mode call, which
// writes them into a DOS block.
TEST(Interrupts, CdromExtensionsMatchTheDrives) {
    TestFolder folder;  // the machine of the test
    union REGS regs {};
    regs.x.ax = 0x1100;
    int86(0x2F, &regs, &regs);
    ASSERT_EQ(regs.h.al, 0xFF);
    regs = {};
    regs.x.ax = 0x1500;
    int86(0x2F, &regs, &regs);
    const uint16_t count = regs.x.bx;
    regs = {};
    regs.x.ax = 0x150C;
    int86(0x2F, &regs, &regs);
    EXPECT_GE(regs.h.bh, 2);

    std::vector<uint8_t> direct(count + 1u, 0xEE);
    struct SREGS segments {};
    regs = {};
    regs.x.ax = 0x150D;
    segments.es = FP_SEG(direct.data());
    regs.x.bx = FP_OFF(direct.data());
    int86x(0x2F, &regs, &regs, &segments);
    EXPECT_EQ(direct[count], 0xEE);  // nothing past the list

    std::vector<uint8_t> numbers;
    EXPECT_TRUE(dostest::DriveNumbersThroughDpmi(count, &numbers));
    for (uint16_t i = 0; i < count; ++i) {
        EXPECT_EQ(numbers[i], direct[i]);
        EXPECT_EQ(GetDriveType(numbers[i]), static_cast<UINT>(DRIVE_REMOTE));
        regs = {};
        regs.x.ax = 0x150B;
        regs.x.cx = numbers[i];
        int86(0x2F, &regs, &regs);
        EXPECT_NE(regs.x.ax, 0);
        EXPECT_EQ(regs.x.bx, 0xADAD);
    }
    regs = {};
    regs.x.ax = 0x150B;
    regs.x.cx = 2;  // C: is a fixed disk
    int86(0x2F, &regs, &regs);
    EXPECT_EQ(regs.x.ax, 0);

    // DPMI forwards only interrupt 2Fh, and needs its record in reach.
    REALMODEREGS call{};
    union REGS dpmi {};
    dpmi.x.ax = 0x0300;
    dpmi.h.bl = 0x21;
    segments.es = FP_SEG(&call);
    dpmi.x.di = FP_OFF(&call);
    int86x(0x31, &dpmi, &dpmi, &segments);
    EXPECT_EQ(dpmi.x.cflag, 1);
    dpmi = {};
    dpmi.x.ax = 0x0300;
    dpmi.h.bl = 0x2F;
    segments.es = 0;
    int86x(0x31, &dpmi, &dpmi, &segments);
    EXPECT_EQ(dpmi.x.cflag, 1);
}

TEST(Drives, SixteenBitDriveTypes) {
    TestFolder folder;                                           // the machine of the test
    EXPECT_EQ(GetDriveType(2), static_cast<UINT>(DRIVE_FIXED));  // C:
    EXPECT_EQ(GetDriveType(26), 0u);
    EXPECT_EQ(GetDriveType(-1), 0u);
    BYTE temp = GetTempDrive(0);
    EXPECT_GE(temp, 'A');
    EXPECT_LE(temp, 'Z');
}

}  // namespace
