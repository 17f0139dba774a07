// The saver walking its default disk, cataloguing it in lumisca.ini and reading the catalog
// again on later runs, as the built program does it run after run.
#include <filesystem>
#include <string>

#include "saver_run.h"

namespace {

using saver_run::Entries;
using saver_run::ExitTime;
using saver_run::MachineWith;

class CatalogRunTest : public saver_run::SaverRunTest {
  protected:
    void SetUp() override { Use(MachineWith()); }
};

TEST_F(CatalogRunTest, TheWalkCataloguesDepthFirstAndTheNextRunReadsTheCatalog) {
    Picture("drive_c/ROOT.BMP", 200, 150);
    Picture("drive_c/PICS/A/A1.BMP", 200, 150);
    Picture("drive_c/PICS/A/A2.BMP", 200, 150);
    Picture("drive_c/PICS/A/DEEP/D1.BMP", 200, 150);
    Picture("drive_c/PICS/B/B1.BMP", 200, 150);
    machine->WriteFile("drive_c/PICS/EMPTY/NOTE.TXT", "no pictures here");
    Picture("drive_c/ZOO/Z1.BMP", 200, 150, 5);
    Options("CdromDrive=E\nRandom=FALSE\nSlideTime=1\n");

    auto first = Run("at 3000 key SPACE\n");
    ASSERT_EQ(first.status, 0) << first.errors;
    // A disk without a label is catalogued under its root; the root's key is a lone
    // backslash; a folder comes before its subfolders, and folders without pictures are
    // not written.
    EXPECT_EQ(Catalog("C:\\"), (Entries{{"Scanned", "complete"},
                                        {"\\", "1"},
                                        {"\\PICS\\A", "2"},
                                        {"\\PICS\\A\\DEEP", "1"},
                                        {"\\PICS\\B", "1"},
                                        {"\\ZOO", "1"}}));
    // The in-order draw starts with the folder the walk found last.
    EXPECT_EQ(Option("2ndLastShownFile"), "C:\\ZOO\\Z1.BMP");

    // A later run takes the catalog as it is: a folder added since is not found.
    Picture("drive_c/PICS/LATER/L1.BMP", 200, 150);
    const std::string catalog = CatalogText();
    auto second = Run("at 3000 key SPACE\n");
    ASSERT_EQ(second.status, 0) << second.errors;
    EXPECT_EQ(CatalogText(), catalog);
    EXPECT_EQ(Option("2ndLastShownFile"), "C:\\ZOO\\Z1.BMP");
}

// One counted file is one question to the input queue, a millisecond of the scripted
// clock: the folder of 20,000 files takes 20 seconds to count, and a key pressed while it
// is counted ends the count, the walk and the saver at once.
TEST_F(CatalogRunTest, AKeyDuringTheWalkClosesAtOnceAndTheNextRunGoesOnFromThePartialCatalog) {
    Picture("drive_c/A/1.BMP", 200, 150);
    Picture("drive_c/A/2.BMP", 200, 150);
    Picture("drive_c/A/3.BMP", 200, 150);
    SmallFiles("drive_c/BIG", 20000);
    Picture("drive_c/C/1.BMP", 200, 150);
    Options("CdromDrive=E\n");

    auto stopped = Run("at 5000 key SPACE\n");
    ASSERT_EQ(stopped.status, 0) << stopped.errors;
    EXPECT_GE(ExitTime(stopped), 5000u);
    EXPECT_LE(ExitTime(stopped), 5010u) << stopped.transcript;
    EXPECT_EQ(Catalog("C:\\"), (Entries{{"Scanned", "partial"}, {"\\A", "3"}}));

    // The next run walks from the root again; a folder the catalog lists is not counted
    // again (its count stays as written), the others are appended.
    WriteCatalog("[C:\\]\nScanned=partial\n\\A=9\n");
    auto resumed = Run("at 25000 key SPACE\n");
    ASSERT_EQ(resumed.status, 0) << resumed.errors;
    EXPECT_EQ(Catalog("C:\\"),
              (Entries{{"Scanned", "complete"}, {"\\A", "9"}, {"\\BIG", "20000"}, {"\\C", "1"}}));
}

// Symbolic links that lead back up the tree, or to a folder the walk reaches anyway, are
// not walked again: the catalog lists each folder once and the walk comes to its end.
TEST_F(CatalogRunTest, LinksBackUpOrToAFolderAlreadyWalkedAreNotWalkedAgain) {
    Picture("drive_c/PICS/P1.BMP", 200, 150);
    Picture("drive_c/PICS/ALBUMS/A1.BMP", 200, 150);
    Picture("drive_c/PICS/ALBUMS/A2.BMP", 200, 150);
    const std::filesystem::path pics = machine->prefix() / "drive_c" / "PICS";
    std::filesystem::create_directory_symlink("..", pics / "ALBUMS" / "UP");
    std::filesystem::create_directory_symlink(".", pics / "ALBUMS" / "HERE");
    std::filesystem::create_directory_symlink("ALBUMS", pics / "AGAIN");
    // A link into a folder the walk passes over is the one way there, and is walked.
    Picture("drive_c/.stash/S1.BMP", 200, 150);
    std::filesystem::create_directory_symlink("../.stash", pics / "STASH");
    std::filesystem::create_directory_symlink("..",
                                              machine->prefix() / "drive_c" / ".stash" / "BACK");
    Options("CdromDrive=E\nRandom=FALSE\nSlideTime=1\n");

    auto run = Run("at 3000 key SPACE\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(Catalog("C:\\"), (Entries{{"Scanned", "complete"},
                                        {"\\PICS", "1"},
                                        {"\\PICS\\ALBUMS", "2"},
                                        {"\\PICS\\STASH", "1"}}));
}

// A count of pictures is a 16-bit number. A folder of 65,535 of them once counted round to
// -1, which reads as "input arrived": the walk stayed on that folder and counted it again at
// every tick for as long as the saver ran. It is counted as 32,767 now.
TEST_F(CatalogRunTest, AFolderOfMorePicturesThanACountHoldsIsCataloguedAtTheLargestCount) {
    SmallFiles("drive_c/HUGE", 65535);
    Options("CdromDrive=E\n");
    auto run = Run("at 40000 key SPACE\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(Catalog("C:\\"), (Entries{{"Scanned", "complete"}, {"\\HUGE", "32767"}}));
}

// "Scanned" is read by its first character: C, F, T or Y in either case mean the walk is
// done; anything else means it is under way; a missing key means the disk was never walked.
TEST_F(CatalogRunTest, TheScannedValueIsReadByItsFirstCharacter) {
    Picture("drive_c/OLD/O1.BMP", 200, 150);
    Picture("drive_c/OLD/O2.BMP", 200, 150);
    Picture("drive_c/NEW/N1.BMP", 200, 150);
    Options("CdromDrive=E\n");
    struct Case {
        const char* catalog;
        const char* after;  // nullptr: the catalog is left as it was
    } cases[] = {
        {"[C:\\]\nScanned=complete\n\\OLD=2\n", nullptr},
        {"[C:\\]\nScanned=f\n\\OLD=2\n", nullptr},
        {"[C:\\]\nScanned=TRUE\n\\OLD=2\n", nullptr},
        {"[C:\\]\nScanned=yes\n\\OLD=2\n", nullptr},
        {"[C:\\]\nScanned=partial\n\\OLD=2\n", "[C:\\]\nScanned=complete\n\\OLD=2\n\\NEW=1\n"},
        {"[C:\\]\nScanned=P\n\\OLD=2\n", "[C:\\]\nScanned=complete\n\\OLD=2\n\\NEW=1\n"},
        {"[C:\\]\nScanned=\n\\OLD=2\n", "[C:\\]\nScanned=complete\n\\OLD=2\n\\NEW=1\n"},
        {"[C:\\]\nScanned=1\n\\OLD=2\n", "[C:\\]\nScanned=complete\n\\OLD=2\n\\NEW=1\n"},
        {"[C:\\]\n\\OLD=2\n", "[C:\\]\n\\OLD=2\nScanned=complete\n\\NEW=1\n"},
    };
    for (const Case& c : cases) {
        WriteCatalog(c.catalog);
        auto run = Run("at 1500 key SPACE\n");
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(CatalogText(), c.after ? c.after : c.catalog) << c.catalog;
    }
}

// A folder excluded while the catalog is still "partial" is counted again when the walk
// reaches it, and so is included once more; its excluded key stays.
TEST_F(CatalogRunTest, AFolderExcludedWhileTheWalkIsUnderWayIsListedAgain) {
    Picture("drive_c/OLD/O1.BMP", 200, 150);
    Picture("drive_c/OLD/O2.BMP", 200, 150);
    Picture("drive_c/NEW/N1.BMP", 200, 150);
    Options("CdromDrive=E\n");
    WriteCatalog("[C:\\]\nScanned=partial\n!\\OLD=2\n");
    ASSERT_EQ(Run("at 1500 key SPACE\n").status, 0);
    EXPECT_EQ(CatalogText(), "[C:\\]\nScanned=complete\n!\\OLD=2\n\\NEW=1\n\\OLD=2\n");
}

// The catalog through its whole life: walked, a folder excluded in the configuration
// dialog and then never shown, the catalog erased and the disk walked afresh.
TEST_F(CatalogRunTest, AnExcludedFolderIsNotShownAndAnErasedCatalogIsWalkedAgain) {
    Picture("drive_c/PICS/A/A1.BMP", 200, 150);
    Picture("drive_c/PICS/B/B1.BMP", 200, 150);
    Options("CdromDrive=E\nRandom=FALSE\nSlideTime=1\n");
    ASSERT_EQ(Run("at 1000 key SPACE\n").status, 0);
    ASSERT_EQ(Catalog("C:\\"),
              (Entries{{"Scanned", "complete"}, {"\\PICS\\A", "1"}, {"\\PICS\\B", "1"}}));

    auto excluded =
        Run("when dialog 2003\n  select 511 \"\\PICS\\B\"\n  click 2007\n  press 1\nend\n", {"/c"});
    ASSERT_EQ(excluded.status, 1) << excluded.errors << excluded.transcript;
    ASSERT_EQ(Catalog("C:\\"),
              (Entries{{"Scanned", "complete"}, {"\\PICS\\A", "1"}, {"!\\PICS\\B", "1"}}));

    // Three pictures shown in turn, each of them A1: with B in the list the in-order draw
    // would have taken B1 first.
    auto shown = Run("at 9000 key SPACE\n");
    ASSERT_EQ(shown.status, 0) << shown.errors;
    EXPECT_EQ(Option("3rdLastShownFile"), "C:\\PICS\\A\\A1.BMP");
    EXPECT_EQ(Option("2ndLastShownFile"), "C:\\PICS\\A\\A1.BMP");
    EXPECT_EQ(Option("LastShownFile"), "C:\\PICS\\A\\A1.BMP");

    auto erased =
        Run("when dialog 2003\n  select 504 \"C:\\\\\"\n  click 2005\n  press 1\nend\n", {"/c"});
    ASSERT_EQ(erased.status, 1) << erased.errors << erased.transcript;
    EXPECT_TRUE(Catalog("C:\\").empty()) << CatalogText();
    ASSERT_EQ(Run("at 1000 key SPACE\n").status, 0);
    EXPECT_EQ(Catalog("C:\\"),
              (Entries{{"Scanned", "complete"}, {"\\PICS\\A", "1"}, {"\\PICS\\B", "1"}}));
}

}  // namespace
