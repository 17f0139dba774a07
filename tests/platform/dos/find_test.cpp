// Directory search over winhost's drives: what the machine decides (labels, hidden host
// names, links, CD-ROM drives without a disc, the current folder) and how a listing follows
// the host folder. What every target answers alike is in search_test.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <win/windows.h>
#include <winhost/testing.h>

#include "dos_fixture.h"

namespace {

using dostest::FindAll;
using Names = std::vector<std::string>;
using winhost::testing::TestMachine;

// winhost's aliases for long names keep the start of the name only where it is a valid
// 8.3 stem.
TEST(DosFind, AliasesOfLongNamesMatchAsEightThreeNames) {
    TestMachine machine;
    machine.WriteFile("drive_c/L/long file name.txt", "x");
    EXPECT_EQ(FindAll("C:\\L\\*.TXT", 0).size(), 1u);
    EXPECT_EQ(FindAll("C:\\L\\LONG*.*", 0), Names{});
}

// Host names that start with "." are hidden from programs whatever the mask; the root has no
// "." and ".." and lists the label with the volume-label bit, alone when it is the only bit.
TEST(DosFind, HiddenHostNamesAndTheRootsLabel) {
    TestMachine machine("[drive C]\npath = drive_c\nlabel = SYSTEM DISK\n");
    machine.WriteFile("drive_c/DIR/FILE.TXT", "12345");
    machine.WriteFile("drive_c/DIR/.hidden", "1");
    machine.WriteFile("drive_c/DIR/.hidedir/X", "1");
    machine.WriteFile("drive_c/TOP.TXT", "1");

    EXPECT_EQ(FindAll("C:\\DIR\\*.*", _A_SUBDIR | _A_HIDDEN | _A_SYSTEM),
              (Names{".", "..", "FILE.TXT"}));
    EXPECT_EQ(FindAll("C:\\*.*", _A_SUBDIR), (Names{"DIR", "TOP.TXT", "WINDOWS"}));
    EXPECT_EQ(FindAll("C:\\*.*", _A_VOLID), (Names{"SYSTEM D.ISK"}));
    EXPECT_EQ(FindAll("C:\\*.*", _A_VOLID | _A_SUBDIR),
              (Names{"SYSTEM D.ISK", "DIR", "TOP.TXT", "WINDOWS"}));
    EXPECT_EQ(FindAll("C:\\DIR\\*.*", _A_VOLID), Names{});
}

TEST(DosFind, LinksThatLoopDangleOrLeaveTheDriveAreNotListed) {
    TestMachine machine;
    machine.WriteFile("drive_c/L/REAL.TXT", "x");
    machine.WriteFile("elsewhere/SECRET.TXT", "x");
    const std::filesystem::path folder = machine.driveC() / "L";
    // The link's target is its own name, so following it never reaches a file.
    std::filesystem::create_symlink("SELF", folder / "SELF");
    std::filesystem::create_symlink("NOWHERE", folder / "DANGLING");
    // The target exists, but it lies beside drive_c in the prefix, so a program on drive C must
    // not see it.
    std::filesystem::create_directory_symlink(machine.prefix() / "elsewhere", folder / "OUT");
    // The one link that resolves to a file inside the drive; it shows that links as such are not
    // left out.
    std::filesystem::create_symlink("REAL.TXT", folder / "SAME.TXT");
    EXPECT_EQ(FindAll("C:\\L\\*.*", _A_SUBDIR), (Names{".", "..", "REAL.TXT", "SAME.TXT"}));
}

TEST(DosFind, WriteTimeAndDateAreDosLocalTime) {
    TestMachine machine;
    machine.WriteFile("drive_c/DATED.TXT", "x");
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so these fields mean 3 February 2001.
    tm.tm_year = 2001 - 1900;
    tm.tm_mon = 1;
    tm.tm_mday = 3;
    tm.tm_hour = 4;
    tm.tm_min = 5;
    tm.tm_sec = 7;
    // A negative value lets mktime work out whether daylight saving time applies; a fixed value
    // could shift the hour.
    tm.tm_isdst = -1;
    utimbuf times{mktime(&tm), mktime(&tm)};
    ASSERT_EQ(utime((machine.driveC() / "DATED.TXT").c_str(), &times), 0);
    _find_t found{};
    ASSERT_EQ(_dos_findfirst("C:\\DATED.TXT", 0, &found), 0u);
    // The date word counts years from 1980: 2001 gives 21, so 21 x 512 + 2 x 32 + 3 = 10819.
    EXPECT_EQ(+found.wr_date, (21 << 9) | (2 << 5) | 3);
    // The 7 seconds set above become 7 / 2 = 3, rounded down: 4 x 2048 + 5 x 32 + 3 = 8355.
    EXPECT_EQ(+found.wr_time, (4 << 11) | (5 << 5) | 3);  // two-second steps
}

TEST(DosFind, AFileWrittenInPlaceShowsItsNewSize) {
    TestMachine machine;
    machine.WriteFile("drive_c/LOG/GROWS.TXT", "1");
    _find_t found{};
    ASSERT_EQ(_dos_findfirst("C:\\LOG\\*.*", 0, &found), 0u);
    EXPECT_EQ(+found.size, 1u);
    {
        // The block closes the stream, and so writes out the text, before the next search.
        // Appending adds no folder entry, so a listing kept for as long as the folder's own time
        // stands still would go on reporting 1 byte.
        std::ofstream out(machine.driveC() / "LOG/GROWS.TXT", std::ios::app);
        out << "2345";  // the folder itself does not change
    }
    ASSERT_EQ(_dos_findfirst("C:\\LOG\\*.*", 0, &found), 0u);
    EXPECT_EQ(+found.size, 5u);
}

// A search for names alone (the walk's and the count's) lists the same entries as a full one
// but reads no entry's own facts from the host; a full search after it still reads the true
// size and time.
TEST(DosFind, ANamesOnlySearchListsTheSameEntriesWithoutReadingThem) {
    TestMachine machine;
    machine.WriteFile("drive_c/N/FIVE.TXT", "12345");
    machine.WriteFile("drive_c/N/SUB/X.TXT", "1");
    machine.WriteFile("drive_c/N/.hidden", "1");
    const std::filesystem::path folder = machine.driveC() / "N";
    std::filesystem::create_symlink("NOWHERE", folder / "DANGLING");
    std::filesystem::create_symlink("FIVE.TXT", folder / "LINKED.TXT");
    for (unsigned mask : {0u, unsigned{_A_SUBDIR}}) {
        const uint64_t before = winhost::testing::SearchEntryStats();
        const Names namesOnly = FindAll("C:\\N\\*.*", mask | _A_NAMESONLY);
        const uint64_t between = winhost::testing::SearchEntryStats();
        EXPECT_EQ(namesOnly, FindAll("C:\\N\\*.*", mask)) << mask;
        // Only the link that leads to a file is looked at (the dangling one is passed over
        // before that, as by a full search).
        EXPECT_EQ(between - before, 1u) << mask;
        EXPECT_GT(winhost::testing::SearchEntryStats() - between, between - before) << mask;
    }
    _find_t found{};
    ASSERT_EQ(_dos_findfirst("C:\\N\\SUB", _A_SUBDIR | _A_NAMESONLY, &found), 0u);
    EXPECT_EQ(found.attrib & _A_SUBDIR, _A_SUBDIR);
    ASSERT_EQ(_dos_findfirst("C:\\N\\FIVE.TXT", _A_NAMESONLY, &found), 0u);
    EXPECT_EQ(found.attrib & _A_SUBDIR, 0);
    ASSERT_EQ(_dos_findfirst("C:\\N\\FIVE.TXT", 0, &found), 0u);
    EXPECT_EQ(+found.size, 5u);
    EXPECT_NE(+found.wr_date, 0);
}

// Each find-first looks at the folder the path names now: one renamed away and another
// made in its place, or a folder found under another spelling until one of the very name
// appears beside it.
TEST(DosFind, AFolderReplacedBetweenSearchesIsTheNewOne) {
    TestMachine machine;
    machine.WriteFile("drive_c/A/OLD.TXT", "x");
    machine.WriteFile("drive_c/Pics/LOWER.BMP", "x");
    // These three searches come before the changes so that anything remembered about the paths
    // would show up as a stale result afterwards.
    EXPECT_EQ(FindAll("C:\\A\\*.*", 0), Names{"OLD.TXT"});
    EXPECT_EQ(FindAll("C:\\Pics\\*.BMP", 0), Names{"LOWER.BMP"});
    // Only Pics exists so far, so the upper-case spelling has to fall back to it.
    EXPECT_EQ(FindAll("C:\\PICS\\*.BMP", 0), Names{"LOWER.BMP"});
    std::filesystem::rename(machine.driveC() / "A", machine.driveC() / "B");
    machine.WriteFile("drive_c/A/NEW.TXT", "x");
    // This makes a second folder beside Pics, which takes a host file system that tells case
    // apart. From here on each spelling has an exact match, and that must win over the fallback.
    machine.WriteFile("drive_c/PICS/UPPER.BMP", "x");
    EXPECT_EQ(FindAll("C:\\A\\*.*", 0), Names{"NEW.TXT"});
    EXPECT_EQ(FindAll("C:\\B\\*.*", 0), Names{"OLD.TXT"});
    EXPECT_EQ(FindAll("C:\\PICS\\*.BMP", 0), Names{"UPPER.BMP"});
    EXPECT_EQ(FindAll("C:\\Pics\\*.BMP", 0), Names{"LOWER.BMP"});
}

TEST(DosFind, DrivesTheMachineLacksOrThatHoldNoDisc) {
    TestMachine machine("[drive C]\npath = drive_c\n[drive D]\npath = no_disc\nkind = cdrom\n");
    _find_t found{};
    EXPECT_EQ(_dos_findfirst("Q:\\*.*", 0, &found), 3u);
    EXPECT_NE(_dos_findfirst("D:\\*.*", 0, &found), 0u);
}

TEST(DosFind, RelativeSpecsUseTheCurrentFolder) {
    TestMachine machine;
    machine.WriteFile("drive_c/PICS/A.BMP", "x");
    // The searches below name no folder from the root, so their results depend on this call having
    // succeeded; hence the ASSERT.
    ASSERT_EQ(_chdir("C:\\PICS"), 0);
    EXPECT_EQ(FindAll("*.BMP", 0), Names{"A.BMP"});
    // A drive letter without a backslash starts at that drive's current folder, not at its root.
    EXPECT_EQ(FindAll("C:*.BMP", 0), Names{"A.BMP"});
    EXPECT_EQ(FindAll("..\\PICS\\*.BMP", 0), Names{"A.BMP"});
}

}  // namespace
