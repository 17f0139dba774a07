// The clock as a person sees it: over a picture that fills the screen, in the lower right
// corner, still within a minute, a few pixels elsewhere the next minute with nothing left
// behind where it stood, taller with the date; none unless it is asked for.
#include <string>
#include <vector>

#include "saver_run.h"

namespace {

namespace fs = std::filesystem;
using saver_run::Box;

constexpr uint32_t kBlue = 0x285AA0;
constexpr int kWidth = 320, kHeight = 240;

class ClockRunTest : public saver_run::SaverRunTest {
  protected:
    void SetUp() override {
        Use(saver_run::MachineWith("[screen]\nwidth = 320\nheight = 240\nbits = 24\n"));
        folder = machine->prefix() / "drive_c/FOTOS";
        saver_test::BmpPicture flat;
        flat.width = kWidth;
        flat.height = kHeight;
        flat.bitCount = 24;
        for (int p = 0; p < kWidth * kHeight; ++p)
            flat.pixels.insert(flat.pixels.end(),
                               {uint8_t(kBlue >> 16), uint8_t(kBlue >> 8), uint8_t(kBlue)});
        machine->WriteFile("drive_c/FOTOS/BLUE.BMP", saver_test::BmpFile(flat));
        // Half a minute before eleven: the first shots at 10:59, the others at 11:00, 11:01.
        environment["WINHOST_LOCAL_TIME"] = "2027-01-03 10:59:30";
    }

    std::vector<Box> ClockBoxes(const std::string& clock, bool frontEnd) {
        Options(
            "SlideTime=600\nTransitions=FALSE\nShowFileName=FALSE\nCdromDrive=E\n"
            "FallbackPath=C:\\FOTOS\n" +
            clock);
        std::vector<std::string> args = {"/s"};
        if (frontEnd) args = {"--pictures", folder.string()};
        auto run =
            Run("at 15000 snapshot a\nat 25000 snapshot b\nat 45000 snapshot c\n"
                "at 95000 snapshot d\nat 95100 key SPACE\n",
                args);
        EXPECT_EQ(run.status, 0) << run.errors;
        return Unlike(kBlue, {"a", "b", "c", "d"});
    }

    fs::path folder;
};

TEST_F(ClockRunTest, TheClockStandsInTheCornerAndMovesEveryMinuteLeavingNothingBehind) {
    std::vector<Box> boxes = ClockBoxes("Clock=Time\n", true);
    ASSERT_EQ(boxes.size(), 4u);
    for (const Box& box : boxes) {
        ASSERT_NE(box.left, -1) << "no clock";
        // In the lower right corner, a small part of the screen: a trail left behind where
        // it stood would make the box of what is not the picture larger.
        EXPECT_GT(box.left, kWidth / 2);
        EXPECT_GT(box.top, kHeight * 2 / 3);
        EXPECT_LT(box.right - box.left, kWidth / 3);
        EXPECT_LT(box.bottom - box.top, kHeight / 6);
    }
    EXPECT_EQ(boxes[0], boxes[1]) << "moved within a minute";
    EXPECT_FALSE(boxes[1] == boxes[2] && boxes[2] == boxes[3]) << "never moved";
    // At 11:01 the screen is as a run that started at 11:01 shows it: nothing of the clock's
    // earlier places is left.
    environment["WINHOST_LOCAL_TIME"] = "2027-01-03 11:01:00";
    EXPECT_EQ(ClockBoxes("Clock=Time\n", true)[0], boxes[3]) << "a trail is left behind";
    environment["WINHOST_LOCAL_TIME"] = "2027-01-03 10:59:30";

    std::vector<Box> withDate = ClockBoxes("Clock=TimeAndDate\n", true);
    ASSERT_EQ(withDate.size(), 4u);
    EXPECT_GT(withDate[0].bottom - withDate[0].top, boxes[0].bottom - boxes[0].top);
}

TEST_F(ClockRunTest, NoClockUnlessItIsAskedFor) {
    struct Case {
        const char* name;
        const char* clock;
        bool frontEnd;
    } cases[] = {
        {"a machine of its own", "", false},
        {"a front-end run by default", "", true},
        {"a front-end run with it off", "Clock=Off\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Box& box : ClockBoxes(c.clock, c.frontEnd)) EXPECT_EQ(box.left, -1);
    }
}

}  // namespace
