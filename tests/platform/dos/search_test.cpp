// Directory search as every target answers it: DOS's wildcard matching, the attribute rules,
// the listing order, the end of a search, and searches at several depths that run
// interleaved, each in its own record, also in a walk of hundreds of sibling folders.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <win/dos.h>
#include <win/windows.h>

#include "dos_fixture.h"
#include "test_folder.h"

namespace {

using dostest::FindAll;
using Names = std::vector<std::string>;

struct WildcardCase {
    const char* pattern;
    const char* fileName;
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
        {"*.JPE", "Holiday.jpeg", true},
    };
    TestFolder folder;
    int n = 0;
    for (const WildcardCase& c : cases) {
        std::string sub = "W" + std::to_string(n++);
        folder.Write(sub + "\\" + c.fileName, "x");
        Names found = FindAll(folder.Path() + sub + "\\" + c.pattern, 0);
        EXPECT_EQ(found.size(), c.matches ? 1u : 0u) << c.pattern << " against " << c.fileName;
    }
}

TEST(DosFind, AttributeMaskDecidesWhatIsReturned) {
    TestFolder folder;
    folder.Write("FILE.TXT", "12345");
    folder.Write("RO.TXT", "1", true);
    folder.Write("SUB\\X", "1");

    EXPECT_EQ(FindAll(folder.Path() + "*.*", 0), (Names{"FILE.TXT", "RO.TXT"}));
    EXPECT_EQ(FindAll(folder.Path() + "*.*", _A_SUBDIR),
              (Names{".", "..", "FILE.TXT", "RO.TXT", "SUB"}));
    EXPECT_EQ(FindAll(folder.Path() + "*", _A_SUBDIR), (Names{".", "..", "SUB"}));
    EXPECT_EQ(FindAll(folder.Path() + "*.*", _A_HIDDEN | _A_SYSTEM), (Names{"FILE.TXT", "RO.TXT"}));
    // Only a root has a label; the label bit alone finds nothing else.
    EXPECT_EQ(FindAll(folder.Path() + "*.*", _A_VOLID), Names{});

    _find_t found{};
    ASSERT_EQ(_dos_findfirst((folder.Path() + "*.*").c_str(), _A_SUBDIR, &found), 0u);
    EXPECT_EQ(found.attrib & ~_A_ARCH, _A_SUBDIR);  // "."
    ASSERT_EQ(_dos_findfirst((folder.Path() + "FILE.TXT").c_str(), 0, &found), 0u);
    EXPECT_EQ(found.attrib & ~_A_ARCH, 0);
    EXPECT_EQ(+found.size, 5u);
    EXPECT_NE(+found.wr_date, 0u);
    ASSERT_EQ(_dos_findfirst((folder.Path() + "RO.TXT").c_str(), 0, &found), 0u);
    EXPECT_EQ(found.attrib & ~_A_ARCH, _A_RDONLY);
    ASSERT_EQ(_dos_findfirst((folder.Path() + "SUB").c_str(), _A_SUBDIR, &found), 0u);
    EXPECT_EQ(found.attrib & ~_A_ARCH, _A_SUBDIR);
    EXPECT_EQ(+found.size, 0u);
    // Without the folder bit in the mask a folder is not found.
    EXPECT_EQ(_dos_findfirst((folder.Path() + "SUB").c_str(), 0, &found), 18u);
}

TEST(DosFind, ListingOrderIsByEightThreeNameAndTheSameEveryTime) {
    TestFolder folder;
    for (const char* name : {"zeta.gif", "Alpha.bmp", "mid.pcx", "B.GIF", "a1.bmp"})
        folder.Write(name, "x");
    Names first = FindAll(folder.Path() + "*.*", 0);
    EXPECT_EQ(first, (Names{"A1.BMP", "ALPHA.BMP", "B.GIF", "MID.PCX", "ZETA.GIF"}));
    EXPECT_EQ(FindAll(folder.Path() + "*.*", 0), first);
}

TEST(DosFind, FailuresAndTheEndOfASearch) {
    TestFolder folder;
    folder.Write("ONE.TXT", "x");
    folder.Folder("EMPTY");
    _find_t found{};
    EXPECT_EQ(_dos_findfirst((folder.Path() + "NOPE\\*.*").c_str(), 0, &found), 3u);
    EXPECT_EQ(_dos_findfirst((folder.Path() + "EMPTY\\*.*").c_str(), 0, &found), 18u);
    EXPECT_EQ(_dos_findnext(&found), 18u);
    EXPECT_EQ(_dos_findfirst((folder.Path() + "*.BMP").c_str(), 0, &found), 18u);
    ASSERT_EQ(_dos_findfirst((folder.Path() + "*.TXT").c_str(), 0, &found), 0u);
    EXPECT_EQ(_dos_findnext(&found), 18u);
    EXPECT_EQ(_dos_findnext(&found), 18u);  // and stays ended
    _find_t never{};
    EXPECT_EQ(_dos_findnext(&never), 18u);  // a record no search was started in
}

// _dos_getftime of an open file gives the time the search shows for it.
TEST(DosFind, TheTimeOfAnOpenFileIsTheTimeTheSearchShows) {
    TestFolder folder;
    std::string path = folder.Write("DATED.TXT", "x");
    _find_t found{};
    ASSERT_EQ(_dos_findfirst(path.c_str(), 0, &found), 0u);
    HFILE file = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    unsigned date = 0, time = 0;
    EXPECT_EQ(_dos_getftime(file, &date, &time), 0u);
    _lclose(file);
    EXPECT_EQ(date, +found.wr_date);
    EXPECT_EQ(time, +found.wr_time);
    EXPECT_EQ(_dos_getftime(-1, &date, &time), 6u);
}

// Walks `folder` to `depth` levels, calling first/next for each level's own record.
using Step = std::function<bool(_find_t*, const std::string*)>;

void Walk(const std::string& folder, const std::string& shown, int depth, Names& out,
          const Step& step) {
    _find_t record{};
    std::string searchPattern = folder + "\\*.*";
    for (bool found = step(&record, &searchPattern); found; found = step(&record, nullptr)) {
        std::string name = record.name;
        if (name == "." || name == "..") continue;
        std::string path = shown.empty() ? name : shown + "\\" + name;
        out.push_back(path);
        if ((record.attrib & _A_SUBDIR) && depth > 1)
            Walk(folder + "\\" + name, path, depth - 1, out, step);
    }
}

bool RunTimeStep(_find_t* record, const std::string* searchPattern) {
    return (searchPattern ? _dos_findfirst(searchPattern->c_str(), _A_SUBDIR, record)
                          : _dos_findnext(record)) == 0;
}

bool InterruptStep(_find_t* record, const std::string* searchPattern) {
    return dostest::DtaFind(record, searchPattern ? searchPattern->c_str() : nullptr, _A_SUBDIR);
}

// A tree three levels deep, walked depth first with one record per level, the records'
// searches interleaved: each level's search must go on where it stood.
TEST(DosFind, ThreeDepthsSearchedInterleavedEachInItsOwnRecord) {
    TestFolder folder;
    for (const char* file : {"ROOT.TXT", "A\\A.TXT", "A\\A1\\X.TXT", "A\\A1\\Y.TXT", "A\\A2\\Z.TXT",
                             "A\\A2\\DEEP\\W.TXT", "B\\B.TXT", "B\\B1\\V.TXT", "C\\EMPTY.TXT"})
        folder.Write(file, "x");
    const Names tree{
        "A",           "A\\A.TXT",     "A\\A1",   "A\\A1\\X.TXT", "A\\A1\\Y.TXT", "A\\A2",
        "A\\A2\\DEEP", "A\\A2\\Z.TXT", "B",       "B\\B.TXT",     "B\\B1",        "B\\B1\\V.TXT",
        "C",           "C\\EMPTY.TXT", "ROOT.TXT"};
    std::string top = folder.Path().substr(0, folder.Path().size() - 1);
    Names viaRunTime, viaInterrupt;
    Walk(top, "", 3, viaRunTime, RunTimeStep);
    Walk(top, "", 3, viaInterrupt, InterruptStep);
    EXPECT_EQ(viaRunTime, tree);
    EXPECT_EQ(viaInterrupt, tree);  // depth 3 lists DEEP but does not enter it
}

// The saver's walk: in each folder, a search for its subfolders stays open while each
// picture pattern is searched for by a find-first of its own and each subfolder is walked.
// Three hundred siblings must not push the parent's listing out.
TEST(DosFind, AWalkOfThreeHundredSiblingFoldersFindsEveryOne) {
    TestFolder folder;
    constexpr int kSiblings = 300;
    for (int i = 1; i <= kSiblings; ++i) {
        std::string number = std::to_string(i);
        std::string name = "E" + std::string(3 - number.size(), '0') + number;
        folder.Write("EVENTS\\" + name + "\\P.BMP", "x");
    }
    int folders = 0, pictures = 0;
    std::function<void(const std::string&)> walk = [&](const std::string& at) {
        ++folders;
        for (const char* pattern : {"*.BMP", "*.DIB", "*.GIF", "*.PCX", "*.PCD"})
            pictures += static_cast<int>(FindAll(at + pattern, 0).size());
        _find_t record{};
        for (unsigned r = _dos_findfirst((at + "*.*").c_str(), _A_SUBDIR, &record); r == 0;
             r = _dos_findnext(&record)) {
            std::string name = record.name;
            if ((record.attrib & _A_SUBDIR) && name != "." && name != "..") walk(at + name + "\\");
        }
    };
    walk(folder.Path());
    EXPECT_EQ(folders, kSiblings + 2);
    EXPECT_EQ(pictures, kSiblings);
}

TEST(DosFind, TheDiskTransferAreaIsWhereTheLastFunction1AhPutIt) {
    TestFolder folder;
    folder.Write("ONE.TXT", "x");
    folder.Write("TWO.TXT", "x");
    const std::string pattern = folder.Path() + "*.TXT";
    _find_t a{}, b{};
    ASSERT_TRUE(dostest::DtaFind(&a, pattern.c_str(), 0));
    EXPECT_STREQ(a.name, "ONE.TXT");
    // Function 2Fh hands back what 1Ah set.
    union REGS r {};
    struct SREGS s {};
    r.h.ah = 0x2F;
    intdosx(&r, &r, &s);
    EXPECT_EQ(MK_FP(s.es, r.x.bx), static_cast<void*>(&a));
    ASSERT_TRUE(dostest::DtaFind(&b, pattern.c_str(), 0));
    ASSERT_TRUE(dostest::DtaFind(&a, nullptr, 0));
    EXPECT_STREQ(a.name, "TWO.TXT");
    EXPECT_STREQ(b.name, "ONE.TXT");  // untouched by a's step
    EXPECT_FALSE(dostest::DtaFind(&a, nullptr, 0));
    EXPECT_FALSE(dostest::DtaFind(&a, nullptr, 0));  // and stays ended
    // A find-first through int86, which passes no segments, cannot name a path.
    r = {};
    r.h.ah = 0x4E;
    intdos(&r, &r);
    EXPECT_NE(r.x.cflag, 0);
    EXPECT_EQ(r.x.ax, 3);
}

}  // namespace
