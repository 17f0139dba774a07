// The library's calls as the saver uses them: bound by ordinal from the module table, on
// packs that ImageMagick wrote into a test machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <win/windows.h>
#include <winhost/testing.h>

#include "pcdlib.h"

namespace {

class PcdlibCallsTest : public ::testing::Test {
  protected:
    winhost::testing::TestMachine machine;

    // Writes a picture through ImageMagick as C:\<name>.PCD and returns its Windows path.
    std::string Pack(const std::string& name, const std::string& picture) {
        auto png = machine.driveC() / (name + ".png");
        auto pcd = machine.driveC() / (name + ".PCD");
        std::string command = "/usr/bin/convert " + picture + " " + png.string() +
                              " && /usr/bin/convert " + png.string() + " " + pcd.string();
        EXPECT_EQ(std::system(command.c_str()), 0);
        return "C:\\" + name + ".PCD";
    }
};

template <class Call>
Call Bound(uint16_t ordinal) {
    HMODULE library = GetModuleHandle("PCDLIB");
    return reinterpret_cast<Call>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, MAKEINTRESOURCE(ordinal))));
}

TEST_F(PcdlibCallsTest, ExportsEveryCallAtItsOrdinal) {
    ASSERT_NE(GetModuleHandle("PCDLIB"), nullptr);
    EXPECT_EQ(Bound<decltype(&PCDOPEN)>(PCD_ORD_OPEN), &PCDOPEN);
    EXPECT_EQ(Bound<decltype(&PCDWRITEROWS)>(PCD_ORD_WRITE_ROWS), &PCDWRITEROWS);
    EXPECT_EQ(Bound<decltype(&PCDGETORIENTATION)>(PCD_ORD_GET_ORIENTATION), &PCDGETORIENTATION);
    EXPECT_EQ(Bound<decltype(&PCDFREEBITMAPBLOCK)>(PCD_ORD_FREE_BITMAP_BLOCK), &PCDFREEBITMAPBLOCK);
}

TEST_F(PcdlibCallsTest, RefusesWhatIsNotAnImagePack) {
    machine.WriteFile("drive_c/OVERVIEW.PCD", "PCD_OPA" + std::string(8000, '\0'));
    machine.WriteFile("drive_c/SHORT.PCD", std::string(32, '\xFF'));
    uint16_t image = 7;
    EXPECT_NE(PCDOPEN("C:\\OVERVIEW.PCD", &image), 0);
    EXPECT_EQ(image, 0);
    EXPECT_NE(PCDOPEN("C:\\SHORT.PCD", &image), 0);
    EXPECT_NE(PCDOPEN("C:\\MISSING.PCD", &image), 0);
    EXPECT_NE(PCDSETABORTCALLBACK(0, nullptr, 0, 0), 0);  // the saver's check after a failed open
}

TEST_F(PcdlibCallsTest, PortraitPackIsReportedAndWrittenUpright) {
    // Top half red, bottom half blue, in portrait: upright again after the library's turn.
    std::string path = Pack(
        "TALL", "-size 256x384 xc:blue \\( -size 256x192 xc:red \\) -gravity north -composite");
    uint16_t image = 0;
    ASSERT_EQ(PCDOPEN(path.c_str(), &image), 0);
    uint16_t orientation = 99;
    ASSERT_EQ(PCDGETORIENTATION(image, &orientation), 0);
    EXPECT_EQ(orientation, PCD_ORIENT_PORTRAIT_TURN_LEFT);

    for (uint16_t resolution : {PCD_RES_BASE16, PCD_RES_BASE4, PCD_RES_BASE}) {
        PCDSETOUTPUTKIND(image, PCD_OUTPUT_RGB24);
        PCDSETRESOLUTION(image, resolution);
        int16_t extent[4] = {};
        PCDGETEXTENT(image, extent);
        int width = extent[2], height = extent[3];
        EXPECT_EQ(width, 128 << (resolution - 1));
        EXPECT_EQ(height, 192 << (resolution - 1));
        std::vector<BYTE> rows(static_cast<size_t>(width) * height * 3);
        PCDWRITEROWS(image, 0, 0, rows.data(), static_cast<DWORD>(width * 3));
        // Bottom row first: the first rows in memory are the bottom of the picture (blue).
        // ImageMagick centres a picture smaller than the Base size on a white border, so
        // look a little above and below the middle.
        const BYTE* bottom = &rows[(static_cast<size_t>(height * 3 / 8) * width + width / 2) * 3];
        const BYTE* top = &rows[(static_cast<size_t>(height * 5 / 8) * width + width / 2) * 3];
        EXPECT_GT(bottom[0], 150) << resolution;  // blue (B, G, R order)
        EXPECT_LT(bottom[2], 100) << resolution;
        EXPECT_GT(top[2], 150) << resolution;  // red
        EXPECT_LT(top[0], 100) << resolution;
    }
    EXPECT_EQ(PCDCLOSE(image), 0);
    EXPECT_NE(PCDCLOSE(image), 0);  // closed once only
}

TEST_F(PcdlibCallsTest, PalettedOutputUsesAtMost254ColoursFromThePicture) {
    std::string path = Pack("WIDE", "-size 768x512 gradient:yellow-navy");
    uint16_t image = 0;
    ASSERT_EQ(PCDOPEN(path.c_str(), &image), 0);
    uint16_t orientation = 99;
    PCDGETORIENTATION(image, &orientation);
    EXPECT_EQ(orientation, PCD_ORIENT_LANDSCAPE);
    PCDSETOUTPUTKIND(image, PCD_OUTPUT_PALETTE8);
    PCDSETRESOLUTION(image, PCD_RES_BASE4);
    int16_t zeros[4] = {};
    HGLOBAL description = nullptr;
    ASSERT_EQ(PCDDESCRIBEBITMAP(image, zeros, &description), 0);
    ASSERT_GE(GlobalSize(description), 1064u);
    auto* info = static_cast<BITMAPINFO*>(GlobalLock(description));
    EXPECT_EQ(info->bmiHeader.biSize, 40u);
    EXPECT_EQ(info->bmiHeader.biBitCount, 8);
    EXPECT_EQ(info->bmiHeader.biWidth, 384);
    EXPECT_EQ(info->bmiHeader.biHeight, 256);
    EXPECT_GT(info->bmiHeader.biClrUsed, 16u);
    EXPECT_LE(info->bmiHeader.biClrUsed, 254u);
    std::vector<RGBQUAD> colours(info->bmiColors, info->bmiColors + info->bmiHeader.biClrUsed);
    GlobalUnlock(description);
    EXPECT_EQ(PCDFREEBITMAPBLOCK(description), 0);

    std::vector<BYTE> rows(384 * 256, 0xEE);
    PCDWRITEROWS(image, 0, 0, rows.data(), 384);
    for (BYTE index : rows) ASSERT_LT(index, colours.size());
    // The top of the picture is yellow: much red and green, little blue.
    const RGBQUAD& top = colours[rows[255 * 384 + 192]];
    EXPECT_GT(top.rgbRed, 180);
    EXPECT_GT(top.rgbGreen, 180);
    EXPECT_LT(top.rgbBlue, 110);
    PCDCLOSE(image);
}

int16_t CALLBACK StopAfterFiveRows(int16_t, int16_t) {
    static int calls = 0;
    return ++calls >= 5 ? 1 : 0;
}

TEST_F(PcdlibCallsTest, AbortCallbackStopsTheRowsEarly) {
    std::string path = Pack("GREY", "-size 768x512 xc:white");
    uint16_t image = 0;
    ASSERT_EQ(PCDOPEN(path.c_str(), &image), 0);
    ASSERT_EQ(PCDSETABORTCALLBACK(image, &StopAfterFiveRows, 0, 0), 0);
    PCDSETOUTPUTKIND(image, PCD_OUTPUT_GREY);
    PCDSETRESOLUTION(image, PCD_RES_BASE16);
    std::vector<BYTE> rows(192 * 128, 0);
    PCDWRITEROWS(image, 0, 0, rows.data(), 192);
    EXPECT_GT(rows[4 * 192 + 96], 200);  // five rows written (white)
    EXPECT_EQ(rows[5 * 192 + 96], 0);    // then it stopped
    PCDCLOSE(image);
}

}  // namespace
