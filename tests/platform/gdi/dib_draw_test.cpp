// Drawing device-independent bitmaps: colour uses, depths, RLE, stretching and clipping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "gdi/dib_draw.h"
#include "gdi_test_machine.h"

using namespace gdi_test;

namespace {

// A 4 x 2 picture of four colours, top row red green blue white, bottom row the reverse.
const std::vector<uint32_t> kColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
const uint32_t kTop[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
const uint32_t kBottom[4] = {0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000};

// The picture in one depth: rows bottom-up, each padded to 32 bits.
Dib PictureInDepth(int bitCount) {
    const uint8_t index[2][4] = {{3, 2, 1, 0}, {0, 1, 2, 3}};  // bottom row first
    std::vector<uint8_t> bits;
    std::vector<uint32_t> table = kColours;
    for (int row = 0; row < 2; ++row) {
        std::vector<uint8_t> line;
        for (int x = 0; x < 4; ++x) {
            uint32_t c = kColours[index[row][x]];
            uint8_t i = index[row][x];
            switch (bitCount) {
                case 1:
                    if (x == 0) line.push_back(0);
                    line[0] |= uint8_t((i & 1) << (7 - x));
                    break;
                case 4:
                    if (x % 2 == 0)
                        line.push_back(uint8_t(i << 4));
                    else
                        line.back() |= i;
                    break;
                case 8:
                    line.push_back(i);
                    break;
                case 16: {
                    uint16_t v = uint16_t((((c >> 19) & 31) << 10) | (((c >> 11) & 31) << 5) |
                                          ((c >> 3) & 31));
                    line.push_back(uint8_t(v));
                    line.push_back(uint8_t(v >> 8));
                    break;
                }
                case 24:
                    line.insert(line.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
                    break;
                case 32:
                    line.insert(line.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
                    break;
            }
        }
        while (line.size() % 4) line.push_back(0);
        bits.insert(bits.end(), line.begin(), line.end());
    }
    if (bitCount == 1) table = {0xFF0000, 0x00FF00};  // two colours: index bit 0 only
    if (bitCount > 8) table.clear();
    return MakeDib(4, 2, bitCount, table, bits);
}

TEST(DibDraw, EveryDepthDrawsThePicture) {
    for (int bitCount : {4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bitCount);
        winhost::testing::TestMachine machine{ScreenIni(4, 2, 32)};
        HDC dc = GetDC(nullptr);
        Dib dib = PictureInDepth(bitCount);
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 2, 0, 0, 4, 2, dib.bits.data(), dib.Info(),
                                DIB_RGB_COLORS, SRCCOPY),
                  2);
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(ScreenPixel(x, 0), kTop[x]) << x;
            EXPECT_EQ(ScreenPixel(x, 1), kBottom[x]) << x;
        }
        ReleaseDC(nullptr, dc);
    }
    // One bit per pixel: odd indices are green, even ones red.
    winhost::testing::TestMachine machine{ScreenIni(4, 2, 32)};
    HDC dc = GetDC(nullptr);
    Dib dib = PictureInDepth(1);
    StretchDIBits(dc, 0, 0, 4, 2, 0, 0, 4, 2, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(ScreenPixel(x, 0), (x % 2) ? 0x00FF00u : 0xFF0000u);
    ReleaseDC(nullptr, dc);
}

// Sixteen bits with BI_BITFIELDS: the masks after the header say 5-6-5.
TEST(DibDraw, BitFieldsGiveTheChannels) {
    winhost::testing::TestMachine machine{ScreenIni(2, 1, 32)};
    HDC dc = GetDC(nullptr);
    Dib dib = MakeDib(2, 1, 16, {}, {0x00, 0xF8, 0xE0, 0x07}, BI_BITFIELDS);  // red, green
    const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
    dib.info.resize(sizeof(BITMAPINFOHEADER) + sizeof masks);
    std::memcpy(dib.info.data() + sizeof(BITMAPINFOHEADER), masks, sizeof masks);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 1, 0, 0, 2, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS,
                            SRCCOPY),
              1);
    EXPECT_EQ(ScreenPixel(0, 0), 0xFF0000u);
    EXPECT_EQ(ScreenPixel(1, 0), 0x00FF00u);
    ReleaseDC(nullptr, dc);
}

TEST(DibDraw, TopDownRowsComeFirstWithANegativeHeight) {
    winhost::testing::TestMachine machine{ScreenIni(4, 2, 32)};
    HDC dc = GetDC(nullptr);
    Dib dib = PictureInDepth(8);
    dib.Header().biHeight = -2;  // the stored first row is now the top one
    StretchDIBits(dc, 0, 0, 4, 2, 0, 0, 4, 2, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(ScreenPixel(x, 0), kBottom[x]);
    ReleaseDC(nullptr, dc);
}

TEST(DibDraw, RgbColoursTakeTheNearestSystemPaletteEntry) {
    winhost::testing::TestMachine machine{ScreenIni(4, 1, 8)};
    HDC dc = GetDC(nullptr);
    // Against the static colours only: near red, near navy, near silver, pure white.
    Dib dib = MakeDib(4, 1, 8, {0xFA0505, 0x000082, 0xC8C8C8, 0xFFFFFF}, {0, 1, 2, 3});
    StretchDIBits(dc, 0, 0, 4, 1, 0, 0, 4, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(ScreenIndex(0, 0), 249);
    EXPECT_EQ(ScreenIndex(1, 0), 4);
    EXPECT_EQ(ScreenIndex(2, 0), 7);
    EXPECT_EQ(ScreenIndex(3, 0), 255);
    ReleaseDC(nullptr, dc);
}

TEST(DibDraw, PaletteColoursIndexTheSelectedPalette) {
    winhost::testing::TestMachine machine{ScreenIni(4, 1, 8)};
    HDC dc = GetDC(nullptr);
    Palette log = MakePalette({0x123456, 0x234567, 0x345678}, 0);
    HPALETTE palette = CreatePalette(log.Log());
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    // Table entry 0 -> palette entry 2, 1 -> 0, 2 -> 1; pixel 3 lies beyond the table.
    Dib dib = WithIndices(MakeDib(4, 1, 8, {0, 0, 0}, {0, 1, 2, 1}), {2, 0, 1});
    StretchDIBits(dc, 0, 0, 4, 1, 0, 0, 4, 1, dib.bits.data(), dib.Info(), DIB_PAL_COLORS, SRCCOPY);
    EXPECT_EQ(ScreenPixel(0, 0), 0x345678u);
    EXPECT_EQ(ScreenPixel(1, 0), 0x123456u);
    EXPECT_EQ(ScreenPixel(2, 0), 0x234567u);
    EXPECT_EQ(ScreenIndex(1, 0), ScreenIndex(3, 0));
    // Palette colours need a table: a 24-bit picture cannot use them.
    Dib deep = PictureInDepth(24);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 2, 0, 0, 4, 2, deep.bits.data(), deep.Info(),
                            DIB_PAL_COLORS, SRCCOPY),
              0);
    ReleaseDC(nullptr, dc);
    DeleteObject(palette);
}

// A 1:1 copy takes its own row path: it must land the same slots as the per-pixel path
// (NOTSRCCOPY, inverted back) for a wide picture drawn from an offset, partly off the
// screen, from a block that stops partway through its top row.
TEST(DibDraw, UnscaledCopyMatchesThePerPixelPath) {
    const int width = 150, height = 3, stride = 152;
    std::vector<uint32_t> colours;
    for (uint32_t i = 0; i < 256; ++i) colours.push_back((i * 0x9E3779B1u) & 0xFFFFFF);
    std::vector<uint8_t> bits(size_t(stride) * height - 100);  // the top row holds 52 pixels
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t(i * 7 + 3);
    std::vector<uint16_t> indices(256);
    for (int i = 0; i < 256; ++i) indices[size_t(i)] = uint16_t((i * 5) % 200);
    for (UINT use : {DIB_RGB_COLORS, DIB_PAL_COLORS}) {
        SCOPED_TRACE(use);
        Dib dib = MakeDib(width, height, 8, colours, bits);
        if (use == DIB_PAL_COLORS) dib = WithIndices(dib, indices);
        std::vector<uint8_t> drawn[2];
        for (int pass = 0; pass < 2; ++pass) {
            winhost::testing::TestMachine machine{ScreenIni(140, 4, 8)};
            HDC dc = GetDC(nullptr);
            Palette log = MakePalette({colours.begin(), colours.begin() + 200}, 0);
            HPALETTE palette = CreatePalette(log.Log());
            SelectPalette(dc, palette, FALSE);
            RealizePalette(dc);
            // Source columns 3..149 at x = -5: columns 8..147 are on the screen.
            winhost::gdi::DibRequest request{
                -5, 1,         width - 3, height, 3,
                0,  width - 3, height,    use,    DWORD(pass == 0 ? SRCCOPY : NOTSRCCOPY)};
            winhost::gdi::DrawDibBounded(dc, request, dib.info.data(), dib.info.size(),
                                         dib.bits.data(), dib.bits.size());
            drawn[pass] = ScreenIndices();
            ReleaseDC(nullptr, dc);
            DeleteObject(palette);
        }
        const uint8_t before = drawn[0][0];  // row 0 is never drawn on
        int differing = 0, untouched = 0;
        for (size_t i = 0; i < drawn[0].size(); ++i) {
            if (drawn[0][i] == before && drawn[1][i] == before)
                ++untouched;
            else if (drawn[0][i] != uint8_t(~drawn[1][i]))
                ++differing;
        }
        EXPECT_EQ(differing, 0);
        // Row 0, and on row 1 the 96 columns whose source lies past the end of the block.
        EXPECT_EQ(untouched, 140 + 96);
    }
}

// The same for a 24-bit picture on a 32-bit screen, whose rows are copied triplet by
// triplet: the block stops 50 pixels into its top row.
TEST(DibDraw, Unscaled24BitCopyMatchesThePerPixelPath) {
    const int width = 150, height = 3, stride = 452;
    std::vector<uint8_t> bits(size_t(stride) * height - 300);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t(i * 7 + 3);
    Dib dib = MakeDib(width, height, 24, {}, bits);
    std::vector<uint32_t> drawn[2];
    for (int pass = 0; pass < 2; ++pass) {
        winhost::testing::TestMachine machine{ScreenIni(140, 4, 32)};
        HDC dc = GetDC(nullptr);
        winhost::gdi::DibRequest request{
            -5, 1,         width - 3, height,         3,
            0,  width - 3, height,    DIB_RGB_COLORS, DWORD(pass == 0 ? SRCCOPY : NOTSRCCOPY)};
        winhost::gdi::DrawDibBounded(dc, request, dib.info.data(), dib.info.size(), dib.bits.data(),
                                     dib.bits.size());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 140; ++x) drawn[pass].push_back(ScreenPixel(x, y));
        ReleaseDC(nullptr, dc);
    }
    const uint32_t before = drawn[0][0];
    int differing = 0, untouched = 0;
    for (size_t i = 0; i < drawn[0].size(); ++i) {
        if (drawn[0][i] == before && drawn[1][i] == before)
            ++untouched;
        else if (drawn[0][i] != (~drawn[1][i] & 0xFFFFFF))
            ++differing;
    }
    EXPECT_EQ(differing, 0);
    // Row 0, and on row 1 the 98 columns whose source lies past the end of the block.
    EXPECT_EQ(untouched, 140 + 98);
    // Blue, green and red in that order: the first pixel shown is source column 8.
    const uint8_t* first = bits.data() + size_t(stride) * 2 + 3 * 8;
    EXPECT_EQ(drawn[0][140], (uint32_t(first[2]) << 16) | (uint32_t(first[1]) << 8) | first[0]);
}

// A 24-bit picture stretched onto a 32-bit screen, whose rows go through a column table: the
// same pixels as the per-pixel path (drawn inverted by NOTSRCCOPY) for enlargements,
// reductions, views partly outside the picture and places partly off the screen.
TEST(DibDraw, Stretched24BitDrawMatchesThePerPixelPath) {
    const int width = 37, height = 23;
    const int stride = (width * 3 + 3) / 4 * 4;
    std::vector<uint8_t> bits(size_t(stride) * height);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t(i * 13 + 5);
    Dib dib = MakeDib(width, height, 24, {}, bits);
    struct Case {
        const char* name;
        int x, y, w, h, sx, sy, sw, sh;
    } cases[] = {
        {"enlarged", 0, 0, 60, 40, 0, 0, width, height},
        {"reduced", 3, 2, 20, 11, 0, 0, width, height},
        {"a moving view", 0, 0, 64, 40, 5, 3, 30, 18},
        {"a view past the left and bottom", 0, 0, 64, 40, -6, -4, 30, 18},
        {"a view past the right and top", 0, 0, 64, 40, 20, 15, 30, 18},
        {"off the screen's edges", -9, -7, 80, 52, 2, 1, 33, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> drawn[2];
        for (int pass = 0; pass < 2; ++pass) {
            winhost::testing::TestMachine machine{ScreenIni(64, 40, 32)};
            HDC dc = GetDC(nullptr);
            StretchDIBits(dc, c.x, c.y, c.w, c.h, c.sx, c.sy, c.sw, c.sh, dib.bits.data(),
                          dib.Info(), DIB_RGB_COLORS, pass == 0 ? SRCCOPY : NOTSRCCOPY);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 64; ++x) drawn[pass].push_back(ScreenPixel(x, y));
            ReleaseDC(nullptr, dc);
        }
        const uint32_t before = 0;
        int differing = 0, untouched = 0;
        for (size_t i = 0; i < drawn[0].size(); ++i) {
            if (drawn[0][i] == before && drawn[1][i] == before)
                ++untouched;
            else if (drawn[0][i] != (~drawn[1][i] & 0xFFFFFF))
                ++differing;
        }
        EXPECT_EQ(differing, 0);
        EXPECT_LT(untouched, int(drawn[0].size()));
    }
}

TEST(DibDraw, StretchingRepeatsAndDropsPixels) {
    winhost::testing::TestMachine machine{ScreenIni(8, 4, 32)};
    HDC dc = GetDC(nullptr);
    Dib dib = PictureInDepth(8);
    StretchDIBits(dc, 0, 0, 8, 4, 0, 0, 4, 2, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
    for (int y = 0; y < 4; ++y) {
        // (Not "(c ? kTop : kBottom)[i]": GCC 12 with the sanitizers ignores the index there.)
        const uint32_t* row = y < 2 ? kTop : kBottom;
        for (int x = 0; x < 8; ++x) EXPECT_EQ(ScreenPixel(x, y), row[x / 2]) << x << "," << y;
    }
    // Halved: every other column of the top row.
    StretchDIBits(dc, 0, 0, 2, 1, 0, 0, 4, 2, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(ScreenPixel(0, 0), kTop[0]);
    EXPECT_EQ(ScreenPixel(1, 0), kTop[2]);
    ReleaseDC(nullptr, dc);
}

// The source rectangle's y counts from the bottom of a bottom-up picture, as the saver's
// horizontal wipe relies on.
TEST(DibDraw, SourceRowsCountFromTheBottom) {
    winhost::testing::TestMachine machine{ScreenIni(4, 2, 32)};
    HDC dc = GetDC(nullptr);
    Dib dib = PictureInDepth(8);
    StretchDIBits(dc, 0, 0, 4, 1, 0, 0, 4, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(ScreenPixel(x, 0), kBottom[x]);
    StretchDIBits(dc, 0, 1, 2, 1, 2, 1, 2, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(ScreenPixel(0, 1), kTop[2]);
    EXPECT_EQ(ScreenPixel(1, 1), kTop[3]);
    ReleaseDC(nullptr, dc);
}

// Every screen pixel is the picture's pixel where the picture lands, else untouched.
TEST(DibDraw, ClippingAtEveryEdgeAndNegativePositions) {
    struct Case {
        int x, y;
    };
    for (Case c : {Case{-3, -1}, Case{-2, 3}, Case{5, -1}, Case{6, 3}, Case{-10, 0}, Case{0, 9},
                   Case{2, 1}}) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        winhost::testing::TestMachine machine{ScreenIni(8, 4, 32)};
        HDC dc = GetDC(nullptr);
        RECT all{0, 0, 8, 4};
        HBRUSH grey = CreateSolidBrush(RGB(0x40, 0x40, 0x40));
        FillRect(dc, &all, grey);
        Dib dib = PictureInDepth(8);
        StretchDIBits(dc, c.x, c.y, 4, 2, 0, 0, 4, 2, dib.bits.data(), dib.Info(), DIB_RGB_COLORS,
                      SRCCOPY);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                int px = x - c.x, py = y - c.y;
                const uint32_t* row = py == 0 ? kTop : kBottom;
                uint32_t expected = (px >= 0 && px < 4 && py >= 0 && py < 2) ? row[px] : 0x404040u;
                EXPECT_EQ(ScreenPixel(x, y), expected) << x << "," << y;
            }
        ReleaseDC(nullptr, dc);
        DeleteObject(grey);
    }
}

TEST(DibDraw, SetDIBitsToDeviceDrawsABandOfScanLines) {
    winhost::testing::TestMachine machine{ScreenIni(4, 2, 32)};
    HDC dc = GetDC(nullptr);
    Dib dib = PictureInDepth(8);
    // Only scan line 1 (the top row, counted from the bottom) is in the block.
    std::vector<uint8_t> band(dib.bits.begin() + 4, dib.bits.end());
    EXPECT_EQ(
        SetDIBitsToDevice(dc, 0, 0, 4, 2, 0, 0, 1, 1, band.data(), dib.Info(), DIB_RGB_COLORS), 1);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(ScreenPixel(x, 0), kTop[x]);
        EXPECT_EQ(ScreenPixel(x, 1), 0u);
    }
    ReleaseDC(nullptr, dc);
}

// An RLE4 picture 6 x 3, built code by code, and its uncompressed twin. The middle row
// skips two pixels with a delta, which the screen keeps.
TEST(DibDraw, Rle4DrawsLikeItsUncompressedTwin) {
    const std::vector<uint32_t> table = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    const std::vector<uint8_t> rle = {
        4, 0x12,              // bottom row: 1 2 1 2
        0, 3,    0x34, 0x40,  // absolute: 3 4 4, the last past the row's end
        0, 0,                 // end of line
        2, 0x33,              // middle row: 3 3
        0, 2,    2,    0,     // delta: two pixels right
        2, 0x11,              // 1 1
        0, 0,                 //
        6, 0x40,              // top row: 4 0 4 0 4 0
        0, 1,                 // end of picture
    };
    Dib compressed = MakeDib(6, 3, 4, table, rle, BI_RLE4);
    const std::vector<uint8_t> plain = {0x12, 0x12, 0x34, 0x00,   // 1 2 1 2 3 4 (4 bytes)
                                        0x33, 0x00, 0x11, 0x00,   // 3 3 _ _ 1 1
                                        0x40, 0x40, 0x40, 0x00};  // 4 0 4 0 4 0
    Dib twin = MakeDib(6, 3, 4, table, plain);
    auto draw = [&](const Dib& dib) {
        winhost::testing::TestMachine machine{ScreenIni(6, 3, 32)};
        HDC dc = GetDC(nullptr);
        RECT all{0, 0, 6, 3};
        HBRUSH grey = CreateSolidBrush(RGB(0x40, 0x40, 0x40));
        FillRect(dc, &all, grey);
        StretchDIBits(dc, 0, 0, 6, 3, 0, 0, 6, 3, dib.bits.data(), dib.Info(), DIB_RGB_COLORS,
                      SRCCOPY);
        DeleteObject(grey);
        ReleaseDC(nullptr, dc);
        return winhost::ScreenRgb();
    };
    std::vector<uint32_t> fromRle = draw(compressed), fromPlain = draw(twin);
    // The skipped pixels keep the grey; elsewhere both agree.
    for (int i = 0; i < 18; ++i) {
        if (i == 8 || i == 9) {
            EXPECT_EQ(fromRle[i], 0x404040u) << i;
        } else {
            EXPECT_EQ(fromRle[i], fromPlain[i]) << i;
        }
    }
    EXPECT_EQ(fromPlain[0], 0xFFFFFFu);   // top left: 4 = white
    EXPECT_EQ(fromPlain[12], 0xFF0000u);  // bottom left: 1 = red
}

// Streams that break the rules draw what they hold and stop: a run past the end of its
// row, a delta out of the picture, an absolute run cut off by the end of the block.
TEST(DibDraw, MalformedRle8DrawsWhatItCan) {
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        std::vector<uint32_t> bottomRow;  // 4 pixels; grey where nothing was drawn
    };
    const uint32_t G = 0x404040, R = 0xFF0000, B = 0x0000FF;
    const std::vector<Case> cases = {
        {"run past the row", {9, 1, 0, 1}, {R, R, R, R}},
        {"delta out of the picture", {2, 2, 0, 2, 200, 200, 3, 1}, {B, B, G, G}},
        {"absolute run cut short", {1, 1, 0, 5, 2, 2}, {R, B, B, G}},
        {"no end of picture", {2, 1}, {R, R, G, G}},
        {"lone escape byte", {1, 2, 0}, {B, G, G, G}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        winhost::testing::TestMachine machine{ScreenIni(4, 2, 32)};
        HDC dc = GetDC(nullptr);
        RECT all{0, 0, 4, 2};
        HBRUSH grey = CreateSolidBrush(RGB(0x40, 0x40, 0x40));
        FillRect(dc, &all, grey);
        // The block is exactly the stream: biSizeImage bounds what is read.
        std::vector<uint8_t> block = c.stream;
        Dib dib = MakeDib(4, 2, 8, {0, R, B}, block, BI_RLE8);
        StretchDIBits(dc, 0, 0, 4, 2, 0, 0, 4, 2, dib.bits.data(), dib.Info(), DIB_RGB_COLORS,
                      SRCCOPY);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(ScreenPixel(x, 1), c.bottomRow[x]) << x;
        for (int x = 0; x < 4; ++x) EXPECT_EQ(ScreenPixel(x, 0), G) << "top " << x;
        DeleteObject(grey);
        ReleaseDC(nullptr, dc);
    }
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

// ImageMagick writes the same picture as RLE8 and uncompressed; both draw alike.
TEST(DibDraw, Rle8FromImageMagickDrawsLikeItsUncompressedTwin) {
    if (std::system("command -v convert > /dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
    winhost::testing::TestMachine scratch;
    std::filesystem::path folder = scratch.prefix();
    std::string base =
        "convert -size 37x13 xc:navy -fill yellow -draw \"rectangle 3,2 20,9\" "
        "-fill red -draw \"line 0,12 36,0\" -fill white -draw \"point 36,12\" "
        "-type Palette -colors 8 ";
    std::string rlePath = (folder / "rle.bmp").string(),
                plainPath = (folder / "plain.bmp").string();
    ASSERT_EQ(std::system((base + "-compress RLE BMP3:" + rlePath).c_str()), 0);
    ASSERT_EQ(std::system((base + "-compress None BMP3:" + plainPath).c_str()), 0);
    auto draw = [](const std::vector<uint8_t>& file, DWORD expectedCompression) {
        winhost::testing::TestMachine machine{ScreenIni(37, 13, 32)};
        HDC dc = GetDC(nullptr);
        BITMAPFILEHEADER fileHeader;
        std::memcpy(&fileHeader, file.data(), sizeof fileHeader);
        // The header follows the 14-byte file header: copy it to where it is aligned.
        size_t infoSize = fileHeader.bfOffBits - sizeof fileHeader;
        std::vector<uint32_t> aligned((infoSize + 3) / 4);
        std::memcpy(aligned.data(), file.data() + sizeof fileHeader, infoSize);
        const auto* info = reinterpret_cast<const BITMAPINFO*>(aligned.data());
        EXPECT_EQ(info->bmiHeader.biCompression, expectedCompression);
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 37, 13, 0, 0, 37, 13, file.data() + fileHeader.bfOffBits,
                                info, DIB_RGB_COLORS, SRCCOPY),
                  13);
        ReleaseDC(nullptr, dc);
        return winhost::ScreenRgb();
    };
    std::vector<uint32_t> fromRle = draw(ReadFile(rlePath), BI_RLE8);
    std::vector<uint32_t> fromPlain = draw(ReadFile(plainPath), BI_RGB);
    EXPECT_EQ(fromRle, fromPlain);
    EXPECT_EQ(fromPlain[5 * 37 + 10], 0xFFFF00u);  // inside the yellow rectangle
    EXPECT_EQ(fromPlain[12 * 37 + 36], 0xFFFFFFu);
}

TEST(DibDraw, RejectsHeadersItCannotDraw) {
    winhost::testing::TestMachine machine{ScreenIni(4, 2, 32)};
    HDC dc = GetDC(nullptr);
    struct Case {
        const char* what;
        void (*spoil)(BITMAPINFOHEADER&);
    };
    const Case cases[] = {
        {"bit count 3", [](BITMAPINFOHEADER& h) { h.biBitCount = 3; }},
        {"zero width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"zero height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
        {"unknown compression", [](BITMAPINFOHEADER& h) { h.biCompression = 7; }},
        {"RLE8 at 4 bits",
         [](BITMAPINFOHEADER& h) {
             h.biCompression = BI_RLE8;
             h.biBitCount = 4;
         }},
        {"top-down RLE",
         [](BITMAPINFOHEADER& h) {
             h.biCompression = BI_RLE8;
             h.biHeight = -2;
         }},
        {"header size 20", [](BITMAPINFOHEADER& h) { h.biSize = 20; }},
    };
    for (const Case& c : cases) {
        Dib dib = PictureInDepth(8);
        c.spoil(dib.Header());
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 2, 0, 0, 4, 2, dib.bits.data(), dib.Info(),
                                DIB_RGB_COLORS, SRCCOPY),
                  0)
            << c.what;
    }
    for (uint32_t pixel : winhost::ScreenRgb()) EXPECT_EQ(pixel, 0u);
    ReleaseDC(nullptr, dc);
}

}  // namespace
