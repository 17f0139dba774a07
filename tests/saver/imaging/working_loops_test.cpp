// On the real clock, a decoder that asks the queue after every row works between its
// questions, so no question waits for the next millisecond: a large picture loads at the
// decoder's own pace, not at a row a millisecond.
#include <gtest/gtest.h>

#include <string>

#include <winhost/clock.h>
#include <winhost/testing.h>

#include "common/saver_globals.h"
#include "picture_tools.h"
#include "settings/settings.h"

namespace {

using imaging_test::PictureMachine;
using imaging_test::RunTool;

struct Case {
    const char* name;
    int width, height;
    const char* convert;  // the Pillow mode the picture is saved in
};

TEST(WorkingLoops, LargePicturesLoadThroughTheSlideWithoutAWait) {
    const Case cases[] = {
        {"ROWS.GIF", 3000, 2000, "P"},
        {"ROWS.PCX", 3000, 2000, "P"},
        {"PHOTO.JPG", 6000, 4000, "RGB"},
    };
    PictureMachine machine;
    theSettings = new Settings;
    theSettings->TodaysFormats = 1;  // the JPEG, as a front-end run reads it
    winhost::ClockSetVirtual(false);
    for (const Case& c : cases) {
        // A smooth pattern with fine detail, so that every row has work in it.
        RunTool(
            "/usr/bin/python3 -c \"import sys\nfrom PIL import Image\n"
            "w,h=" +
            std::to_string(c.width) + "," + std::to_string(c.height) +
            "\nim=Image.linear_gradient('L').resize((w,h))\n"
            "im=Image.merge('RGB',(im,im.transpose(Image.Transpose.ROTATE_90).resize((w,h)),"
            "Image.effect_noise((w,h),60)))\n"
            "im.convert('" +
            c.convert + "').save(sys.argv[1])\" '" + machine.HostPath(c.name).string() + "'");
        uint64_t before = winhost::testing::IdleWaits();
        std::unique_ptr<Slide> slide = machine.Load(c.name);
        EXPECT_EQ(slide->state, SlideReady) << c.name;
        EXPECT_EQ(winhost::testing::IdleWaits(), before) << c.name;
    }
    delete theSettings;
    theSettings = nullptr;
}

}  // namespace
