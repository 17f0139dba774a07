// Snapshots: the screen written to a PNG file reads back as the screen, palette devices
// through their hardware palette.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>

#include "gdi_test_machine.h"

using namespace gdi_test;

namespace {

// Draws a few pixels, writes the screen to a file and decodes that file with libpng, independently
// of the code that wrote it. ReadPng returns 0xRRGGBB values from the top row down, the form
// ScreenRgb is compared in, and sets the sizes only when decoding succeeds; on failure it returns
// an empty vector.
std::vector<uint32_t> ReadPng(const std::filesystem::path& file, int* width, int* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    *width = int(image.width);
    *height = int(image.height);
    std::vector<uint32_t> out(size_t(image.width) * image.height);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (uint32_t(rgb[3 * i]) << 16) | (uint32_t(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
    return out;
}

TEST(ScreenPng, ReadsBackAsTheScreen) {
    for (int bits : {8, 32}) {
        SCOPED_TRACE(bits);
        winhost::testing::TestMachine machine{ScreenIni(7, 3, bits)};
        HDC dc = GetDC(nullptr);
        // All three colours are among the static ones, so the 8-bit screen can show them without a
        // palette being realised.
        SetPixel(dc, 0, 0, RGB(255, 0, 0));
        // The opposite corner from the red pixel, so a flipped or mirrored picture would not pass.
        SetPixel(dc, 6, 2, RGB(0, 0, 255));
        SetPixel(dc, 3, 1, RGB(128, 128, 0));
        ReleaseDC(nullptr, dc);
        std::filesystem::path file = machine.prefix() / "shot.png";
        ASSERT_TRUE(winhost::WriteScreenPng(file));
        int width = 0, height = 0;
        std::vector<uint32_t> read = ReadPng(file, &width, &height);
        EXPECT_EQ(width, 7);
        EXPECT_EQ(height, 3);
        EXPECT_EQ(read, winhost::ScreenRgb());
        EXPECT_EQ(read[0], 0xFF0000u);
        // Row 2 of 7 pixels, column 6: element 20, the last of 21.
        EXPECT_EQ(read[2 * 7 + 6], 0x0000FFu);
    }
}

TEST(ScreenPng, UnwritableFileIsAFailure) {
    winhost::testing::TestMachine machine{ScreenIni(2, 2, 32)};
    // The parent folder does not exist, so the file cannot be created.
    EXPECT_FALSE(winhost::WriteScreenPng(machine.prefix() / "no such folder" / "shot.png"));
}

}  // namespace
