/*
 * Checks the folder walk, the picture search within one folder and the list of counted folders,
 * the pieces from which a disk is catalogued and a picture is picked by number. The walk hands out
 * one path per call, the search turns a folder and a pattern list into a count or a file name, and
 * the list adds the counts up to a total.
 */
#include "sources/filemgr.h"

#include <string>
#include <vector>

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
