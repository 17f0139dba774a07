// Disk facts: free space through function 36h and _dos_getdiskfree, drive types, the
// temporary drive, and a file's write date and time through its open handle.
#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>
#include <string>

#include <win/windows.h>
#include <winhost/testing.h>

namespace {

using winhost::testing::TestMachine;

struct Free36h {
    uint16_t ax, bx, cx, dx;
};

Free36h Function36h(uint8_t drive) {
    union REGS r {};
    r.h.ah = 0x36;
    r.h.dl = drive;
    int86(0x21, &r, &r);
    return {r.x.ax, r.x.bx, r.x.cx, r.x.dx};
}

struct SpaceCase {
    const char* free;
    uint32_t product;  // sectors per cluster x bytes per sector x available clusters
};

TEST(DiskSpace, SimulatedFreeSpaceComesBackExactlyUpTo2GiB) {
    const SpaceCase cases[] = {
        {"0", 0},
        {"5500000", 5500000},
        {"5500001", 5500001},  // 13 x 43 x 9839: no 512-byte sectors, still exact
        {"100M", 100u * 1024 * 1024},
        {"2147450880", 2147450880u},  // 64 x 512 x 65535, the most 16-bit counts can say
        {"3G", 2147450880u},
        {"2147483647", 2147450880u},
    };
    for (const SpaceCase& c : cases) {
        TestMachine machine(std::string("[drive C]\npath = drive_c\nfree = ") + c.free + "\n");
        Free36h f = Function36h(3);
        EXPECT_NE(f.ax, 0xFFFF) << c.free;
        EXPECT_EQ(uint32_t{f.ax} * f.cx * f.bx, c.product) << c.free;
        EXPECT_GE(f.dx, f.bx) << c.free;  // total clusters at least the free ones
        _diskfree_t df{};
        ASSERT_EQ(_dos_getdiskfree(3, &df), 0u);
        EXPECT_EQ(df.sectors_per_cluster, f.ax);
        EXPECT_EQ(df.bytes_per_sector, f.cx);
        EXPECT_EQ(df.avail_clusters, f.bx);
        EXPECT_EQ(df.total_clusters, f.dx);
    }
}

TEST(DiskSpace, InvalidDrivesAndDiscs) {
    TestMachine machine(
        "[drive C]\npath = drive_c\n[drive D]\npath = none\nkind = cdrom\n"
        "[drive E]\npath = disc\nkind = cdrom\n");
    machine.WriteFile("disc/A.TXT", "x");
    EXPECT_EQ(Function36h(17).ax, 0xFFFF);  // Q: does not exist
    EXPECT_EQ(Function36h(4).ax, 0xFFFF);   // D: holds no disc
    Free36h disc = Function36h(5);
    EXPECT_NE(disc.ax, 0xFFFF);
    EXPECT_EQ(disc.bx, 0);                 // a disc has no room
    EXPECT_NE(Function36h(0).ax, 0xFFFF);  // 0: the current drive, C
    _diskfree_t df{};
    EXPECT_EQ(_dos_getdiskfree(17, &df), 15u);
}

TEST(Drives, TypesAsWindowsReportsThem) {
    TestMachine machine(
        "[drive A]\npath = a\nkind = removable\n[drive C]\npath = drive_c\n"
        "[drive D]\npath = d\nkind = cdrom\n[drive E]\npath = e\nkind = cdrom\n"
        "[drive N]\npath = n\nkind = network\n[cdrom]\ndrives = D\n"
        "[machine]\ntempdrive = N\n");
    EXPECT_EQ(GetDriveType(0), DRIVE_REMOVABLE);
    EXPECT_EQ(GetDriveType(1), 0u);  // B: does not exist
    EXPECT_EQ(GetDriveType(2), DRIVE_FIXED);
    EXPECT_EQ(GetDriveType(3), DRIVE_REMOTE);  // served by the CD-ROM extensions
    EXPECT_EQ(GetDriveType(4), 0u);            // a CD-ROM drive they do not serve
    EXPECT_EQ(GetDriveType(13), DRIVE_REMOTE);
    EXPECT_EQ(GetDriveType(-1), 0u);
    EXPECT_EQ(GetDriveType(26), 0u);
    EXPECT_EQ(GetTempDrive(0), 'N');
}

TEST(FileTimes, DateAndTimeOfAnOpenFile) {
    TestMachine machine;
    machine.WriteFile("drive_c/IDB/MAIN.IDX", "db");
    std::tm tm{};
    tm.tm_year = 1996 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 24;
    tm.tm_hour = 23;
    tm.tm_min = 59;
    tm.tm_sec = 58;
    tm.tm_isdst = -1;
    utimbuf times{mktime(&tm), mktime(&tm)};
    ASSERT_EQ(utime((machine.driveC() / "IDB/MAIN.IDX").c_str(), &times), 0);

    HFILE file = _lopen("C:\\idb\\main.idx", OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    unsigned date = 0, time = 0;
    EXPECT_EQ(_dos_getftime(file, &date, &time), 0u);
    EXPECT_EQ(date, (16u << 9) | (12 << 5) | 24);
    EXPECT_EQ(time, (23u << 11) | (59 << 5) | 29);
    union REGS r {};
    r.x.ax = 0x5700;
    r.x.bx = static_cast<uint16_t>(file);
    intdos(&r, &r);
    EXPECT_EQ(r.x.cflag, 0);
    EXPECT_EQ(r.x.dx, date);
    EXPECT_EQ(r.x.cx, time);
    _lclose(file);
    EXPECT_EQ(_dos_getftime(file, &date, &time), 6u);  // closed: an invalid handle
    EXPECT_EQ(_dos_getftime(0, &date, &time), 6u);     // not a file this program opened
}

TEST(Drives, CurrentDriveAndFolderThroughInterrupt21h) {
    TestMachine machine("[drive C]\npath = drive_c\n[drive E]\npath = drive_e\n");
    machine.WriteFile("drive_e/GAMES/X.TXT", "x");
    union REGS r {};
    struct SREGS s {};
    const char* folder = "E:\\games";
    r.h.ah = 0x3B;
    s.ds = FP_SEG(folder);
    r.x.dx = FP_OFF(folder);
    intdosx(&r, &r, &s);
    EXPECT_EQ(r.x.cflag, 0);
    char current[64] = {};
    r = {};
    r.h.ah = 0x47;
    r.h.dl = 5;
    s.ds = FP_SEG(current);
    r.x.si = FP_OFF(current);
    intdosx(&r, &r, &s);
    EXPECT_EQ(r.x.cflag, 0);
    EXPECT_STREQ(current, "GAMES");
    r = {};
    r.h.ah = 0x0E;
    r.h.dl = 4;
    intdos(&r, &r);
    EXPECT_EQ(r.h.al, 5);  // LASTDRIVE E: five drive letters
    r = {};
    r.h.ah = 0x19;
    intdos(&r, &r);
    EXPECT_EQ(r.h.al, 4);
    const char* missing = "E:\\NONE";
    r = {};
    r.h.ah = 0x3B;
    s.ds = FP_SEG(missing);
    r.x.dx = FP_OFF(missing);
    intdosx(&r, &r, &s);
    EXPECT_NE(r.x.cflag, 0);
    EXPECT_EQ(r.x.ax, 3);
}

}  // namespace
