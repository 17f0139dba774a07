/*
 * Builds colour reductions from small packed RGB pictures and checks the resulting palettes: size
 * against the limit, and, in the first two tests, the colour each pixel gets back when IndexOf
 * picks its palette entry.
 */
#include "median_cut.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Width and height must be at least 2, because each ramp divides by the size minus one. At 256 by
// 256 the last pixel's blue is 510 * 127 / 512 = 126.
std::vector<uint8_t> Gradient(int width, int height) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rgb.push_back(static_cast<uint8_t>(x * 255 / (width - 1)));
            rgb.push_back(static_cast<uint8_t>(y * 255 / (height - 1)));
            rgb.push_back(static_cast<uint8_t>((x + y) * 127 / (width + height)));
        }
    return rgb;
}

TEST(ColourReduction, KeepsAFewColoursExactly) {
    const uint8_t colours[][3] = {{0, 0, 0}, {255, 255, 255}, {200, 16, 40}, {8, 120, 248}};
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 400; ++i) rgb.insert(rgb.end(), colours[i % 4], colours[i % 4] + 3);
    pcd::ColourReduction reduction(rgb.data(), nullptr, 400, 254);
    ASSERT_EQ(reduction.palette().size(), 4u);
    for (const auto& c : colours) {
        // Looking the entry up through IndexOf keeps the test independent of palette order.
        const pcd::Colour& chosen = reduction.palette()[reduction.IndexOf(c[0], c[1], c[2])];
        EXPECT_EQ(chosen.r, c[0]);
        EXPECT_EQ(chosen.g, c[1]);
        EXPECT_EQ(chosen.b, c[2]);
    }
}

TEST(ColourReduction, StaysWithinTheLimitAndCloseToThePicture) {
    std::vector<uint8_t> rgb = Gradient(256, 256);
    pcd::ColourReduction reduction(rgb.data(), nullptr, 256 * 256, 254);
    EXPECT_LE(reduction.palette().size(), 254u);
    // The lower bound fails a reduction that leaves much of its 254-colour allowance unused.
    EXPECT_GT(reduction.palette().size(), 200u);
    double error = 0;
    for (size_t i = 0; i < 256 * 256; ++i) {
        const uint8_t* p = &rgb[i * 3];
        const pcd::Colour& c = reduction.palette()[reduction.IndexOf(p[0], p[1], p[2])];
        error += std::abs(c.r - p[0]) + std::abs(c.g - p[1]) + std::abs(c.b - p[2]);
    }
    EXPECT_LT(error / (256.0 * 256.0 * 3.0), 8.0);  // mean error per channel
}

TEST(ColourReduction, IgnoresAbsentPixels) {
    std::vector<uint8_t> rgb = {10, 10, 10, 250, 0, 0};
    // One flag per pixel, not per byte: the second pixel's red must add no palette entry.
    std::vector<uint8_t> present = {1, 0};
    pcd::ColourReduction reduction(rgb.data(), present.data(), 2, 254);
    ASSERT_EQ(reduction.palette().size(), 1u);
    EXPECT_EQ(reduction.palette()[0].r, 10);
}

}  // namespace
