// The saver's search of the CD-ROM drives as the built program makes it: which notice it
// shows and when, that it shows it once, that the default disk comes next, and a disc label
// read off an ISO 9660 image in a CD-ROM drive.
#include <cstdlib>
#include <string>

#include "saver_run.h"

namespace {

using saver_run::Entries;
using saver_run::MachineWith;
using saver_run::SnapshotsEvery;

class CdromRunTest : public saver_run::SaverRunTest {};

// Snapshots every 100 ms; the ticks come every 300 ms from 300 on.
constexpr int kStep = 100;
constexpr int kLast = 8000;

TEST_F(CdromRunTest, EachNoticeComesOnceWhenItsSourceFailsAndThenTheDefaultDiskIsUsed) {
    struct Case {
        const char* name;
        std::string machineIni;
        std::string options;
        int noticeFrom;  // first snapshot with the notice (0: no notice at all)
        bool oneLine;    // 402 is one line; 400 and 401 wrap onto several
    } cases[] = {
        // No CD-ROM extensions: notice 400 at the first tick.
        {"no extensions", MachineWith(), "", 400, false},
        // CdromDrive names a letter: no drive is probed, no notice, the disc is not read.
        {"drives switched off",
         MachineWith("[cdrom]\npresent = yes\n\n[drive D]\npath = disc\nkind = cdrom\n"
                     "label = HOLIDAY\n"),
         "CdromDrive=E\n", 0, false},
        // Two drives without a disc: notice 401 at the second drive's failure, the second tick.
        {"two empty drives",
         MachineWith("[cdrom]\npresent = yes\ndrives = D E\n\n[drive D]\npath = no_disc_d\n"
                     "kind = cdrom\n\n[drive E]\npath = no_disc_e\nkind = cdrom\n"),
         "", 700, false},
        // A disc without pictures: walked at the first tick, found empty at the second,
        // notice 402 at the third.
        {"disc without pictures",
         MachineWith("[cdrom]\npresent = yes\n\n[drive D]\npath = disc\nkind = cdrom\n"
                     "label = NOPICS\n"),
         "", 1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Use(c.machineIni);
        std::filesystem::create_directories(machine->prefix() / "disc");
        if (c.machineIni.find("HOLIDAY") != std::string::npos) Picture("disc/CD.BMP", 300, 200, 3);
        Picture("drive_c/PICS/P1.BMP", 200, 150);
        Options(c.options);
        auto run = Run(SnapshotsEvery(kStep, kLast, kStep, "t") + "at 8100 key SPACE\n");
        ASSERT_EQ(run.status, 0) << run.errors;

        auto names = ShotNames(kStep, kLast, kStep, "t");
        auto stats = Stats(names);
        int first = 0, episodes = 0;
        bool before = false;
        for (size_t i = 0; i < stats.size(); ++i) {
            bool notice = stats[i].yellow > 300;
            if (notice && !before) {
                ++episodes;
                if (first == 0) first = (static_cast<int>(i) + 1) * kStep;
                // The notice's font is 36 units high: one line of text is less than 40 rows.
                int rows = stats[i].yellowBottom - stats[i].yellowTop + 1;
                EXPECT_EQ(rows < 40, c.oneLine) << rows << " rows of text at " << names[i];
            }
            before = notice;
        }
        EXPECT_EQ(first, c.noticeFrom);
        EXPECT_EQ(episodes, c.noticeFrom ? 1 : 0);

        // Then the default disk: catalogued, and its picture on screen at the end.
        EXPECT_EQ(Catalog("C:\\"), (Entries{{"Scanned", "complete"}, {"\\PICS", "1"}}));
        EXPECT_EQ(Catalog("HOLIDAY"), Entries{});
        auto shown = Match({machine->prefix() / "drive_c/PICS/P1.BMP"}, {names.back()});
        EXPECT_EQ(shown[0].index, 0);
    }
}

// A CD-ROM drive holding an ISO 9660 image: its label (ten characters, which DOS keeps as
// HOLIDAY_.97) names the catalog, the disc is walked like any disk, and its pictures show.
TEST_F(CdromRunTest, TheLabelOfAnIsoImageNamesTheDiscsCatalog) {
    Use(
        MachineWith("[cdrom]\npresent = yes\n\n[drive D]\nimage = discs/holiday.iso\n"
                    "kind = cdrom\n"));
    Picture("disc/ROOT.BMP", 300, 200, 6);
    Picture("disc/PICS/TRIP/TRIP1.BMP", 200, 150, 4);
    std::filesystem::create_directories(machine->prefix() / "discs");
    std::string make = "/usr/bin/genisoimage -quiet -V HOLIDAY_97 -o " +
                       (machine->prefix() / "discs/holiday.iso").string() + " " +
                       (machine->prefix() / "disc").string();
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    Options("Random=FALSE\nSlideTime=2\n");

    auto run = Run(SnapshotsEvery(200, 6000, 200, "t") + "at 6100 key SPACE\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(Catalog("HOLIDAY_97"),
              (Entries{{"Scanned", "complete"}, {"\\", "1"}, {"\\PICS\\TRIP", "1"}}));
    EXPECT_EQ(Option("3rdLastShownFile"), "D:\\PICS\\TRIP\\TRIP1.BMP");
    EXPECT_EQ(Option("2ndLastShownFile"), "D:\\ROOT.BMP");
    // Both pictures came on screen, the newest folder's first (the folder the image was
    // made from stays only to compare with).
    int trip = 0, root = 0;
    for (const auto& shown : Match(
             {machine->prefix() / "disc/PICS/TRIP/TRIP1.BMP", machine->prefix() / "disc/ROOT.BMP"},
             ShotNames(200, 6000, 200, "t"))) {
        if (shown.index == 0 && trip == root) ++trip;
        if (shown.index == 1 && trip > root) ++root;
    }
    EXPECT_GE(trip, 1);
    EXPECT_GE(root, 1);
    EXPECT_EQ(Catalog("C:\\"), Entries{});  // the default disk was never needed
}

}  // namespace
