#include "sources/disk_picture_finder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <winhost/clock.h>
#include <winhost/testing.h>

#include "common/saver_globals.h"
#include "settings/settings.h"
#include "sources/disk_catalog.h"
#include "sources_fixture.h"

namespace {

class PictureFinderTest : public SourcesTest {
  protected:
    // The settings hold texts on the machine's heap, so they are deleted before the base class
    // takes the machine down.
    void TearDown() override {
        delete theSettings;
        theSettings = nullptr;
        SourcesTest::TearDown();
    }
    // This only writes the file of the current machine. Call it after Machine(), which would
    // replace that machine, and before Finder(), which creates the settings anew.
    void Options(const std::string& lines) {
        machine_->WriteFile("drive_c/windows/control.ini",
                            "[" + std::string(saverSection) + "]\n" + lines);
    }
    // Imitates a fresh start of the program: new settings, and pick counters back at -1 so that no
    // earlier draw influences the next. The settings have to exist before the finder is
    // constructed, because its constructor already probes a source.
    std::unique_ptr<DiskPictureFinder> Finder() {
        delete theSettings;
        theSettings = new Settings();
        lastPick = previousPick = sequenceCounter = -1;
        return std::make_unique<DiskPictureFinder>();
    }
    // A partial catalog leaves the finder scanning already, so StartScan() is called only for a
    // disk not yet walked. The limit of 100 slices turns a walk that does not finish into a failed
    // state check instead of a hanging test.
    static void ScanToTheEnd(DiskPictureFinder& finder) {
        if (finder.state == FinderUnscanned) finder.StartScan();
        for (int i = 0; i < 100 && finder.state == FinderScanning; ++i) finder.ScanSlice();
    }
};

// Drive D counts as empty until the test creates the "disc" folder under the machine's prefix.
std::string CdromMachine(const std::string& label) {
    return "[machine]\nwindows = C:\\WINDOWS\n[drive C]\npath = drive_c\n"
           "[cdrom]\npresent = yes\nversion = 2.21\n"
           "[drive D]\npath = disc\nkind = cdrom\nlabel = " +
           label + "\n";
}

TEST_F(PictureFinderTest, WalksTheDefaultDiskAndCataloguesItInWalkOrder) {
    File("A.BMP");
    File("PICS/TRIP/B.GIF");
    File("PICS/TRIP/C.PCX");
    File("PICS/EMPTY/NOTE.TXT");
    auto finder = Finder();
    EXPECT_EQ(finder->state, FinderNoCdExtensions);  // this machine has no CD-ROM extensions
    finder->ProbeNextSource();
    EXPECT_EQ(finder->state, FinderUnscanned);
    ScanToTheEnd(*finder);
    ASSERT_EQ(finder->state, FinderReady);
    // One picture in the root and two in TRIP make 3; the text file in EMPTY adds nothing.
    EXPECT_EQ(finder->DirectoryTotal(), 3u);
    std::string catalog = Catalog();
    size_t section = catalog.find("[C:\\]"), scanned = catalog.find("Scanned=complete"),
           root = catalog.find("\\=1"), trip = catalog.find("\\PICS\\TRIP=2");
    ASSERT_NE(section, std::string::npos) << catalog;
    ASSERT_NE(trip, std::string::npos) << catalog;
    EXPECT_LT(section, scanned);
    EXPECT_LT(scanned, root);
    EXPECT_LT(root, trip);
    EXPECT_EQ(catalog.find("EMPTY"), std::string::npos);

    // The next run reads the catalog and does not walk again.
    File("PICS/LATER/D.BMP");
    auto again = Finder();
    // A complete catalog makes the finder ready within the probe itself, and the total stays at 3
    // because LATER is not looked at.
    again->ProbeNextSource();
    EXPECT_EQ(again->state, FinderReady);
    EXPECT_EQ(again->DirectoryTotal(), 3u);
}

// On the real clock the walk asks the queue after every file it counts and reads the clock
// for every folder; working between them, it never waits for the next millisecond.
TEST_F(PictureFinderTest, AFirstScanOnTheRealClockMakesNoWait) {
    char name[32];
    for (int folder = 0; folder < 20; ++folder)
        for (int file = 0; file < 100; ++file) {
            std::snprintf(name, sizeof name, "PICS/F%02d/P%03d.%s", folder, file,
                          file % 2 ? "GIF" : "BMP");
            File(name);
        }
    winhost::ClockSetVirtual(false);
    uint64_t before = winhost::testing::IdleWaits();
    auto finder = Finder();
    finder->ProbeNextSource();
    ScanToTheEnd(*finder);
    ASSERT_EQ(finder->state, FinderReady);
    EXPECT_EQ(finder->DirectoryTotal(), 2000u);
    EXPECT_NE(Catalog().find("\\PICS\\F19=100"), std::string::npos) << Catalog();
    EXPECT_EQ(winhost::testing::IdleWaits(), before);
}

// The catalog writes of a slice are journalled together when the program's loop next
// turns: one append for the slice, read by another process only then.
TEST_F(PictureFinderTest, TheCatalogWritesOfASliceAreOneJournalAppend) {
    char name[32];
    for (int folder = 0; folder < 20; ++folder) {
        std::snprintf(name, sizeof name, "PICS/F%02d/P.GIF", folder);
        File(name);
    }
    winhost::ClockSetVirtual(false);
    auto finder = Finder();
    finder->ProbeNextSource();
    finder->StartScan();  // "Scanned=partial" makes the catalog at once, then the one slice
    ASSERT_EQ(finder->state, FinderReady);
    auto anotherProcessReads = [](const char* key) {
        pid_t child = fork();
        if (child == 0) {
            char value[16];
            GetPrivateProfileString("C:\\", key, "?", value, sizeof value, catalogFileName);
            _exit(value[0] == '1' ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    const uint64_t appends = winhost::testing::ProfileJournalAppends();
    EXPECT_FALSE(anotherProcessReads("\\PICS\\F19"));
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);  // the loop's next turn
    EXPECT_EQ(winhost::testing::ProfileJournalAppends(), appends + 1);
    EXPECT_TRUE(anotherProcessReads("\\PICS\\F00"));
    EXPECT_TRUE(anotherProcessReads("\\PICS\\F19"));
}

TEST_F(PictureFinderTest, PartialCatalogWalksAgainAndSkipsListedFolders) {
    File("PICS/TRIP/B.GIF");
    File("PICS/NEW/E.BMP");
    WriteCatalog("[C:\\]\nScanned=partial\n\\PICS\\TRIP=7\n");
    auto finder = Finder();
    finder->ProbeNextSource();
    EXPECT_EQ(finder->state, FinderScanning);
    // The 7 comes from the catalog before anything is walked, although TRIP really holds one file.
    // The walk then adds only NEW, giving 7 + 1 = 8, and appends its key after the existing one.
    EXPECT_EQ(finder->DirectoryTotal(), 7u);
    ScanToTheEnd(*finder);
    EXPECT_EQ(finder->DirectoryTotal(), 8u);
    EXPECT_EQ(Catalog(), "[C:\\]\nScanned=complete\n\\PICS\\TRIP=7\n\\PICS\\NEW=1\n");
}

TEST_F(PictureFinderTest, CompleteEmptyCatalogMeansNoPictures) {
    // "-1" is what the dialog writes for a folder included again without a known count.
    WriteCatalog("[C:\\]\nScanned=TRUE\n\\X=0\n\\Y=abc\n\\GONE=-1\n\\Z=-32768\n");
    auto finder = Finder();
    finder->ProbeNextSource();
    EXPECT_EQ(finder->state, FinderNoPictures);
    // The default disk is the last source, so the next probe has nowhere left to go.
    finder->ProbeNextSource();
    EXPECT_EQ(finder->state, FinderExhausted);
}

TEST_F(PictureFinderTest, FoldersWithoutAPositiveCountAreNeverDrawnFrom) {
    for (const char* f : {"PICS/1.BMP", "PICS/2.BMP"}) File(f);
    Options("Random=TRUE\n");
    WriteCatalog("[C:\\]\nScanned=complete\n\\PICS=2\n\\GONE=-1\n\\NONE=0\n");
    auto finder = Finder();
    finder->ProbeNextSource();
    ASSERT_EQ(finder->state, FinderReady);
    // Adding the -1 into the sum would give 1 instead of 2, and the second picture could no longer
    // be drawn.
    EXPECT_EQ(finder->DirectoryTotal(), 2u);
    for (int i = 0; i < 10; ++i) {
        OwnedString name;
        ASSERT_TRUE(finder->NextPicture(name)) << i;
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // name begins with the folder.
        EXPECT_EQ(std::string(name.Text()).rfind("C:\\PICS\\", 0), 0u) << name.Text();
    }
}

TEST_F(PictureFinderTest, TheWholeExtensionsListOf299CharactersIsCounted) {
    std::string list;
    while (list.size() < 294) list += "*.txt;";
    // 49 copies of the six-character "*.txt;" make 294, and these five characters bring the list
    // to 299. The one pattern that matches the file stands at the very end, so cutting off even a
    // single character would leave the picture uncounted.
    list += "*.bmp";
    ASSERT_EQ(list.size(), 299u);
    File("PICS/A.BMP");
    Options("Extensions=" + list + "\n");
    auto finder = Finder();
    EXPECT_STREQ(finder->extensions.Text(), list.c_str());
    finder->ProbeNextSource();
    ScanToTheEnd(*finder);
    ASSERT_EQ(finder->state, FinderReady);
    EXPECT_EQ(finder->DirectoryTotal(), 1u);
    EXPECT_NE(Catalog().find("\\PICS=1"), std::string::npos) << Catalog();
}

// The catalog is read as the key-name list and per-key reads would see it: each name once
// (without regard to case) with its first value, numbers as GetPrivateProfileInt reads them,
// and only the names that a 30,000-byte list of key names holds.
TEST_F(PictureFinderTest, CatalogLoadReadsEachNameOnceWithinTheNameList) {
    // "\\pics" repeats "\\PICS" and is dropped, so 3 stands and not 5. "\\Z" keeps its first value
    // of 0 and is left out in spite of the later 4. 99999 is held to 32767, the excluded "!\\X" is
    // not loaded, and "Other" is no folder key because it lacks the leading backslash.
    WriteCatalog(
        "[C:\\]\nScanned=complete\n\\PICS=3\n\\pics=5\n\\Z=0\n\\Z=4\n\\N= 12 \n"
        "\\BIG=99999\n!\\X=5\nOther=9\n");
    auto finder = Finder();
    finder->ProbeNextSource();
    EXPECT_EQ(finder->state, FinderReady);
    std::set<std::string> paths;
    for (PictureDirectory* d = finder->directories.Head(); d; d = d->next)
        paths.insert(d->path.Text());
    EXPECT_EQ(paths, (std::set<std::string>{"C:\\PICS", "C:\\N", "C:\\BIG"}));
    // The sum of 32782 is beyond a signed 16-bit number, so the total has to be wider than the
    // single counts.
    EXPECT_EQ(finder->DirectoryTotal(), 3u + 12u + 32767u);

    // "Scanned" (8 bytes with its NUL), then names of 14 characters (15 bytes): 1,999 of them
    // fit with the list's closing NUL.
    std::string big = "[C:\\]\nScanned=complete\n";
    char name[32];
    for (int i = 0; i < 2500; ++i) {
        // A backslash, five digits and eight letters make the 14 characters. 8 + 1,999 * 15 + 1 =
        // 29,994 bytes fit into 30,000, while one more name would need 30,009. With a count of 1
        // per folder, the total equals the number of names read.
        std::snprintf(name, sizeof name, "\\%05dABCDEFGH=1\n", i);
        big += name;
    }
    WriteCatalog(big);
    finder = Finder();
    finder->ProbeNextSource();
    EXPECT_EQ(finder->DirectoryTotal(), 1999u);
}

TEST_F(PictureFinderTest, CategoryDiscCountsTwentyPerChosenFolder) {
    Machine(CdromMachine("PICTURES"));
    // All ten category folders have to be there for the disc to be recognised. They stay empty
    // here, which shows that the 20 per folder is assumed and not counted.
    for (const char* f : {"ANIMALS", "FANTASY", "LANDMARK", "MISC", "NATURE", "SPACE", "SPEED",
                          "SPORT", "TRAVEL", "WATER"})
        std::filesystem::create_directories(machine_->prefix() / "disc" / "PHOTOS" / f);
    // Categories are numbered from 1 in the order of the folders above, so this switches FANTASY
    // off: 9 * 20 = 180. The folder is still written to the catalog, with a count of 0.
    Options("cat2=FALSE\n");
    auto finder = Finder();
    EXPECT_EQ(finder->state, FinderReady);
    EXPECT_EQ(finder->DirectoryTotal(), 180u);
    EXPECT_EQ(theSettings->photoDiscInDrive, 0);
    std::string catalog = Catalog();
    EXPECT_NE(catalog.find("\\PHOTOS\\FANTASY=0"), std::string::npos) << catalog;
    EXPECT_NE(catalog.find("\\PHOTOS\\WATER=20"), std::string::npos) << catalog;
    EXPECT_EQ(catalog.find("[test]"), std::string::npos);
}

TEST_F(PictureFinderTest, MissingCategoryFolderIsRecordedUnderTest) {
    Machine(CdromMachine("PICTURES"));
    // SPEED is left out of the ten. One missing folder is enough to lose the category treatment,
    // and the path that was looked for is noted in the catalog.
    for (const char* f :
         {"ANIMALS", "FANTASY", "LANDMARK", "MISC", "NATURE", "SPACE", "SPORT", "TRAVEL", "WATER"})
        std::filesystem::create_directories(machine_->prefix() / "disc" / "PHOTOS" / f);
    auto finder = Finder();
    EXPECT_EQ(finder->state, FinderUnscanned);  // an ordinary disc now, never walked
    std::string catalog = Catalog();
    EXPECT_NE(catalog.find("[test]"), std::string::npos) << catalog;
    EXPECT_NE(catalog.find("D:\\PHOTOS\\SPEED=not found   it"), std::string::npos) << catalog;
    // The disc gets no section of its own, since sections are written by the category treatment or
    // by a walk, and neither took place.
    EXPECT_EQ(catalog.find("[PICTURES]"), std::string::npos);
}

TEST_F(PictureFinderTest, MakersDiscLabelsSetTheDiscFlags) {
    struct Case {
        const char* label;
        int16_t photo, multimedia;
    } cases[] = {{"TAVEX_PHOTO", 1, 0},
                 {"TAVEX_MM01", 0, 1},
                 {"GLIMMORA_CD", 1, 0},
                 {"OTHER", 0, 0}};  // DOS labels hold 11 characters
    for (const Case& c : cases) {
        // Each label needs a machine of its own, and the disc folder has to exist before Finder(),
        // as the constructor reads the label while probing.
        Machine(CdromMachine(c.label));
        std::filesystem::create_directories(machine_->prefix() / "disc");
        auto finder = Finder();
        EXPECT_EQ(theSettings->photoDiscInDrive, c.photo) << c.label;
        EXPECT_EQ(theSettings->multimediaDiscInDrive, c.multimedia) << c.label;
        EXPECT_EQ(theSettings->GetCdDriveLetter(), 'D') << c.label;
        EXPECT_STREQ(finder->catalogSection.Text(), c.label);
        // The order matters: the finder goes first, then the settings, and only the next round's
        // Machine() replaces the machine.
        finder.reset();
        // The settings' texts live on this machine's heap: let them go before the next one.
        delete theSettings;
        theSettings = nullptr;
    }
}

TEST_F(PictureFinderTest, CdromDriveSettingSwitchesTheDrivesOff) {
    Machine(CdromMachine("TAVEX_PHOTO"));
    // The disc is in D and the setting names E, yet D is not tried either.
    Options("CdromDrive=E\n");
    auto finder = Finder();
    EXPECT_EQ(cdDrivesLeft, 0);
    // A text that was not set and an empty text both pass as "no drive letters".
    EXPECT_FALSE(finder->cdDriveLetters.HasText() && finder->cdDriveLetters.Text()[0]);
    EXPECT_STREQ(finder->rootPath.Text(), "C:\\");  // went straight to the default disk
}

TEST_F(PictureFinderTest, EmptyCdromDriveIsSkipped) {
    Machine(
        "[machine]\nwindows = C:\\WINDOWS\n[drive C]\npath = drive_c\n"
        "[cdrom]\npresent = yes\nversion = 2.21\n"
        "[drive D]\npath = nodisc\nkind = cdrom\n[drive E]\npath = nodisc\nkind = cdrom\n");
    auto finder = Finder();
    EXPECT_EQ(cdDrivesLeft, 2);
    // The constructor's own probe has already failed on an empty drive. It takes one more failing
    // probe to get past the second drive, and the one after that reaches the default disk.
    EXPECT_EQ(finder->state, FinderNoSuitableCd);
    finder->ProbeNextSource();
    EXPECT_EQ(finder->state, FinderNoSuitableCd);
    finder->ProbeNextSource();
    EXPECT_STREQ(finder->rootPath.Text(), "C:\\");
}

TEST_F(PictureFinderTest, InOrderDrawStartsWithTheNewestDirectory) {
    for (const char* f : {"A/1.BMP", "A/2.BMP", "A/3.BMP", "B/1.BMP", "B/2.BMP"}) File(f);
    Options("Random=FALSE\n");
    auto finder = Finder();
    // Setting the state and filling the list by hand bypasses probing and walking, so the draw
    // works on exactly these counts.
    finder->state = FinderReady;
    finder->directories.AddDirectory("C:\\A", 3);
    finder->directories.AddDirectory("C:\\B", 2);
    std::vector<std::string> drawn;
    // Seven draws over five pictures show the wrap-around: the sixth and seventh are the first two
    // again. B comes before A because new folders go to the head of the list.
    for (int i = 0; i < 7; ++i) {
        OwnedString name;
        ASSERT_TRUE(finder->NextPicture(name));
        drawn.push_back(name.Text());
    }
    EXPECT_EQ(drawn, (std::vector<std::string>{"C:\\B\\1.BMP", "C:\\B\\2.BMP", "C:\\A\\1.BMP",
                                               "C:\\A\\2.BMP", "C:\\A\\3.BMP", "C:\\B\\1.BMP",
                                               "C:\\B\\2.BMP"}));
}

TEST_F(PictureFinderTest, RandomDrawNeverRepeatsTheLastTwo) {
    // Three is the smallest number with which this can be kept: with the last two barred, one
    // picture remains to be drawn.
    for (const char* f : {"A/1.BMP", "A/2.BMP", "A/3.BMP"}) File(f);
    Options("Random=TRUE\n");
    auto finder = Finder();
    finder->state = FinderReady;
    finder->directories.AddDirectory("C:\\A", 3);
    srand(1);
    std::vector<std::string> drawn;
    for (int i = 0; i < 60; ++i) {
        OwnedString name;
        ASSERT_TRUE(finder->NextPicture(name));
        drawn.push_back(name.Text());
    }
    // Starting at 2 gives each checked draw two predecessors.
    for (size_t i = 2; i < drawn.size(); ++i) {
        EXPECT_NE(drawn[i], drawn[i - 1]);
        EXPECT_NE(drawn[i], drawn[i - 2]);
    }
}

// One draw of the generator has 32,768 values: over 100,000 pictures it reached only every
// third or so, and the others were never shown. Every number can be drawn now.
TEST_F(PictureFinderTest, RandomDrawOverALargeLibraryReachesPicturesBetweenTheOldSteps) {
    Options("Random=TRUE\n");
    auto finder = Finder();
    finder->state = FinderReady;
    for (int i = 0; i < 5000; ++i) {
        char path[16];
        // The longest path, "C:\\D4999", takes 9 bytes with its NUL. 5,000 folders of 20 pictures
        // make the total of 100,000 below.
        wsprintf(path, "C:\\D%d", i);
        finder->directories.AddDirectory(path, 20);
    }
    const int32_t total = 100000;
    std::vector<bool> reachableBefore(total, false);
    // Marks the numbers a single generator value can be scaled to, about one in three. The 64-bit
    // r is needed because 100,000 * 32,767 is more than 32 bits hold.
    for (int64_t r = 0; r < 32768; ++r) reachableBefore[total * r / 32768] = true;
    srand(7);
    int beyondTheOldSteps = 0;
    int32_t largest = 0;
    for (int i = 0; i < 3000; ++i) {
        OwnedString name;
        finder->NextPicture(name);  // the folders are not there: only the pick counts
        ASSERT_GE(lastPick, 0);
        ASSERT_LT(lastPick, total);
        if (!reachableBefore[lastPick]) ++beyondTheOldSteps;
        largest = std::max(largest, lastPick);
    }
    // About two thirds of the numbers lie between the old steps, so some 2,000 of 3,000 draws
    // should land there. The bound of 1,000 leaves ample room for chance, and the seed makes the
    // run repeatable.
    EXPECT_GT(beyondTheOldSteps, 1000);
    EXPECT_GT(largest, 90000);
}

TEST_F(PictureFinderTest, VanishedPictureGivesNoFile) {
    File("A/1.BMP");
    Options("Random=FALSE\n");
    auto finder = Finder();
    finder->state = FinderReady;
    finder->directories.AddDirectory("C:\\A", 2);  // the catalog counted one more
    OwnedString name("kept");
    ASSERT_TRUE(finder->NextPicture(name));
    // The second draw asks for number 1 in a folder that holds only number 0. It reports failure
    // and leaves the name from the first draw in place, so a caller has to check the result and
    // not the text.
    EXPECT_FALSE(finder->NextPicture(name));
    EXPECT_STREQ(name.Text(), "C:\\A\\1.BMP");
}

}  // namespace

// A show on two monitors is two processes that share a seed: with Monitors=Different they
// never show one picture at once (the shuffle gives the two of them each picture once), with
// Same they show the same one at every step, in every order.
TEST_F(PictureFinderTest, ShowsOnTwoMonitorsShareOutOneOrderOrFollowIt) {
    for (int i = 1; i <= 10; ++i) File("A/" + std::to_string(i) + ".BMP");
    struct Case {
        const char* options;
        bool same;
    } cases[] = {
        {"Random=TRUE\nOrder=Shuffle\nMonitors=Different\n", false},
        {"Random=TRUE\nOrder=Random\nMonitors=Different\n", false},
        {"Random=FALSE\nMonitors=Different\n", false},
        {"Random=TRUE\nOrder=Shuffle\nMonitors=Same\n", true},
        {"Random=TRUE\nOrder=Random\nMonitors=Same\n", true},
    };
    for (const Case& c : cases) {
        Options(c.options);
        std::vector<std::string> shown[2];
        for (int16_t monitor = 0; monitor < 2; ++monitor) {
            frontEndMonitor = monitor;
            frontEndMonitorCount = 2;
            frontEndMonitorSeed = 20270103;
            srand(monitor + 7u);  // each process's own generator differs
            auto finder = Finder();
            finder->state = FinderReady;
            finder->directories.AddDirectory("C:\\A", 10);
            for (int i = 0; i < 15; ++i) {
                OwnedString name;
                ASSERT_TRUE(finder->NextPicture(name)) << c.options;
                shown[monitor].push_back(name.Text());
            }
        }
        frontEndMonitor = 0;
        frontEndMonitorCount = 1;
        if (c.same) {
            EXPECT_EQ(shown[0], shown[1]) << c.options;
            continue;
        }
        for (size_t i = 0; i < shown[0].size(); ++i)
            EXPECT_NE(shown[0][i], shown[1][i]) << c.options << " step " << i;
        // The first five steps of each cover the ten pictures once (a shuffle or the order).
        if (std::string(c.options).find("Order=Random") != std::string::npos) continue;
        std::set<std::string> firstRounds(shown[0].begin(), shown[0].begin() + 5);
        firstRounds.insert(shown[1].begin(), shown[1].begin() + 5);
        EXPECT_EQ(firstRounds.size(), 10u) << c.options;
    }
}
