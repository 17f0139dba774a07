// Captions as a person sees them in a front-end run: the template's fields filled from the
// photo's own words (its title, the date it was taken, else the file's day), fields without a
// value gone with their separator; an outline that shows the caption on a white picture as on
// a black one; and the same height in millimetres on a 1080p and a 4K screen of one size.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "saver_run.h"

namespace {

namespace fs = std::filesystem;
using saver_run::Box;

class CaptionRunTest : public saver_run::SaverRunTest {
  protected:
    void OnScreen(int width, int height, int dpi) {
        std::string screen = "[screen]\nwidth = " + std::to_string(width) +
                             "\nheight = " + std::to_string(height) + "\nbits = 24\n";
        if (dpi > 0) screen += "dpi = " + std::to_string(dpi) + "\n";
        Use(saver_run::MachineWith(screen));
        folder = machine->prefix() / "drive_c/FOTOS";
        fs::create_directories(folder);
    }

    void Flat(const std::string& name, int width, int height, uint8_t level) {
        saver_test::BmpPicture flat;
        flat.width = width;
        flat.height = height;
        flat.bitCount = 24;
        flat.pixels.assign(size_t(width) * height * 3, level);
        machine->WriteFile("drive_c/FOTOS/" + name, saver_test::BmpFile(flat));
    }

    // A black JPEG with an EXIF description (its title) and date taken, by Pillow.
    void Photo(const std::string& name, const std::string& title, const std::string& taken) {
        std::string script =
            "import sys; from PIL import Image; e = Image.Exif(); t, d = sys.argv[2], sys.argv[3]\n"
            "if t: e[270] = t\n"
            "if d: e[0x8769] = {36867: d}\n"
            "Image.new('RGB', (200, 150)).save(sys.argv[1], quality=95, exif=e.tobytes())\n";
        std::string command = "/usr/bin/python3 -c \"" + script + "\" '" +
                              (folder / name).string() + "' '" + title + "' '" + taken + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // One snapshot of the first picture with the caption template; its path.
    fs::path Shown(const std::string& captionTemplate, const std::string& name,
                   const std::string& more = "", const std::vector<std::string>& switches = {}) {
        // The first of a key's lines stands: `more` before the test's own values.
        Options(more +
                "SlideTime=600\nTransitions=FALSE\nFitToScreen=FALSE\nFill=Off\nCdromDrive=E\n"
                "Random=FALSE\nShowFileName=TRUE\nFallbackPath=C:\\FOTOS\nCaption=" +
                captionTemplate + "\n");
        std::vector<std::string> args = {"--pictures", folder.string()};
        args.insert(args.end(), switches.begin(), switches.end());
        auto run = Run("at 3000 snapshot s\nat 3100 key SPACE\n", args);
        EXPECT_EQ(run.status, 0) << run.errors;
        fs::path kept = machine->prefix() / ("shot-" + name + ".png");
        fs::copy_file(Shot("s"), kept, fs::copy_options::overwrite_existing);
        return kept;
    }

    bool Same(const fs::path& a, const fs::path& b) {
        return saver_test::PicturesTool("same " + a.string() + " " + b.string()) == 0;
    }

    fs::path folder;
};

// The caption's text is checked by the pixels it leaves: a template that says the same
// words as another draws the same snapshot.
TEST_F(CaptionRunTest, TheTemplateSaysThePhotosOwnWords) {
    OnScreen(640, 480, 0);
    Photo("Lagoon.jpg", "Lagoon.jpg", "2025:01:02 10:00:00");
    fs::path byPath = Shown("{path}", "path");
    EXPECT_NE(saver_test::PicturesTool("black " + byPath.string()), 0) << "no caption";
    fs::path none = Shown("{path}", "none", "ShowFileName=FALSE\n");
    EXPECT_FALSE(Same(byPath, none));
    // Its title is its name; it has no camera, whose field goes with its separator.
    EXPECT_TRUE(Same(Shown("{title}", "title"), byPath));
    EXPECT_TRUE(Same(Shown("{camera} \xC2\xB7 {title}", "camera-title"), byPath));
    // The command line's template stands over control.ini's, for its run.
    EXPECT_TRUE(Same(Shown("{camera}", "switch", "", {"--caption", "{title}"}), byPath));
    EXPECT_EQ(Option("Caption"), "{camera}");
    // Nothing the template asks for: no caption.
    EXPECT_TRUE(Same(Shown("{camera}", "camera"), none));

    // The date it was taken over the file's day; the file's day without one.
    fs::remove(folder / "Lagoon.jpg");
    Photo("Taken.jpg", "2025-01-02", "2025:01:02 10:00:00");
    std::tm day{};
    day.tm_year = 2026 - 1900, day.tm_mon = 6, day.tm_mday = 14, day.tm_hour = 12;
    auto july = fs::file_time_type::clock::now() +
                (std::chrono::system_clock::from_time_t(std::mktime(&day)) -
                 std::chrono::system_clock::now());
    fs::last_write_time(folder / "Taken.jpg", july);
    EXPECT_TRUE(Same(Shown("{date}", "taken"), Shown("{title}", "taken-title")));
    fs::remove(folder / "Taken.jpg");
    Photo("Undated.jpg", "2026-07-14", "");
    fs::last_write_time(folder / "Undated.jpg", july);
    EXPECT_TRUE(Same(Shown("{date}", "file-day"), Shown("{title}", "file-day-title")));
}

// White letters with a dark outline: on a white picture the outline is all that differs from
// the picture, on a black one the letters; either way the caption is there, in the corner.
TEST_F(CaptionRunTest, TheCaptionReadsOnWhiteAndOnBlack) {
    OnScreen(320, 240, 0);
    for (uint8_t level : {uint8_t(255), uint8_t(0)}) {
        SCOPED_TRACE(level ? "white" : "black");
        fs::remove_all(folder);
        fs::create_directories(folder);
        Flat("Strand.bmp", 320, 240, level);
        Shown("{name}", "flat");
        Box box = Unlike(level ? 0xFFFFFF : 0x000000, {"s"})[0];
        ASSERT_NE(box.left, -1) << "no caption to be seen";
        EXPECT_LT(box.top, 10);
        EXPECT_LT(box.bottom, 40) << "more than the caption differs from the picture";
        EXPECT_GT(box.right - box.left, 40);
        EXPECT_LT(box.right, 200);
    }
}

// 1920 x 1080 at 96 dots an inch and 3840 x 2160 at 192 are one screen's size: the caption is
// twice as tall in pixels on the second. Without the dots per inch it is a share of the
// screen's height.
TEST_F(CaptionRunTest, TheCaptionIsTheSameHeightOnScreensOfOneSize) {
    struct Case {
        int width, height, dpi;
    } cases[] = {{1920, 1080, 96}, {3840, 2160, 192}, {1920, 1080, 0}};
    std::vector<int> heights;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        OnScreen(c.width, c.height, c.dpi);
        Flat("Dunkel.bmp", 200, 150, 0);
        Shown("{name}", "size");
        Box box = Unlike(0x000000, {"s"})[0];
        ASSERT_NE(box.left, -1) << "no caption";
        EXPECT_LT(box.bottom, (c.height - 150) / 2 + 1) << "not above the picture";
        heights.push_back(box.bottom - box.top);
    }
    // Six millimetres a line: about 23 pixels at 96 dots an inch, the letters a little less.
    EXPECT_GT(heights[0], 12);
    EXPECT_LT(heights[0], 24);
    EXPECT_NEAR(double(heights[1]) / heights[0], 2.0, 0.2);
    // A fortieth of 1080 rows a line.
    EXPECT_GT(heights[2], 14);
    EXPECT_LT(heights[2], 28);
}

}  // namespace
