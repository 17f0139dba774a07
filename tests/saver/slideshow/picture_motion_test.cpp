// The ways pictures move: every picture's view stays inside it from start to end, pictures of
// different names go different ways (all eight directions, in and out), a portrait starts on
// its top and ends lower, and with Motion off the view is the whole picture throughout.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "settings/more_options.h"
#include "slideshow/picture_motion.h"

namespace {

TEST(PictureMotion, ViewsStayInsideAndPicturesGoDifferentWays) {
    const int32_t width = 2112, height = 1188;  // a 1920x1080 screen's fit at 110 %
    for (int16_t motion : {MotionGentle, MotionLively}) {
        SCOPED_TRACE(motion);
        const float largest = LargestZoom(motion);
        std::set<std::pair<int, int>> ways;  // the view's middle: left, still or right; up...
        std::set<bool> zoomsIn;
        for (int i = 0; i < 200; ++i) {
            std::string name = "C:\\FOTOS\\IMG_" + std::to_string(i) + ".JPG";
            MotionPath path = PlanMotion(motion, false, MotionSeed(name.c_str()));
            MotionView first = ViewAt(path, width, height, largest, 0.0f);
            MotionView last = ViewAt(path, width, height, largest, 1.0f);
            for (float p = 0.0f; p <= 1.0f; p += 0.125f) {
                MotionView v = ViewAt(path, width, height, largest, p);
                ASSERT_GE(v.left, 0);
                ASSERT_GE(v.top, 0);
                ASSERT_LE(v.left + v.width, width);
                ASSERT_LE(v.top + v.height, height);
                // Never closer than the picture's own size, never wider than the picture.
                ASSERT_GE(v.width, int(width / largest) - 1);
            }
            auto sign = [](int d) { return d > 2 ? 1 : (d < -2 ? -1 : 0); };
            ways.insert({sign(2 * last.left + last.width - 2 * first.left - first.width),
                         sign(2 * last.top + last.height - 2 * first.top - first.height)});
            zoomsIn.insert(last.width < first.width);
        }
        EXPECT_EQ(ways.size(), 8u) << "the eight directions";
        EXPECT_FALSE(ways.count({0, 0}));
        EXPECT_EQ(zoomsIn.size(), 2u) << "in and out";
    }
}

TEST(PictureMotion, APortraitStartsOnItsTopAndOffIsStill) {
    const int32_t width = 653, height = 1188;
    for (int16_t motion : {MotionGentle, MotionLively}) {
        MotionPath path = PlanMotion(motion, true, MotionSeed("C:\\FOTOS\\TALL.JPG"));
        MotionView first = ViewAt(path, width, height, LargestZoom(motion), 0.0f);
        MotionView last = ViewAt(path, width, height, LargestZoom(motion), 1.0f);
        EXPECT_EQ(first.top, 0) << motion;
        // The upper third is in view at the start.
        EXPECT_GE(first.top + first.height, height / 3) << motion;
        EXPECT_GT(last.top + last.height, first.top + first.height) << motion;
    }
    MotionPath still = PlanMotion(MotionOff, false, 12345);
    for (float p : {0.0f, 0.5f, 1.0f}) {
        MotionView v = ViewAt(still, width, height, LargestZoom(MotionOff), p);
        EXPECT_EQ(v.left, 0);
        EXPECT_EQ(v.top, 0);
        EXPECT_EQ(v.width, width);
        EXPECT_EQ(v.height, height);
    }
}

}  // namespace
