// The built saver on the headless desktop showing pictures written by Pillow: snapshots
// are compared with Pillow's own reading of the files, and control.ini is read afterwards.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "password/password_encoding.h"
#include "saver_fixture.h"
#include "saver_test_support.h"

using saver_test::LinesWith;
using saver_test::MachineIni;
using saver_test::ProgramRun;
using saver_test::RunLumisca;
using saver_test::SectionEntries;
using saver_test::WindowsFileText;
using saver_test::WriteWindowsFile;
using winhost::testing::TestMachine;

namespace {

// Returns the tool's result, where 0 means that the picture was made or that the check (compare,
// black, kept) holds. Callers therefore test for 0 as success, and for anything else where a match
// is not wanted.
int Pictures(const std::string& arguments) {
    return saver_test::PicturesTool(arguments);
}
using saver_test::YellowPixels;

// Each test calls Use first, because the other helpers need the machine and its folders, then
// makes its pictures, writes the options and runs the saver with a timed script. Snapshots and
// CONTROL.INI are looked at only after the run has ended.
class SlideshowRunTest : public ::testing::Test {
  protected:
    void Use(const std::string& ini) {
        machine.reset();  // one machine at a time: the old one's end must not follow the new one
        machine = std::make_unique<TestMachine>(ini);
        std::filesystem::create_directories(machine->driveC() / "PICS");
        snapshots = machine->prefix() / "snapshots";
        std::filesystem::create_directories(snapshots);
    }
    std::string Picture(const std::string& name, int width, int height, int colours,
                        bool rgb = false) {
        std::filesystem::path file = machine->driveC() / "PICS" / name;
        EXPECT_EQ(
            Pictures("make " + file.string() + " " + std::to_string(width) + " " +
                     std::to_string(height) + " " + std::to_string(colours) + (rgb ? " rgb" : "")),
            0);
        return file.string();
    }
    void Options(const std::string& lines) {
        // The given lines follow the saver's own section, so they may also open another section
        // after it. CdromDrive is set here for ordinary runs; the test of the CD notice writes its
        // own file without it. Random is off so that pictures come in a fixed order.
        WriteWindowsFile(
            "CONTROL.INI",
            std::string("[Screen Saver.Tavex Lumisca]\nCdromDrive=E\nRandom=FALSE\n") + lines);
    }
    std::filesystem::path Snapshot(const std::string& name) { return snapshots / (name + ".png"); }
    std::map<std::string, std::string> Section() {
        auto entries = SectionEntries(WindowsFileText("CONTROL.INI"), saver_test::kSaverSection);
        return {entries.begin(), entries.end()};
    }

    std::unique_ptr<TestMachine> machine;
    std::filesystem::path snapshots;
};

// Both ends are included: from 100 to 300 by 100 with prefix t gives t100, t200 and t300, the
// names by which the tests find the files again. The step must be above zero or the loop does not
// end.
std::string SnapshotsEvery(int from, int to, int step, const std::string& prefix) {
    std::string script;
    for (int t = from; t <= to; t += step)
        script += "at " + std::to_string(t) + " snapshot " + prefix + std::to_string(t) + "\n";
    return script;
}

TEST_F(SlideshowRunTest, OnAPaletteScreenThePictureFadesInToItsOwnPixelsAndLeavesBlack) {
    Use(MachineIni(640, 480, true));
    std::string a = Picture("A.BMP", 320, 240, 100);
    Options("SlideTime=2\n");
    // Sixty snapshots over six seconds leave room for a 2-second picture to show, go and come
    // back, and the key press then ends the saver.
    ProgramRun run = RunLumisca(
        *machine, {"/s"}, SnapshotsEvery(100, 6000, 100, "t") + "at 6100 key SPACE\n", snapshots);
    ASSERT_EQ(run.status, 0) << run.errors;
    // The picture is on screen, then a black screen, then it comes again.
    int shownAt = -1, blackAt = -1, againAt = -1;
    for (int t = 100; t <= 6000; t += 100) {
        std::filesystem::path png = Snapshot("t" + std::to_string(t));
        ASSERT_TRUE(std::filesystem::exists(png)) << png;
        bool shows = Pictures("compare " + png.string() + " " + a) == 0;
        bool isBlack = Pictures("black " + png.string()) == 0;
        // Finds the first snapshot of each phase in order. The else branches let one snapshot
        // settle one phase only, and black counts only once the picture has been seen, so the dark
        // screen before the first picture is passed over. Snapshots in the middle of a fade match
        // neither check.
        if (shownAt < 0 && shows)
            shownAt = t;
        else if (shownAt >= 0 && blackAt < 0 && isBlack)
            blackAt = t;
        else if (blackAt >= 0 && againAt < 0 && shows)
            againAt = t;
    }
    EXPECT_GT(shownAt, 0);
    // Times are multiples of 100, so more than 1900 means at least 2000 ms, the whole slide time.
    EXPECT_GT(blackAt, shownAt + 1900);
    EXPECT_GT(againAt, blackAt);
    auto section = Section();
    // A was retired twice and is on screen a third time.
    EXPECT_EQ(section["2ndLastShownFile"], "C:\\PICS\\A.BMP");
    // The same name in both entries shows that it was retired twice; LastShownFile comes from the
    // picture still up when the saver closed.
    EXPECT_EQ(section["3rdLastShownFile"], "C:\\PICS\\A.BMP");
    EXPECT_EQ(section["LastShownFile"], "C:\\PICS\\A.BMP");
}

TEST_F(SlideshowRunTest, OnATrueColourScreenThePictureIsDrawnAsItIs) {
    Use(MachineIni(640, 480, false));
    std::string a = Picture("A.BMP", 500, 300, 60);
    // Ten seconds keep the picture up well beyond the snapshot at 2000 ms. The tests below that
    // take a single snapshot rely on the same margin.
    Options("SlideTime=10\n");
    ProgramRun run =
        RunLumisca(*machine, {"/s"}, "at 2000 snapshot shown\nat 2100 key SPACE\n", snapshots);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(Pictures("compare " + Snapshot("shown").string() + " " + a), 0);
}

TEST_F(SlideshowRunTest, ATrueColourPictureShowsInItsOwnColoursOnAPaletteScreen) {
    Use(MachineIni(640, 480, true));
    // 150 colours fit in the screen's palette, so an exact comparison is fair even though the
    // picture has no palette of its own.
    std::string a = Picture("RGB.BMP", 300, 200, 150, "rgb");
    Options("SlideTime=10\n");
    ProgramRun run =
        RunLumisca(*machine, {"/s"}, "at 2000 snapshot shown\nat 2100 key SPACE\n", snapshots);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(Pictures("compare " + Snapshot("shown").string() + " " + a), 0);
}

TEST_F(SlideshowRunTest, WipedPicturesEndAsThemselves) {
    Use(MachineIni(640, 480, true));
    std::string a = Picture("A.BMP", 640, 470, 40);
    Options("SlideTime=1\nTransitions=TRUE\n");
    ProgramRun run = RunLumisca(
        *machine, {"/s"}, SnapshotsEvery(100, 5000, 100, "w") + "at 5100 key SPACE\n", snapshots);
    ASSERT_EQ(run.status, 0) << run.errors;
    // Counts the snapshots equal to the finished picture; one taken part way through a wipe, or on
    // a black screen, does not match and adds nothing.
    int whole = 0;
    for (int t = 100; t <= 5000; t += 100)
        whole += Pictures("compare " + Snapshot("w" + std::to_string(t)).string() + " " + a) == 0;
    EXPECT_GE(whole, 2);  // both the vertical and the horizontal wipe end in the picture
}

// A refused close returns to the saver: the picture stays on screen, and only where the
// prompt (and the box telling of a wrong password) stood is the window's background again.
TEST_F(SlideshowRunTest, ARefusedCloseLeavesThePictureOutsideThePrompt) {
    struct Case {
        bool palette;
        bool wrongPassword;  // else Cancel
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.palette ? "palette" : "true colour") +
                     (c.wrongPassword ? ", wrong password" : ", Cancel"));
        Use(MachineIni(640, 480, c.palette));
        std::string a = Picture("A.BMP", 640, 480, 40);
        std::string stored = "Secret";
        // Encodes in place, so the text has to be a writable copy and not a literal.
        EncodePassword(stored.data());
        // The password belongs to the [ScreenSaver] section, which is opened here after the
        // saver's own lines. Thirty seconds of slide time keep one picture up for the whole
        // script, so a difference between the snapshots cannot come from a change of picture.
        Options("SlideTime=30\nPWProtected=1\n[ScreenSaver]\nPassword=" + stored + "\n");
        std::string script =
            "at 2000 snapshot before\n"
            "when dialog 2001\nend\n"
            "at 2500 key SPACE\n"
            "at 3000 snapshot prompt\n";
        // A wrong password takes two steps to get out of: RETURN sends it, and a second RETURN
        // closes the box that tells of it. The box gets its own snapshot while it is open. Cancel
        // needs only ESCAPE.
        if (c.wrongPassword)
            script +=
                "at 3100 type \"wrong\"\nat 3200 key RETURN\n"
                "when dialog 2002\nend\n"
                "at 3500 snapshot told\nat 3600 key RETURN\n";
        else
            script += "at 3200 key ESCAPE\n";
        // Ends with quit and not a key, since a key would bring up the password prompt again.
        script += "at 5000 snapshot after\nat 5100 quit\n";
        ProgramRun run = RunLumisca(*machine, {"/s"}, script, snapshots);
        ASSERT_EQ(run.status, 0) << run.errors;
        // Without this check the run could pass with no prompt ever opened, as the picture would
        // then be unchanged for that reason alone.
        ASSERT_EQ(LinesWith(run.transcript, "dialog open 2001").size(), 1u) << run.transcript;
        ASSERT_EQ(Pictures("compare " + Snapshot("before").string() + " " + a), 0);
        // These snapshots show the tool where the boxes stood, the one area in which before and
        // after may differ.
        std::string dialogs = Snapshot("prompt").string();
        if (c.wrongPassword) dialogs += " " + Snapshot("told").string();
        EXPECT_EQ(Pictures("kept " + Snapshot("before").string() + " " +
                           Snapshot("after").string() + " " + dialogs),
                  0);
        // Far from the prompt the picture's own colours remain.
        EXPECT_NE(Pictures("black " + Snapshot("after").string()), 0);
    }
}

TEST_F(SlideshowRunTest, TheCdNoticeIsYellowAndLeavesAfterFiveSecondsWithoutPictures) {
    Use(MachineIni(640, 480, true));
    // No CD-ROM extensions: notice 400, then the default disk, whose only picture is too
    // narrow to be shown.
    Picture("NARROW.BMP", 200, 100, 20);
    // The minimum width of 400 turns away the 200-pixel picture, so no picture is shown and the
    // notice is free to leave.
    WriteWindowsFile("CONTROL.INI", "[Screen Saver.Tavex Lumisca]\nSmallestBitmap=400\n");
    // The first snapshot falls within the notice's five seconds and the second, at 7 seconds,
    // after them.
    ProgramRun run = RunLumisca(
        *machine, {"/s"}, "at 1000 snapshot notice\nat 7000 snapshot after\nat 7100 key SPACE\n",
        snapshots);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_GT(YellowPixels(Snapshot("notice")), 500);
    EXPECT_EQ(Pictures("black " + Snapshot("after").string()), 0);
}

TEST_F(SlideshowRunTest, EveryKindOfBitmapIsDrawnAsPillowReadsIt) {
    struct Case {
        const char* file;  // a sample, or a picture made here
        const char* what;
    } cases[] = {
        {"aurora.bmp", "8 bits, RLE8"},
        {"harbour.bmp", "8 bits, RLE8, larger than the screen"},
        {"meadow.bmp", "8 bits, RLE8, portrait and taller than the screen"},
        {"tiles.bmp", "4 bits"},
        {"sunset.bmp", "24 bits"},
        {"mono", "1 bit"},
    };
    for (bool palette : {true, false}) {
        // Six kinds on two screens, less the one pair left out below, make eleven runs, each on a
        // fresh machine so that its picture is the only one in the folder.
        for (const Case& c : cases) {
            // A 24-bit picture of more than 254 colours cannot be exact on a palette screen.
            if (palette && std::string(c.file) == "sunset.bmp") continue;
            SCOPED_TRACE(std::string(c.what) + (palette ? ", palette screen" : ", true colour"));
            Use(MachineIni(640, 480, palette));
            std::string file;
            if (std::string(c.file) == "mono") {
                file = Picture("MONO.BMP", 333, 222, 2, "mono");
            } else {
                // Use has already made the PICS folder, and every sample gets the same name there,
                // so the trace above is what tells the cases apart.
                std::filesystem::path to = machine->driveC() / "PICS" / "SAMPLE.BMP";
                std::filesystem::copy_file(
                    std::string(WINHOST_SOURCE_DIR) + "/samples/pictures/" + c.file, to);
                file = to.string();
            }
            Options("SlideTime=10\n");
            ProgramRun run = RunLumisca(*machine, {"/s"},
                                        "at 2000 snapshot shown\nat 2100 key SPACE\n", snapshots);
            ASSERT_EQ(run.status, 0) << run.errors;
            EXPECT_EQ(Pictures("compare " + Snapshot("shown").string() + " " + file), 0);
            machine.reset();
        }
    }
}

}  // namespace
