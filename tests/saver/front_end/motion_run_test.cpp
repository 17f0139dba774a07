// Pan and zoom and pairs of portraits as a person sees them, in snapshots of the built saver.
// The pictures' colours say where in the picture a screen pixel comes from (red grows to the
// right, green downwards, blue is even), so a snapshot tells which part of the picture is in
// view: a moving picture shows another part from frame to frame, always one way and always
// inside the picture; a portrait starts on its top; with Motion off the picture stands still.
// Pairs: two portraits share the screen, a landscape shows alone.
#include <cstdlib>
#include <string>
#include <vector>

#include "saver_run.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr int kStep = 500;  // between snapshots, ms
constexpr int kShots = 30;

int Red(uint32_t v) {
    return int(v >> 16);
}
int Green(uint32_t v) {
    return int(v >> 8 & 0xFF);
}
int Blue(uint32_t v) {
    return int(v & 0xFF);
}

saver_test::BmpPicture Gradient(int width, int height) {
    saver_test::BmpPicture picture;
    picture.width = width;
    picture.height = height;
    picture.bitCount = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels.insert(
                picture.pixels.end(),
                {uint8_t(x * 255 / (width - 1)), uint8_t(y * 255 / (height - 1)), uint8_t(128)});
    return picture;
}

saver_test::BmpPicture Flat(int width, int height, uint32_t colour) {
    saver_test::BmpPicture picture;
    picture.width = width;
    picture.height = height;
    picture.bitCount = 24;
    for (int p = 0; p < width * height; ++p)
        picture.pixels.insert(picture.pixels.end(),
                              {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)});
    return picture;
}

// What one frame shows of the picture at a few points of the screen.
struct Frame {
    uint32_t centre, topLeft, topRight, bottomLeft, bottomRight;
    bool operator==(const Frame&) const = default;
};

class MotionRunTest : public saver_run::SaverRunTest {
  protected:
    void SetUp() override {
        Use(saver_run::MachineWith("[screen]\nwidth = 320\nheight = 240\nbits = 24\n"));
    }

    // The frames of the first picture's time on the screen, a snapshot every half second
    // from its first one. `place` is the picture's place: x from left to right.
    std::vector<Frame> Frames(const std::string& options, const std::vector<std::string>& switches,
                              int left = 0, int right = kWidth, bool wiped = false) {
        // The tick's pace (not the kept slide time), so that a black tick between two showings
        // of the one picture tells where the first one's time ends.
        Options(std::string("SlideTime=10\nTransitions=") + (wiped ? "TRUE" : "FALSE") +
                "\nShowFileName=FALSE\nCdromDrive=E\nFill=Off\nKeepSlideTime=FALSE\n" + options);
        std::vector<std::string> args = {"--pictures",
                                         (machine->prefix() / "drive_c/FOTOS").string()};
        args.insert(args.end(), switches.begin(), switches.end());
        auto run = Run(saver_run::SnapshotsEvery(kStep, kStep * kShots, kStep, "f") + "at " +
                           std::to_string(kStep * kShots + 100) + " key SPACE\n",
                       args);
        EXPECT_EQ(run.status, 0) << run.errors;
        std::vector<Frame> frames;
        for (const std::string& shot : ShotNames(kStep, kStep * kShots, kStep, "f")) {
            Frame f{Pixel((left + right) / 2, kHeight / 2, shot), Pixel(left + 1, 1, shot),
                    Pixel(right - 2, 1, shot), Pixel(left + 1, kHeight - 2, shot),
                    Pixel(right - 2, kHeight - 2, shot)};
            if (f.centre == 0 && !frames.empty()) break;  // the picture has left
            if (f.centre != 0) frames.push_back(f);
        }
        return frames;
    }
};

TEST_F(MotionRunTest, AMovingPictureShowsAnotherPartEachFrameOneWayAndInsideThePicture) {
    machine->WriteFile("drive_c/FOTOS/WIDE.BMP", saver_test::BmpFile(Gradient(400, 300)));
    struct Case {
        const char* name;
        const char* options;
        std::vector<std::string> switches;
        int leastTravel;  // of the view's middle over the picture's time, in colour steps
        bool wiped;
    } cases[] = {
        {"gentle, on the command line", "", {"--motion", "gentle"}, 3, false},
        {"lively, in control.ini", "Motion=Lively\n", {}, 20, false},
        {"gentle, wiped in", "", {"--motion", "gentle"}, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Frame> frames = Frames(c.options, c.switches, 0, kWidth, c.wiped);
        // A snapshot in the middle of the wipe shows only some of its strips.
        if (c.wiped && !frames.empty()) frames.erase(frames.begin());
        ASSERT_GE(frames.size(), 15u) << "the picture was not on the screen for its time";
        int dxSign = 0, dySign = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(i);
            // Every corner of the screen shows the picture: the view never leaves it.
            for (uint32_t corner : {frames[i].topLeft, frames[i].topRight, frames[i].bottomLeft,
                                    frames[i].bottomRight})
                EXPECT_NEAR(Blue(corner), 128, 2) << std::hex << corner;
            if (i == 0) continue;
            EXPECT_NE(frames[i], frames[i - 1]) << "a frame stood still";
            // The middle goes one way all along (or stays on an axis it does not move on).
            int dx = Red(frames[i].centre) - Red(frames[i - 1].centre);
            int dy = Green(frames[i].centre) - Green(frames[i - 1].centre);
            if (std::abs(dx) > 1) {
                if (dxSign == 0) dxSign = dx > 0 ? 1 : -1;
                EXPECT_EQ(dx > 0 ? 1 : -1, dxSign) << "turned back across";
            }
            if (std::abs(dy) > 1) {
                if (dySign == 0) dySign = dy > 0 ? 1 : -1;
                EXPECT_EQ(dy > 0 ? 1 : -1, dySign) << "turned back up or down";
            }
        }
        const Frame& first = frames.front();
        const Frame& last = frames.back();
        // The zoom: the picture's width across the screen differs between start and end.
        int firstSpan = Red(first.topRight) - Red(first.topLeft);
        int lastSpan = Red(last.topRight) - Red(last.topLeft);
        EXPECT_NE(firstSpan, lastSpan);
        EXPECT_GE(std::abs(Red(last.centre) - Red(first.centre)) +
                      std::abs(Green(last.centre) - Green(first.centre)),
                  c.leastTravel);
    }
}

TEST_F(MotionRunTest, APortraitStartsOnItsTopAndShowsItsFootLast) {
    machine->WriteFile("drive_c/FOTOS/TALL.BMP", saver_test::BmpFile(Gradient(150, 300)));
    // Fitted 120 wide in the middle of the screen.
    std::vector<Frame> frames = Frames("", {"--motion", "gentle"}, 100, 220);
    ASSERT_GE(frames.size(), 15u);
    const Frame& first = frames.front();
    const Frame& last = frames.back();
    EXPECT_LE(Green(first.topLeft), 3) << "the top of the picture is in view";
    EXPECT_LT(Green(first.bottomLeft), 240) << "its foot is not yet";
    EXPECT_GE(Green(last.bottomLeft), 248) << "at the end it is";
    EXPECT_GT(Green(last.topLeft), Green(first.topLeft) - 1);
}

TEST_F(MotionRunTest, WithMotionOffThePictureStandsStillWhole) {
    machine->WriteFile("drive_c/FOTOS/WIDE.BMP", saver_test::BmpFile(Gradient(400, 300)));
    struct Case {
        const char* name;
        const char* options;
        std::vector<std::string> switches;
    } cases[] = {
        {"the front-end's own choice", "", {}},
        {"switched off", "Motion=Gentle\n", {"--motion", "off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Frame> frames = Frames(c.options, c.switches);
        ASSERT_GE(frames.size(), 15u);
        for (const Frame& f : frames) EXPECT_EQ(f, frames.front());
        EXPECT_LE(Red(frames.front().topLeft), 2);
        EXPECT_GE(Red(frames.front().topRight), 253);
    }
}

class PairsRunTest : public saver_run::SaverRunTest {
  protected:
    void SetUp() override {
        Use(saver_run::MachineWith("[screen]\nwidth = 320\nheight = 240\nbits = 24\n"));
    }
    // The colours in the middle of the left half, the screen and the right half, once the
    // first picture is up.
    std::vector<uint32_t> Shown(const std::string& fill) {
        Options("SlideTime=600\nTransitions=FALSE\nShowFileName=FALSE\nCdromDrive=E\n" + fill);
        auto run = Run("at 4000 snapshot s\nat 4100 key SPACE\n",
                       {"--pictures", (machine->prefix() / "drive_c/FOTOS").string()});
        EXPECT_EQ(run.status, 0) << run.errors;
        return {Pixel(kWidth / 4, kHeight / 2, "s"), Pixel(kWidth / 2, kHeight / 2, "s"),
                Pixel(kWidth * 3 / 4, kHeight / 2, "s")};
    }
};

TEST_F(PairsRunTest, TwoPortraitsShareTheScreenEachInItsHalf) {
    machine->WriteFile("drive_c/FOTOS/RED.BMP", saver_test::BmpFile(Flat(100, 200, 0xC00000)));
    machine->WriteFile("drive_c/FOTOS/BLUE.BMP", saver_test::BmpFile(Flat(100, 200, 0x0000C0)));
    std::vector<uint32_t> shown = Shown("Fill=Pairs\nRandom=FALSE\n");
    // The two, one each side of a black gap between them.
    EXPECT_TRUE((shown[0] == 0xC00000u && shown[2] == 0x0000C0u) ||
                (shown[0] == 0x0000C0u && shown[2] == 0xC00000u))
        << std::hex << shown[0] << " " << shown[2];
    EXPECT_EQ(shown[1], 0u) << std::hex << shown[1];
    // Without pairs, one of them alone in the middle.
    shown = Shown("Fill=Off\nRandom=FALSE\n");
    EXPECT_EQ(shown[0], 0u);
    EXPECT_TRUE(shown[1] == 0xC00000u || shown[1] == 0x0000C0u) << std::hex << shown[1];
}

TEST_F(PairsRunTest, ALandscapeShowsAloneAsBefore) {
    machine->WriteFile("drive_c/FOTOS/GREEN.BMP", saver_test::BmpFile(Flat(400, 300, 0x00A000)));
    std::vector<uint32_t> shown = Shown("Fill=Pairs\n");
    for (uint32_t colour : shown) EXPECT_EQ(colour, 0x00A000u) << std::hex << colour;
}

}  // namespace
