// Directory search: DOS's wildcard matching, the attribute rules, the listing order, and
// searches at several depths that run interleaved, each in its own record.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <win/windows.h>
#include <winhost/testing.h>

#include "dos_fixture.h"

namespace {

using dostest::FindAll;
using Names = std::vector<std::string>;
using winhost::testing::TestMachine;

// A row names one file as the host stores it and says whether the pattern should find it. The
// pattern is held against the 8.3 name the search derives, not against `hostName` itself: "*.JPE"
// finds "Holiday.jpeg" because its extension is cut to three letters.
struct WildcardCase {
    const char* pattern;
    const char* hostName;
    bool matches;
};

TEST(DosFind, WildcardsMatchPerEightThreeField) {
    const WildcardCase cases[] = {
        {"*.*", "README", true},
        {"*.*", "A.B", true},
        {"*", "README", true},
        {"*", "A.B", false},  // no dot: empty extension
        {"*.", "README", true},
        {"*.", "A.B", false},
        {"*.BMP", "photo.bmp", true},
        {"*.bmp", "PHOTO.BMP", true},
        {"*.BM", "PHOTO.BMP", false},
        {"*.B?", "PHOTO.BMP", false},
        {"*.B??", "PHOTO.BMP", true},
        {"PH?TO.*", "PHOTO.GIF", true},
        {"PHOTO?.*", "PHOTO.GIF", true},  // "?" also matches the blank after a short stem
        {"PHOT?.*", "PHOTOS.GIF", false},
        {"P*O.GIF", "PHOTO.GIF", true},  // "*" ends the field
        {"P*X.GIF", "PHOTO.GIF", true},
        {"*X.*", "ABC.TXT", true},
        {"???.*", "ABCD.TXT", false},
        {"????????.???", "ABCDEFGH.TXT", true},
        {"A?C", "ABC", true},
        {"A?C", "ABC.D", false},
        {"*.?", "A.B", true},
        {"*.?", "A.BC", false},
        {"ABCDEFGHIJ.TXT", "ABCDEFGH.TXT", true},  // a longer stem is cut to 8
        {"*.TXT", "long file name.txt", true},     // its 8.3 name ends in .TXT
        {"LONG*.*", "long file name.txt", false},  // but does not begin with LONG
        {"*.JPE", "Holiday.jpeg", true},
    };
    TestMachine machine;
    int n = 0;
    for (const WildcardCase& c : cases) {
        // A folder of its own for each case (W0, W1, ...) keeps the files of earlier rows out of
        // the result, so the count can only be 1 or 0.
        std::string folder = "W" + std::to_string(n++);
        machine.WriteFile("drive_c/" + folder + "/" + c.hostName, "x");
        Names found = FindAll("C:\\" + folder + "\\" + c.pattern, 0);
        EXPECT_EQ(found.size(), c.matches ? 1u : 0u) << c.pattern << " against " << c.hostName;
    }
}

TEST(DosFind, AttributeMaskDecidesWhatIsReturned) {
    // The root listings below also show WINDOWS, which no line of this test creates; the test
    // machine brings it along.
    TestMachine machine("[drive C]\npath = drive_c\nlabel = SYSTEM DISK\n");
    machine.WriteFile("drive_c/DIR/FILE.TXT", "12345");
    machine.WriteFile("drive_c/DIR/RO.TXT", "1");
    machine.WriteFile("drive_c/DIR/.hidden", "1");
    machine.WriteFile("drive_c/DIR/.hidedir/X", "1");
    machine.WriteFile("drive_c/DIR/SUB/X", "1");
    machine.WriteFile("drive_c/TOP.TXT", "1");
    // Leaving only the owner's read permission takes away the right to write, which the search
    // must report as _A_RDONLY further down.
    std::filesystem::permissions(machine.driveC() / "DIR/RO.TXT",
                                 std::filesystem::perms::owner_read);

    // A read-only file needs no bit in the mask: RO.TXT is returned even for 0.
    EXPECT_EQ(FindAll("C:\\DIR\\*.*", 0), (Names{"FILE.TXT", "RO.TXT"}));
    // _A_SUBDIR adds folders to the plain files; it does not restrict the result to folders.
    EXPECT_EQ(FindAll("C:\\DIR\\*.*", _A_SUBDIR), (Names{".", "..", "FILE.TXT", "RO.TXT", "SUB"}));
    // Host names that begin with a dot stay out even when hidden and system entries are asked for.
    EXPECT_EQ(FindAll("C:\\DIR\\*.*", _A_HIDDEN | _A_SYSTEM), (Names{"FILE.TXT", "RO.TXT"}));
    // The root has no "." and ".."; the label comes with the volume-label bit, alone when it
    // is the only bit.
    EXPECT_EQ(FindAll("C:\\*.*", _A_SUBDIR), (Names{"DIR", "TOP.TXT", "WINDOWS"}));
    // The 11 characters of "SYSTEM DISK" are split like a file name, eight and three: "SYSTEM D",
    // a dot, "ISK".
    EXPECT_EQ(FindAll("C:\\*.*", _A_VOLID), (Names{"SYSTEM D.ISK"}));
    EXPECT_EQ(FindAll("C:\\*.*", _A_VOLID | _A_SUBDIR),
              (Names{"SYSTEM D.ISK", "DIR", "TOP.TXT", "WINDOWS"}));
    // The label belongs to the root alone, and a mask of just this bit returns no files either, so
    // a subfolder yields nothing.
    EXPECT_EQ(FindAll("C:\\DIR\\*.*", _A_VOLID), Names{});

    _find_t found{};
    // The first entry of a subfolder is ".", so this checks the attribute of a dot entry.
    ASSERT_EQ(_dos_findfirst("C:\\DIR\\*.*", _A_SUBDIR, &found), 0u);
    EXPECT_EQ(found.attrib, _A_SUBDIR);
    EXPECT_EQ(_dos_findfirst("C:\\DIR\\FILE.TXT", 0, &found), 0u);
    EXPECT_EQ(found.attrib, _A_ARCH);
    // The unary plus hands EXPECT_EQ a promoted copy of the field. The macro takes its arguments
    // by reference, which could not bind to a field of a packed record.
    EXPECT_EQ(+found.size, 5u);
    EXPECT_EQ(_dos_findfirst("C:\\DIR\\RO.TXT", 0, &found), 0u);
    EXPECT_EQ(found.attrib, _A_ARCH | _A_RDONLY);
    EXPECT_EQ(_dos_findfirst("C:\\DIR\\SUB", _A_SUBDIR, &found), 0u);
    EXPECT_EQ(found.attrib, _A_SUBDIR);
    EXPECT_EQ(+found.size, 0u);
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

TEST(DosFind, ListingOrderIsByEightThreeNameAndTheSameEveryTime) {
    TestMachine machine;
    // The names are written in an order that differs from the expected one, so neither creation
    // order nor the host's own spelling can pass for the sorting. By 8.3 name A1 precedes ALPHA,
    // since "1" sorts before "L".
    for (const char* name : {"zeta.gif", "Alpha.bmp", "mid.pcx", "B.GIF", "a1.bmp"})
        machine.WriteFile(std::string("drive_c/P/") + name, "x");
    Names first = FindAll("C:\\P\\*.*", 0);
    EXPECT_EQ(first, (Names{"A1.BMP", "ALPHA.BMP", "B.GIF", "MID.PCX", "ZETA.GIF"}));
    EXPECT_EQ(FindAll("C:\\P\\*.*", 0), first);
}

TEST(DosFind, FailuresAndTheEndOfASearch) {
    TestMachine machine("[drive C]\npath = drive_c\n[drive D]\npath = no_disc\nkind = cdrom\n");
    machine.WriteFile("drive_c/ONE.TXT", "x");
    _find_t found{};
    // Code 3 means that the path was not found, for a missing folder as for a missing drive; 18
    // below means that the folder is there but has no (further) match.
    EXPECT_EQ(_dos_findfirst("C:\\NOPE\\*.*", 0, &found), 3u);
    EXPECT_EQ(_dos_findfirst("Q:\\*.*", 0, &found), 3u);
    // For a drive without a disc just some failure is required, not a particular code.
    EXPECT_NE(_dos_findfirst("D:\\*.*", 0, &found), 0u);
    EXPECT_EQ(_dos_findfirst("C:\\*.BMP", 0, &found), 18u);
    ASSERT_EQ(_dos_findfirst("C:\\*.TXT", 0, &found), 0u);
    EXPECT_EQ(_dos_findnext(&found), 18u);
    EXPECT_EQ(_dos_findnext(&found), 18u);  // and stays ended
    _find_t never{};
    EXPECT_EQ(_dos_findnext(&never), 18u);  // a record no search was started in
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

// A tree three levels deep, walked depth first with one record per level, the records'
// searches interleaved: each level's search must go on where it stood.
class InterleavedSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        // Writing a file creates the folders above it. DEEP sits one level below the deepest
        // folder that Walk enters, so W.TXT must never turn up.
        for (const char* file : {"ROOT.TXT", "A/A.TXT", "A/A1/X.TXT", "A/A1/Y.TXT", "A/A2/Z.TXT",
                                 "A/A2/DEEP/W.TXT", "B/B.TXT", "B/B1/V.TXT", "C/EMPTY.TXT"})
            machine.WriteFile(std::string("drive_c/T/") + file, "x");
    }
    TestMachine machine;
};

// Walks `folder` to depth 3, calling first/next for each level's own record.
void Walk(const std::string& folder, const std::string& shown, int depth, Names& out,
          const std::function<bool(_find_t*, const std::string*)>& step) {
    // The record lives in this call's frame and holds the place of this level's search, while
    // deeper calls run complete searches in records of their own.
    _find_t record{};
    std::string searchPattern = folder + "\\*.*";
    // A pattern passed to `step` starts a search, and nullptr continues the one in `record`.
    for (bool found = step(&record, &searchPattern); found; found = step(&record, nullptr)) {
        std::string name = record.name;
        // Following these two would walk the same folder or its parent again.
        if (name == "." || name == "..") continue;
        std::string path = shown.empty() ? name : shown + "\\" + name;
        out.push_back(path);
        // The starting folder is depth 1, so T, A and A2 are depths 1, 2 and 3. DEEP, found at
        // depth 3, is recorded but not entered.
        if ((record.attrib & _A_SUBDIR) && depth < 3)
            Walk(folder + "\\" + name, path, depth + 1, out, step);
    }
}

TEST_F(InterleavedSearch, ThreeDepthsEachInItsOwnRecord) {
    // Each folder is followed at once by its contents. A.TXT comes before A1 because a dot sorts
    // before a digit.
    const Names tree{
        "A",           "A\\A.TXT",     "A\\A1",   "A\\A1\\X.TXT", "A\\A1\\Y.TXT", "A\\A2",
        "A\\A2\\DEEP", "A\\A2\\Z.TXT", "B",       "B\\B.TXT",     "B\\B1",        "B\\B1\\V.TXT",
        "C",           "C\\EMPTY.TXT", "ROOT.TXT"};
    Names viaRunTime, viaInterrupt;
    Walk("C:\\T", "", 1, viaRunTime, [](_find_t* record, const std::string* searchPattern) {
        return (searchPattern ? _dos_findfirst(searchPattern->c_str(), _A_SUBDIR, record)
                              : _dos_findnext(record)) == 0;
    });
    // DtaFind points the transfer area at this level's record before every step. Without that, a
    // find-next after returning from a subfolder would continue the subfolder's search.
    Walk("C:\\T", "", 1, viaInterrupt, [](_find_t* record, const std::string* searchPattern) {
        return dostest::DtaFind(record, searchPattern ? searchPattern->c_str() : nullptr,
                                _A_SUBDIR);
    });
    EXPECT_EQ(viaRunTime, tree);
    EXPECT_EQ(viaInterrupt, tree);  // depth 3 lists DEEP but does not enter it
}

TEST(DosFind, TheDiskTransferAreaIsWhereTheLastFunction1AhPutIt) {
    TestMachine machine;
    machine.WriteFile("drive_c/ONE.TXT", "x");
    machine.WriteFile("drive_c/TWO.TXT", "x");
    _find_t a{}, b{};
    ASSERT_TRUE(dostest::DtaFind(&a, "C:\\*.TXT", 0));
    EXPECT_STREQ(a.name, "ONE.TXT");
    // Function 2Fh hands back what 1Ah set.
    union REGS r {};
    struct SREGS s {};
    r.h.ah = 0x2F;
    intdosx(&r, &r, &s);
    // The address comes back in ES:BX, so the segment registers must be passed to the call as
    // well.
    EXPECT_EQ(MK_FP(s.es, r.x.bx), static_cast<void*>(&a));
    // Starting b's search moves the transfer area to b; the next call moves it back to a and must
    // find a's search where it was left.
    ASSERT_TRUE(dostest::DtaFind(&b, "C:\\*.TXT", 0));
    ASSERT_TRUE(dostest::DtaFind(&a, nullptr, 0));
    EXPECT_STREQ(a.name, "TWO.TXT");
    EXPECT_STREQ(b.name, "ONE.TXT");  // untouched by a's step
    // ONE.TXT and TWO.TXT are both used up in this search, so the third step ends it.
    EXPECT_FALSE(dostest::DtaFind(&a, nullptr, 0));
    // A find-first through int86, which passes no segments, cannot name a path.
    r = {};
    r.h.ah = 0x4E;
    intdos(&r, &r);
    EXPECT_NE(r.x.cflag, 0);
}

}  // namespace
