// The blurred fill as a person sees it: a portrait picture on a landscape screen has its own
// colours, blurred and darker, in the bars beside it (blue above, green below, as in the
// picture), the picture itself in front untouched; black bars unless the fill is asked for.
#include <string>
#include <vector>

#include "saver_run.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr int kPictureWidth = 100, kPictureHeight = 200;

class FillRunTest : public saver_run::SaverRunTest {
  protected:
    void SetUp() override {
        Use(saver_run::MachineWith("[screen]\nwidth = 320\nheight = 240\nbits = 24\n"));
        // Blue above, green below.
        saver_test::BmpPicture halves;
        halves.width = kPictureWidth;
        halves.height = kPictureHeight;
        halves.bitCount = 24;
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x)
                halves.pixels.insert(halves.pixels.end(),
                                     {0, uint8_t(y < kPictureHeight / 2 ? 0 : 255),
                                      uint8_t(y < kPictureHeight / 2 ? 255 : 0)});
        machine->WriteFile("drive_c/FOTOS/TALL.BMP", saver_test::BmpFile(halves));
    }

    // The colours at the bar's top and bottom and in the picture's top half.
    std::vector<uint32_t> Colours(const std::string& fill, bool frontEnd,
                                  const std::vector<std::string>& switches = {}) {
        Options(
            "SlideTime=600\nTransitions=FALSE\nShowFileName=FALSE\nCdromDrive=E\n"
            "FallbackPath=C:\\FOTOS\n" +
            fill);
        std::vector<std::string> args = {"/s"};
        if (frontEnd) args = {"--pictures", (machine->prefix() / "drive_c/FOTOS").string()};
        args.insert(args.end(), switches.begin(), switches.end());
        auto run = Run("at 3000 snapshot s\nat 3100 key SPACE\n", args);
        EXPECT_EQ(run.status, 0) << run.errors;
        // The left bar near its top and its bottom, and the picture's upper half.
        return {Pixel(20, 30, "s"), Pixel(20, 210, "s"), Pixel(kWidth / 2, 60, "s")};
    }
};

TEST_F(FillRunTest, APortraitHasItsOwnColoursBlurredAndDarkerBesideIt) {
    std::vector<uint32_t> c = Colours("", true);  // the front-end's own choice
    auto red = [](uint32_t v) { return int(v >> 16); };
    auto green = [](uint32_t v) { return int(v >> 8 & 0xFF); };
    auto blue = [](uint32_t v) { return int(v & 0xFF); };
    // Blue above in the bar, green below, each darker than the picture's own.
    EXPECT_GT(blue(c[0]), 60) << std::hex << c[0];
    EXPECT_LT(blue(c[0]), 200) << std::hex << c[0];
    EXPECT_LT(green(c[0]), 40) << std::hex << c[0];
    EXPECT_GT(green(c[1]), 60) << std::hex << c[1];
    EXPECT_LT(green(c[1]), 200) << std::hex << c[1];
    EXPECT_LT(blue(c[1]), 40) << std::hex << c[1];
    EXPECT_EQ(red(c[0]) + red(c[1]), 0);
    EXPECT_EQ(c[2], 0x0000FFu) << "the picture in front is its own";
}

TEST_F(FillRunTest, BlackBarsUnlessTheFillIsAskedFor) {
    struct Case {
        const char* name;
        const char* fill;
        bool frontEnd;
        std::vector<std::string> switches;
    } cases[] = {
        {"a machine of its own", "", false, {}},
        {"a front-end run with it off", "Fill=Off\n", true, {}},
        {"a front-end run switched off on its line", "", true, {"--fill", "off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> colours = Colours(c.fill, c.frontEnd, c.switches);
        EXPECT_EQ(colours[0], 0u);
        EXPECT_EQ(colours[1], 0u);
        EXPECT_EQ(colours[2], 0x0000FFu);
    }
}

}  // namespace
