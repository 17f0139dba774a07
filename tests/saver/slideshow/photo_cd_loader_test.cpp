// The Photo CD loader over packs that ImageMagick wrote: the size setting, the orientation
// filter, the output kind by the display and the black-and-white option, and the memory test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <win/windows.h>

#include "imaging/photo_cd_loader.h"
#include "saver_fixture.h"

namespace {

using saver_test::SlideshowFixture;

// Describes the simulated machine as ini text. With bits at 8 the display also gets a palette, so
// Ini(8) gives a 256-colour palette screen and Ini(32) a true-colour one; memory is what the
// loader's memory test meets.
std::string Ini(int bits, const std::string& memory = "16M") {
    return "[machine]\nwindows = C:\\WINDOWS\nmemory = " + memory +
           "\n[screen]\nwidth = 640\nheight = 480\nbits = " + std::to_string(bits) +
           (bits == 8 ? "\npalette = yes" : "") + "\n[drive C]\npath = drive_c\nkind = fixed\n";
}

// At namespace level because a window procedure is a plain function with no object to reach; Begin
// zeroes it for each case.
int rightButtonDowns = 0;
// Counts a right click only in the form with MK_RBUTTON set and a zero position, then hands the
// message on like the others.
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_RBUTTONDOWN && wParam == MK_RBUTTON && lParam == 0) ++rightButtonDowns;
    return DefWindowProc(window, message, wParam, lParam);
}

class PhotoCdLoaderTest : public ::testing::Test {
  protected:
    // Builds a new machine and starts a show without files. Start has to come first, since the
    // window whose procedure is replaced belongs to the started fixture. The settings are written
    // afterwards so each case begins alike, with FitToScreen at 1 and modified at 0 to make the
    // loader's changes visible.
    void Begin(int bits, const std::string& memory = "16M") {
        fixture = std::make_unique<SlideshowFixture>(Ini(bits, memory));
        fixture->Start({});
        PreparePhotoCdCallback(saverInstance);
        SetWindowLongPtr(fixture->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc));
        rightButtonDowns = 0;
        theSettings->ViewMode = 526;
        theSettings->PcdSizeMode = 531;
        theSettings->Blackandwhite = 0;
        theSettings->FitToScreen = 1;
        theSettings->modified = 0;
    }
    // A pack of a landscape (wide) or portrait picture on drive C.
    std::string Pack(bool portrait) {
        auto host = fixture->machine->driveC() / (portrait ? "TALL.PCD" : "WIDE.PCD");
        std::string size = portrait ? "512x768" : "768x512";
        std::string command =
            "/usr/bin/convert -size " + size + " gradient:orange-teal " + host.string();
        // EXPECT, not ASSERT: a failing ASSERT returns without a value, which a function returning
        // a string can't do.
        EXPECT_EQ(std::system(command.c_str()), 0);
        return portrait ? "C:\\TALL.PCD" : "C:\\WIDE.PCD";
    }
    std::unique_ptr<SlideshowFixture> fixture;
};

TEST_F(PhotoCdLoaderTest, LoadsEachSizeUprightWithTheDisplaysDepth) {
    struct Case {
        int bits;
        int16_t sizeMode;
        bool portrait;
        LONG width, height;
        WORD bitCount;
        // Width x height x bytes per pixel: 192 x 128 x 3 = 73728, and 256 x 384 x 1 = 98304.
        DWORD bytes;
    } cases[] = {
        {8, 531, false, 768, 512, 8, 393216},
        {8, 532, true, 256, 384, 8, 98304},
        {32, 533, false, 192, 128, 24, 73728},
        {16, 531, true, 512, 768, 24, 1179648},  // 24-bit rows, and no memory test
    };
    for (const Case& c : cases) {
        // Three times 1179648 bytes is far above 2M, so the 16-bit case would fail if the memory
        // test were applied to 24-bit pictures.
        Begin(c.bits, c.bits == 16 ? "2M" : "16M");
        theSettings->PcdSizeMode = c.sizeMode;
        Slide slide(Pack(c.portrait).c_str());
        ASSERT_EQ(slide.state, SlideReady) << c.bits << " " << c.sizeMode;
        EXPECT_EQ(slide.info->bmiHeader.biWidth, c.width);
        EXPECT_EQ(slide.info->bmiHeader.biHeight, c.height);
        EXPECT_EQ(slide.info->bmiHeader.biBitCount, c.bitCount);
        EXPECT_EQ(slide.info->bmiHeader.biSizeImage, c.bytes);
        // The block is 1024 bytes larger than biSizeImage says, at both depths.
        EXPECT_EQ(GlobalSize(slide.bits), c.bytes + 1024);
        EXPECT_EQ(theSettings->photoCdPicture, 1);
        EXPECT_EQ(theSettings->FitToScreen,
                  c.sizeMode == 531 ? 1 : 0);  // smaller sizes are never fitted
        EXPECT_EQ(theSettings->modified, 1);
        EXPECT_EQ(rightButtonDowns, 0);
        // The top of the picture is orange: the last row in the block is the top row.
        BYTE* rows = slide.LockBits();
        // No rounding to four bytes is needed: the rows here are 768, 256, 576 and 1536 bytes
        // long.
        DWORD stride = static_cast<DWORD>(c.width) * (c.bitCount / 8);
        // The middle of the top row. In 24 bits the offset must fall on a pixel's first byte, and
        // it does: 576 / 2 = 288 = 96 x 3.
        const BYTE* top = rows + stride * (c.height - 1) + stride / 2;
        if (c.bitCount == 24) {
            EXPECT_GT(top[2], 180);  // red
            EXPECT_LT(top[0], 120);  // blue
        } else {
            const RGBQUAD& colour = slide.info->bmiColors[top[0]];
            EXPECT_GT(colour.rgbRed, 180);
            EXPECT_LT(colour.rgbBlue, 120);
        }
        slide.UnlockBits();
        // Releases this machine before the next Begin, whose assignment would otherwise build the
        // new one while the old still exists.
        fixture.reset();
    }
}

// 527 refuses portrait, 528 refuses landscape and 526 takes both; its landscape case is in the
// size test above. A refused picture leaves photoCdPicture at 0.
TEST_F(PhotoCdLoaderTest, ViewModeFiltersByOrientation) {
    struct Case {
        int16_t viewMode;
        bool portrait;
        int16_t state;
    } cases[] = {{527, true, SlideFailed},
                 {527, false, SlideReady},
                 {528, true, SlideReady},
                 {528, false, SlideFailed},
                 {526, true, SlideReady}};
    for (const Case& c : cases) {
        Begin(32);
        theSettings->ViewMode = c.viewMode;
        theSettings->PcdSizeMode = 533;
        Slide slide(Pack(c.portrait).c_str());
        EXPECT_EQ(slide.state, c.state) << c.viewMode << (c.portrait ? " portrait" : " landscape");
        EXPECT_EQ(theSettings->photoCdPicture, c.state == SlideReady ? 1 : 0);
        fixture.reset();
    }
}

TEST_F(PhotoCdLoaderTest, BlackAndWhiteGivesGreyRowsOnATrueColourDisplay) {
    Begin(32);
    theSettings->Blackandwhite = 1;
    Slide slide(Pack(false).c_str());
    ASSERT_EQ(slide.state, SlideReady);
    EXPECT_EQ(slide.info->bmiHeader.biBitCount, 8);
    EXPECT_EQ(slide.info->bmiHeader.biSizeImage, 393216u);
    EXPECT_EQ(slide.info->bmiHeader.biClrUsed, 256u);
    // Entry 100 being grey 100 means a pixel's index is its brightness.
    const RGBQUAD& entry = slide.info->bmiColors[100];
    EXPECT_TRUE(entry.rgbRed == 100 && entry.rgbGreen == 100 && entry.rgbBlue == 100);
}

TEST_F(PhotoCdLoaderTest, TooLittleMemoryEndsTheSaverLikeAClick) {
    // 3 x 393216 = 1179648 bytes, more than the 1048576 of 1M.
    Begin(8, "1M");  // less than three times the 8-bit picture's block
    Slide slide(Pack(false).c_str());
    EXPECT_EQ(slide.state, SlideNoMemory);
    EXPECT_EQ(slide.bits, nullptr);
    // The test pumps no messages itself, so the click must have arrived by the time the
    // constructor returns.
    EXPECT_EQ(rightButtonDowns, 1);
}

TEST_F(PhotoCdLoaderTest, OverviewPackFails) {
    Begin(32);
    fixture->machine->WriteFile("drive_c/OVERVIEW.PCD",
                                std::string(2, '\xFF') + "PCD_OPA" + std::string(9000, '\0'));
    Slide slide("C:\\OVERVIEW.PCD");
    EXPECT_EQ(slide.state, SlideFailed);
}

}  // namespace
