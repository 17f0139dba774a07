// The slide: the type comes from the first two bytes, never from the name; a photo disc in
// the drive shuts out every other type; the lock follows LockBits and UnlockBits; and the
// destructor gives back everything the slide holds.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

#include <win/windows.h>
#include <winhost/testing.h>

#include "settings/settings.h"
#include "slideshow/slide.h"

namespace {

// Small valid pictures of each type the saver decodes itself.
std::vector<uint8_t> SmallBitmap() {
    std::vector<uint8_t> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40,
                                 0,   0,   0, 1, 0, 0, 0, 1, 0, 0, 0,  1, 0, 1, 0};
    file.resize(14 + 40, 0);
    file.insert(file.end(), {0, 0, 0, 0, 255, 255, 255, 0, 0x80, 0, 0, 0});
    return file;
}

std::vector<uint8_t> SmallGif() {
    // 1 x 1, two colours; LZW (minimum code size 2): clear, 1, end.
    return {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0,    0,    0, 255, 255,
            255, ',', 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x4C, 0x01, 0, ';'};
}

std::vector<uint8_t> SmallPcx(uint8_t version) {
    std::vector<uint8_t> file(128, 0);
    file[0] = 10;
    file[1] = version;
    file[2] = 1;
    file[3] = 8;   // bits per pixel
    file[8] = 1;   // xmax: 2 pixels wide
    file[65] = 1;  // planes
    file[66] = 2;  // bytes per line
    file.insert(file.end(), {7, 9});
    return file;
}

class SlideTest : public ::testing::Test {
  protected:
    void Write(const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(machine_.driveC() / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::unique_ptr<Slide> Load(const char* name) {
        return std::make_unique<Slide>((std::string("C:\\") + name).c_str());
    }

    winhost::testing::TestMachine machine_;
};

TEST_F(SlideTest, TypeComesFromTheFirstTwoBytes) {
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int16_t state;
        uint16_t bitCount;  // of the decoded picture, when ready
    } cases[] = {
        {"empty.bmp", {}, SlideFailed, 0},
        {"one.gif", {'G'}, SlideFailed, 0},
        {"text.gif", {'h', 'e', 'l', 'l', 'o'}, SlideFailed, 0},
        {"pcx.bmp", SmallPcx(5), SlideReady, 8},
        {"v0.pcx", SmallPcx(0), SlideReady, 8},
        {"v2.dat", SmallPcx(2), SlideReady, 8},
        {"v3.pcx", SmallPcx(3), SlideReady, 8},
        {"v4.pcx", SmallPcx(4), SlideReady, 8},
        {"v1.pcx", SmallPcx(1), SlideFailed, 0},
        {"v6.pcx", SmallPcx(6), SlideFailed, 0},
        {"gif.pcx", SmallGif(), SlideReady, 1},
        {"bmp.gif", SmallBitmap(), SlideReady, 1},
        {"bm.bmp", {'B', 'm', 0, 0}, SlideFailed, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.bytes);
        auto slide = Load(c.name);
        EXPECT_STREQ(slide->fileName, (std::string("C:\\") + c.name).c_str());
        EXPECT_EQ(slide->state, c.state);
        EXPECT_EQ(slide->lockedBits, nullptr);
        EXPECT_EQ(slide->palette, nullptr);
        EXPECT_EQ(slide->logPalette, nullptr);
        EXPECT_EQ(slide->showUntil, nullptr);
        if (c.state == SlideReady) {
            ASSERT_NE(slide->info, nullptr);
            EXPECT_EQ(slide->info->bmiHeader.biBitCount, c.bitCount);
            EXPECT_NE(slide->bits, nullptr);
        }
    }
    EXPECT_EQ(Load("missing.gif")->state, SlideFailed);
}

TEST_F(SlideTest, PhotoDiscInDriveShutsOutTheOtherTypes) {
    Settings settings;
    theSettings = &settings;
    Write("a.bmp", SmallBitmap());
    Write("a.gif", SmallGif());
    Write("a.pcx", SmallPcx(5));
    for (int16_t photoDisc : {0, 1}) {
        settings.photoDiscInDrive = photoDisc;
        for (const char* name : {"a.bmp", "a.gif", "a.pcx"}) {
            SCOPED_TRACE(std::string(name) + (photoDisc ? " on a photo disc" : ""));
            auto slide = Load(name);
            EXPECT_EQ(slide->state, photoDisc ? SlideFailed : SlideReady);
            // Not read further: nothing was decoded.
            if (photoDisc) {
                EXPECT_EQ(slide->info, nullptr);
            }
        }
    }
    theSettings = nullptr;
}

TEST_F(SlideTest, LockBitsAndUnlockBits) {
    Write("a.gif", SmallGif());
    auto slide = Load("a.gif");
    ASSERT_EQ(slide->state, SlideReady);
    EXPECT_EQ(GlobalFlags(slide->bits) & GMEM_LOCKCOUNT, 0u);
    BYTE* address = slide->LockBits();
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(slide->lockedBits, address);
    EXPECT_EQ(GlobalFlags(slide->bits) & GMEM_LOCKCOUNT, 1u);
    EXPECT_EQ(address[0], 0x80);        // the one white pixel, leftmost bit
    EXPECT_FALSE(slide->UnlockBits());  // no longer locked
    EXPECT_EQ(slide->lockedBits, nullptr);
    EXPECT_EQ(GlobalFlags(slide->bits) & GMEM_LOCKCOUNT, 0u);
    EXPECT_EQ(slide->ColourCount(), 2u);
}

// A slide destroyed while on screen (the saver closing mid-show) gives back its palette, its
// logical palette, its time block and its bitmap blocks, the pixel block even while locked.
TEST_F(SlideTest, DestructionReleasesEverythingTheSlideHolds) {
    Write("a.gif", SmallGif());
    auto slide = Load("a.gif");
    ASSERT_EQ(slide->state, SlideReady);
    slide->logPalette = static_cast<LOGPALETTE*>(LocalAlloc(LMEM_FIXED, 4 + 4 * 2));
    slide->logPalette->palVersion = 0x300;
    slide->logPalette->palNumEntries = 2;
    slide->logPalette->palPalEntry[0] = {0, 0, 0, PC_RESERVED};
    slide->logPalette->palPalEntry[1] = {255, 255, 255, PC_RESERVED};
    slide->palette = CreatePalette(slide->logPalette);
    ASSERT_NE(slide->palette, nullptr);
    slide->showUntil = static_cast<uint32_t*>(LocalAlloc(LMEM_FIXED, sizeof(uint32_t)));
    slide->state = SlideShowing;
    slide->LockBits();
    HGLOBAL bits = slide->bits;
    HLOCAL info = slide->info;
    EXPECT_NE(GlobalSize(bits), 0u);
    EXPECT_NE(LocalSize(info), 0u);
    slide.reset();
    EXPECT_EQ(GlobalSize(bits), 0u);
    EXPECT_EQ(LocalSize(info), 0u);
}

TEST_F(SlideTest, NameThatCannotBeCopiedFails) {
    Write("a.gif", SmallGif());
    winhost::testing::FailAllocation(1);
    auto slide = Load("a.gif");
    winhost::testing::FailAllocation(0);
    EXPECT_EQ(slide->fileName, nullptr);
    EXPECT_EQ(slide->state, SlideFailed);
}

}  // namespace
