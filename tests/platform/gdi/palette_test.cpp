// The hardware palette of a palette device: static colours, realising logical palettes,
// and palette animation changing what is on screen without drawing.
#include <gtest/gtest.h>

#include "gdi_test_machine.h"

using namespace gdi_test;

namespace {

// Checks how logical palettes are given slots in the 256 hardware entries and how a pixel's stored
// index turns into a colour. The fixture supplies a small 8-bit screen and its DC; a typical test
// builds a palette, selects and realises it, then compares the system entries or the screen with
// what was asked for. Selecting must come before realising, and realising before animation can
// show. The last test makes its own 24-bit machine, where no hardware table exists and logical
// colours go straight to the pixels.
class PaletteTest : public ::testing::Test {
  protected:
    winhost::testing::TestMachine machine{ScreenIni(8, 4, 8)};
    // Declared after the machine, so the DC is obtained once the machine exists, and TearDown
    // returns it before the machine is destroyed.
    HDC dc = GetDC(nullptr);
    void TearDown() override { ReleaseDC(nullptr, dc); }

    // Returns a copy of all 256 hardware entries as they are now; a later change needs a new call.
    std::vector<PALETTEENTRY> System() {
        std::vector<PALETTEENTRY> entries(256);
        EXPECT_EQ(GetSystemPaletteEntries(dc, 0, 256, entries.data()), 256u);
        return entries;
    }
};

uint32_t Rgb(const PALETTEENTRY& e) {
    // Drops peFlags, so comparisons concern the colour alone.
    return (uint32_t(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
}

TEST_F(PaletteTest, StaticColoursSitAtBothEndsInTheStandardOrder) {
    std::vector<PALETTEENTRY> entries = System();
    const uint32_t first[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
    const uint32_t last[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                               0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Rgb(entries[i]), first[i]) << i;
        // The upper ten static colours fill slots 246 to 255, so red, the fourth in the list, sits
        // at 249.
        EXPECT_EQ(Rgb(entries[246 + i]), last[i]) << 246 + i;
    }
    EXPECT_EQ(GetSystemPaletteUse(dc), UINT(SYSPAL_STATIC));
    EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), 256);
    EXPECT_EQ(GetDeviceCaps(dc, NUMRESERVED), 20);
}

// With the static colours 236 slots are free; without them 254 (black and white stay).
TEST_F(PaletteTest, ReservedEntriesEachTakeASlotOfTheirOwn) {
    struct Case {
        UINT use;
        UINT expectedSlots;
    };
    // 256 less the 20 static colours leaves 236, fewer than the 254 entries asked for; 256 less
    // black and white leaves 254, just enough for all of them.
    for (Case c : {Case{SYSPAL_STATIC, 236}, Case{SYSPAL_NOSTATIC, 254}}) {
        SCOPED_TRACE(c.use);
        SetSystemPaletteUse(dc, c.use);
        // 254 entries, all the same grey: reserved entries never share a slot.
        std::vector<uint32_t> colours(254, 0x404040);
        Palette log = MakePalette(colours, PC_RESERVED);
        HPALETTE palette = CreatePalette(log.Log());
        ASSERT_NE(palette, nullptr);
        HPALETTE previous = SelectPalette(dc, palette, FALSE);
        // Forgets any earlier mapping, so the next RealizePalette assigns slots from the beginning
        // under the use just set.
        UnrealizeObject(palette);
        EXPECT_EQ(RealizePalette(dc), c.expectedSlots);
        std::vector<PALETTEENTRY> entries = System();
        // Black and white hold the two end slots in both modes.
        EXPECT_EQ(Rgb(entries[0]), 0x000000u);
        EXPECT_EQ(Rgb(entries[255]), 0xFFFFFFu);
        int grey = 0;
        for (const PALETTEENTRY& e : entries) grey += Rgb(e) == 0x404040;
        // Counting the grey slots shows that equal colours were not merged: one shared slot would
        // give 1 here.
        EXPECT_EQ(grey, int(c.expectedSlots));
        // The palette must leave the DC before it is deleted, as a selected object is still in
        // use.
        SelectPalette(dc, previous, FALSE);
        DeleteObject(palette);
    }
}

TEST_F(PaletteTest, OrdinaryEntriesShareMatchingColours) {
    // Red and white are static colours; only the two new colours take slots.
    Palette log = MakePalette({0xFF0000, 0x123456, 0xFFFFFF, 0x654321}, 0);
    HPALETTE palette = CreatePalette(log.Log());
    SelectPalette(dc, palette, FALSE);
    EXPECT_EQ(RealizePalette(dc), 2u);
    // Realising again without a change takes nothing.
    EXPECT_EQ(RealizePalette(dc), 0u);
    SetPixel(dc, 0, 0, PALETTEINDEX(0));
    SetPixel(dc, 1, 0, PALETTEINDEX(1));
    // Logical entry 0 is red, which was matched to the static red at 246 + 3 rather than given a
    // new slot.
    EXPECT_EQ(ScreenIndex(0, 0), 249);
    EXPECT_EQ(ScreenPixel(1, 0), 0x123456u);
    DeleteObject(palette);
}

// The fade of the saver: the picture is drawn once while its colours are black, then only
// the palette changes and the screen follows.
TEST_F(PaletteTest, AnimationChangesTheScreenWithoutDrawing) {
    const std::vector<uint32_t> colours = {0xE0A040, 0x20F0FF, 0x808080, 0xFF0000};
    SetSystemPaletteUse(dc, SYSPAL_NOSTATIC);
    Palette log = MakePalette(colours, PC_RESERVED);
    HPALETTE palette = CreatePalette(log.Log());
    SelectPalette(dc, palette, FALSE);
    UnrealizeObject(palette);
    RealizePalette(dc);
    // The replacement entries carry PC_RESERVED again, as AnimatePalette takes over the flags with
    // the colours, and without it the later steps would have nothing to animate.
    std::vector<PALETTEENTRY> black(4, PALETTEENTRY{0, 0, 0, PC_RESERVED});
    ASSERT_TRUE(AnimatePalette(palette, 0, 4, black.data()));

    // An 8 x 4 picture of the four colours in columns pairs, drawn with palette indices.
    std::vector<uint8_t> bits;
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 8; ++x) bits.push_back(uint8_t(x / 2));
    // The four zero colours only give the header its table, which WithIndices replaces by logical
    // entries 0 to 3. Rows of 8 bytes need no padding.
    Dib dib = WithIndices(MakeDib(8, 4, 8, {0, 0, 0, 0}, bits), {0, 1, 2, 3});
    ASSERT_EQ(StretchDIBits(dc, 0, 0, 8, 4, 0, 0, 8, 4, dib.bits.data(), dib.Info(), DIB_PAL_COLORS,
                            SRCCOPY),
              4);
    // The picture is on the screen but shows nothing yet, because its four entries were animated
    // to black before drawing.
    for (uint32_t pixel : winhost::ScreenRgb()) EXPECT_EQ(pixel, 0u);
    // Kept for the comparison at the end: the colours may change, these indices may not.
    const std::vector<uint8_t> drawn = ScreenIndices();

    // Two steps as the saver takes them: the components above 226 first, then all.
    for (int level : {226, 0}) {
        std::vector<PALETTEENTRY> step(4);
        for (int i = 0; i < 4; ++i) {
            auto part = [&](int shift) {
                // Each component loses the level and stops at 0. At level 226 the colour 0x20F0FF
                // has 32, 240 and 255, giving 0, 14 and 29, so 0x000E1D; level 0 gives the full
                // colour.
                int v = (colours[i] >> shift) & 0xFF;
                return BYTE(v > level ? v - level : 0);
            };
            step[i] = PALETTEENTRY{part(16), part(8), part(0), PC_RESERVED};
        }
        AnimatePalette(palette, 0, 4, step.data());
        for (int x = 0; x < 8; ++x) {
            // The columns come in pairs, so x 4 and x 5 both show entry 2.
            const PALETTEENTRY& e = step[x / 2];
            EXPECT_EQ(ScreenPixel(x, 3), Rgb(e)) << "level " << level << " x " << x;
        }
    }
    EXPECT_EQ(ScreenIndices(), drawn);  // no pixel was drawn again
    for (int x = 0; x < 8; ++x) EXPECT_EQ(ScreenPixel(x, 0), colours[x / 2]);
    DeleteObject(palette);
}

TEST_F(PaletteTest, OnlyRealisedReservedEntriesAnimate) {
    Palette plainLog = MakePalette({0x102030}, 0);
    HPALETTE plain = CreatePalette(plainLog.Log());
    SelectPalette(dc, plain, FALSE);
    RealizePalette(dc);
    SetPixel(dc, 0, 0, PALETTEINDEX(0));
    PALETTEENTRY white{255, 255, 255, PC_RESERVED};
    // The flag in the new entry does not help: what counts is that the palette's own entry was
    // made without PC_RESERVED.
    AnimatePalette(plain, 0, 1, &white);
    EXPECT_EQ(ScreenPixel(0, 0), 0x102030u);  // not reserved: unchanged

    // A reserved palette that was never realised changes its entries, not the screen.
    Palette reservedLog = MakePalette({0x405060}, PC_RESERVED);
    HPALETTE reserved = CreatePalette(reservedLog.Log());
    // Taken before the call, so that every hardware slot can be compared, not just one that might
    // have been used.
    std::vector<PALETTEENTRY> before = System();
    AnimatePalette(reserved, 0, 1, &white);
    EXPECT_EQ(System().size(), before.size());
    for (size_t i = 0; i < 256; ++i) EXPECT_EQ(Rgb(System()[i]), Rgb(before[i]));
    PALETTEENTRY entry{};
    // Reads the logical palette itself, where the new white did arrive.
    GetPaletteEntries(reserved, 0, 1, &entry);
    EXPECT_EQ(Rgb(entry), 0xFFFFFFu);
    DeleteObject(plain);
    DeleteObject(reserved);
}

TEST_F(PaletteTest, StaticUseBringsTheStaticColoursBack) {
    // The call returns the use that was in force before it, which is how both switches in this
    // test are checked.
    EXPECT_EQ(SetSystemPaletteUse(dc, SYSPAL_NOSTATIC), UINT(SYSPAL_STATIC));
    Palette log = MakePalette(std::vector<uint32_t>(254, 0x00FF80), PC_RESERVED);
    HPALETTE palette = CreatePalette(log.Log());
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    // Slot 1 holds a static colour in the other mode; here it is free and one of the 254 reserved
    // entries takes it.
    EXPECT_EQ(Rgb(System()[1]), 0x00FF80u);
    EXPECT_EQ(SetSystemPaletteUse(dc, SYSPAL_STATIC), UINT(SYSPAL_NOSTATIC));
    // Read with no realisation in between: the switch alone has to put the static colours back.
    std::vector<PALETTEENTRY> entries = System();
    EXPECT_EQ(Rgb(entries[1]), 0x800000u);
    EXPECT_EQ(Rgb(entries[254]), 0x00FFFFu);
    DeleteObject(palette);
}

TEST_F(PaletteTest, NearestIndexAndRejectedPalettes) {
    Palette log = MakePalette({0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, 0);
    HPALETTE palette = CreatePalette(log.Log());
    struct Case {
        COLORREF colour;
        UINT index;
    };
    // None but the last is an exact match. RGB(200, 200, 200) is 55 away from white in each
    // component and 200 away from black, so it gives index 4.
    for (Case c : {Case{RGB(250, 10, 10), 1}, Case{RGB(10, 10, 200), 3},
                   Case{RGB(200, 200, 200), 4}, Case{RGB(20, 20, 20), 0}, Case{RGB(0, 255, 0), 2}})
        EXPECT_EQ(GetNearestPaletteIndex(palette, c.colour), c.index) << std::hex << c.colour;
    EXPECT_EQ(GetNearestPaletteIndex(nullptr, 0), CLR_INVALID);
    // The same block was accepted above with version 0x300, so the version alone causes the
    // refusal.
    log.Log()->palVersion = 0x200;
    EXPECT_EQ(CreatePalette(log.Log()), nullptr);
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
    DeleteObject(palette);
}

TEST(PaletteTrueColour, NoHardwarePaletteButLogicalColours) {
    winhost::testing::TestMachine machine{ScreenIni(4, 2, 24)};
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), 0);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 24);
    EXPECT_EQ(GetSystemPaletteUse(dc), UINT(SYSPAL_ERROR));
    Palette log = MakePalette({0x112233, 0x445566}, PC_RESERVED);
    HPALETTE palette = CreatePalette(log.Log());
    SelectPalette(dc, palette, FALSE);
    // Without a hardware palette no slot can change, so the count is 0, yet the selected palette
    // still supplies colours for the drawing below.
    EXPECT_EQ(RealizePalette(dc), 0u);
    // The two pixels are 0 and 1, followed by two padding bytes. The index table {1, 0} swaps
    // them: pixel 0 leads to entry 1, which is 0x445566.
    Dib dib = WithIndices(MakeDib(2, 1, 8, {0, 0}, {0, 1, 0, 0}), {1, 0});
    StretchDIBits(dc, 0, 0, 2, 1, 0, 0, 2, 1, dib.bits.data(), dib.Info(), DIB_PAL_COLORS, SRCCOPY);
    EXPECT_EQ(ScreenPixel(0, 0), 0x445566u);
    EXPECT_EQ(ScreenPixel(1, 0), 0x112233u);
    ReleaseDC(nullptr, dc);
    DeleteObject(palette);
}

}  // namespace
