#include "sources/filemgr.h"

#include <string>
#include <vector>

#include <winhost/testing.h>

#include "common/saver_globals.h"
#include "sources_fixture.h"

namespace {

class FilemgrTest : public SourcesTest {};

// A null walker starts the walk at the folder in path. Each call then overwrites path with the
// next folder and returns the walker to pass back in, until null ends the walk.
std::vector<std::string> Walk(const char* root) {
    std::vector<std::string> seen;
    OwnedString path(root);
    DirSearch* walker = nullptr;
    while ((walker = NextDirectory(walker, path)) != nullptr) seen.push_back(path.Text());
    return seen;
}

TEST_F(FilemgrTest, WalksDepthFirstFolderBeforeItsSubfolders) {
    File("PICS/ROOT.BMP");
    File("PICS/A/A1/X.BMP");
    Folder("PICS/B");
    Folder("PICS/A/.hidden");  // host dot-folders are hidden and never walked
    // Only the root comes back with a trailing backslash, so code that joins a file name to these
    // paths has to cope with both forms.
    EXPECT_EQ(Walk("C:\\PICS"), (std::vector<std::string>{"C:\\PICS\\", "C:\\PICS\\A",
                                                          "C:\\PICS\\A\\A1", "C:\\PICS\\B"}));
}

TEST_F(FilemgrTest, WalkOfAMissingFolderYieldsOnlyItsRoot) {
    // The root is handed out before anything is looked up in it, so getting one path does not
    // prove that the folder exists.
    EXPECT_EQ(Walk("C:\\NOWHERE"), (std::vector<std::string>{"C:\\NOWHERE\\"}));
}

TEST_F(FilemgrTest, CountsAndFindsPicturesPatternByPattern) {
    for (const char* name : {"ONE.BMP", "TWO.BMP", "A.GIF", "B.GIF", "C.GIF", "NOTE.TXT"})
        File(std::string("PICS/") + name);
    DirSearch root("C:\\PICS");
    OwnedString found;
    const char* patterns = "*.bmp;*.gif;*.dib;*.pcx;*.pcd";
    // The number -1 asks for the count alone: two bitmaps and three GIFs make 5, and the text file
    // matches no pattern.
    EXPECT_EQ(CountOrFindPicture(&root, -1, patterns, found), 5);
    EXPECT_FALSE(found.HasText());
    // Index 3: after the two bitmaps, the second GIF in the listing order.
    EXPECT_EQ(CountOrFindPicture(&root, 3, patterns, found), 4);
    ASSERT_TRUE(found.HasText());
    EXPECT_STREQ(found.Text(), "C:\\PICS\\B.GIF");
    // A number beyond the files: the count comes back and nothing is found.
    OwnedString none;
    EXPECT_EQ(CountOrFindPicture(&root, 9, patterns, none), 5);
    EXPECT_FALSE(none.HasText());
}

TEST_F(FilemgrTest, PatternSeparatorsAreSemicolonsCommasAndBlanks) {
    File("P/X.BMP");
    File("P/Y.GIF");
    // The trailing backslash is accepted here just as its absence is in the test above.
    DirSearch root("C:\\P\\");
    OwnedString found;
    for (const char* patterns :
         {"*.bmp;*.gif", "*.bmp, *.gif", "*.bmp;;*.gif", " *.bmp ,; *.gif; "})
        EXPECT_EQ(CountOrFindPicture(&root, -1, patterns, found), 2) << patterns;
    // A file matching two patterns counts twice.
    EXPECT_EQ(CountOrFindPicture(&root, -1, "*.bmp;*.*", found), 3);
}

// The count matches every pattern against one listing of the folder; it must count what a
// search of each pattern in turn finds, long names' aliases, names without an extension and
// patterns longer than their fields included.
TEST_F(FilemgrTest, ACountInOnePassCountsWhatEachPatternsSearchFinds) {
    for (const char* name : {"ONE.BMP", "a.gif", "AB.GIF", "README", "photo.jpeg",
                             "long holiday name.bmp", "X.B", "SUB/IN.BMP", "Q.PCX"})
        File(std::string("PICS/") + name);
    auto searched = [](const char* pattern) {
        long n = 0;
        _find_t found{};
        const std::string path = std::string("C:\\PICS\\") + pattern;
        for (unsigned r = _dos_findfirst(path.c_str(), 0, &found); r == 0;
             r = _dos_findnext(&found))
            ++n;
        return n;
    };
    const std::vector<std::vector<const char*>> lists = {
        {"*.bmp", "*.gif", "*.dib", "*.pcx", "*.pcd"},
        {"*.*"},
        {"*"},
        {"?.*", "a?.gif", "*.b", "*.b*"},
        {"*.jpegs", "LONGHO*.*", "README.", "onebmpxx9.bmp"},
        {"SUB\\*.BMP", "*.BMP"},  // a pattern with a folder: each is searched as it reads
    };
    DirSearch root("C:\\PICS");
    for (const auto& list : lists) {
        std::string text;
        long expected = 0;
        for (const char* pattern : list) {
            text += std::string(text.empty() ? "" : ";") + pattern;
            expected += searched(pattern);
        }
        OwnedString unused;
        EXPECT_EQ(CountOrFindPicture(&root, -1, text.c_str(), unused), expected) << text;
    }
}

// A count and the walk read the listings' names alone: one folder opened per count, and no
// file's size or time read from the host; a find opens the folder once per pattern it tries.
TEST_F(FilemgrTest, TheCountAndTheWalkReadNoFilesOwnFacts) {
    for (const char* name : {"A/1.BMP", "A/2.GIF", "A/B/3.PCX", "A/B/4.TXT", "A/C/5.BMP"})
        File(std::string("TREE/") + name);
    const char* patterns = "*.bmp;*.gif;*.dib;*.pcx;*.pcd";
    const uint64_t stats = winhost::testing::SearchEntryStats();
    uint64_t opens = winhost::testing::SearchFolderOpens();
    DirSearch root("C:\\TREE\\A");
    OwnedString found;
    EXPECT_EQ(CountOrFindPicture(&root, -1, patterns, found), 2);
    EXPECT_EQ(winhost::testing::SearchFolderOpens() - opens, 1u);
    opens = winhost::testing::SearchFolderOpens();
    EXPECT_EQ(CountOrFindPicture(&root, 1, patterns, found), 2);
    EXPECT_STREQ(found.Text(), "C:\\TREE\\A\\2.GIF");
    EXPECT_EQ(winhost::testing::SearchFolderOpens() - opens, 2u);
    EXPECT_EQ(Walk("C:\\TREE").size(), 4u);
    EXPECT_EQ(winhost::testing::SearchEntryStats() - stats, 0u);
}

// The scan's walk goes into a folder's subfolders from where the folder's count saw the
// first one: the same folders in the same order as a walk of its own, for one search of each.
TEST_F(FilemgrTest, AWalkFromTheCountsStartsMeetsTheSameFoldersSearchingEachOnce) {
    for (const char* name : {"ROOT.BMP", "A/1.BMP", "A/A1/2.GIF", "A/A2/X.TXT", "B.BMP/3.BMP",
                             "C/.hidden/4.BMP", "C/5.PCX", "D/E/F/6.BMP"})
        File(std::string("TREE/") + name);
    Folder("TREE/EMPTY");
    const std::vector<std::string> own = Walk("C:\\TREE");
    const uint64_t opens = winhost::testing::SearchFolderOpens();
    std::vector<std::string> seen;
    long pictures = 0;
    OwnedString path("C:\\TREE");
    SubfolderStart start;
    for (DirSearch* walker = NextDirectory(nullptr, path); walker;
         walker = NextDirectory(walker, path, &start)) {
        seen.push_back(path.Text());
        start = SubfolderStart{};
        OwnedString unused;
        pictures += CountOrFindPicture(walker, -1, "*.bmp;*.gif;*.pcx", unused, &start);
        EXPECT_TRUE(start.known) << path.Text();
    }
    EXPECT_EQ(seen, own);
    EXPECT_EQ(pictures, 6);  // the folder named like a picture is no picture; its file is
    EXPECT_EQ(winhost::testing::SearchFolderOpens() - opens, own.size());
}

TEST_F(FilemgrTest, DirectoryListKeepsTheFirstCountAndSumsAgain) {
    PictureDirectoryList list;
    list.AddDirectory("C:\\A", 3);
    EXPECT_EQ(list.Total(), 3);
    // A path already in the list is ignored together with its new count, so the total stays at 3
    // instead of becoming 9 or 12.
    list.AddDirectory("C:\\A", 9);
    EXPECT_EQ(list.Total(), 3);
    list.AddDirectory("C:\\B", 2);
    EXPECT_EQ(list.Total(), 5);
    ASSERT_NE(list.Head(), nullptr);
    EXPECT_STREQ(list.Head()->path.Text(), "C:\\B");  // newest first
    // The other case makes this a third entry beside "C:\\B", and the total becomes 3 + 2 + 1 = 6.
    list.AddDirectory("c:\\b", 1);                    // the comparison is exact
    EXPECT_EQ(list.Total(), 6);
}

}  // namespace
