/*
 * Feeds ReduceColours with pictures made in memory and checks the palette, the 8-bit indices and
 * the colour count that it returns. Make lays out a device-independent bitmap from a function of x
 * and y, so a test can compute the expected colour of a pixel again and compare it with the
 * palette entry its index selects. The caller supplies both outputs: a palette with room for the
 * maximum, and an index buffer of IndexedRowStride(width) bytes for each row. A count of 0 means
 * that the picture was refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include <winhost/testing.h>

#include "slideshow/colour_reduction.h"

namespace {

struct Picture {
    // The braces zero the fields that Make leaves alone, so biCompression is BI_RGB.
    BITMAPINFOHEADER header{};
    std::vector<BYTE> bits;
};

// A bottom-up picture of `bitCount` bits whose pixel (x, y) is colour(x, y) = 0xRRGGBB.
template <typename Colour>
Picture Make(int width, int height, int bitCount, Colour colour) {
    Picture p;
    p.header.biSize = 40;
    p.header.biWidth = width;
    p.header.biHeight = height;
    p.header.biPlanes = 1;
    p.header.biBitCount = static_cast<WORD>(bitCount);
    // Rows are padded to a multiple of four bytes. At 37 pixels of 24 bits that is (888 + 31) / 32
    // = 28 words, or 112 bytes for 111 bytes of pixels.
    uint32_t stride = ((width * bitCount + 31) / 32) * 4;
    p.bits.assign(static_cast<size_t>(stride) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t c = colour(x, y);
            BYTE* at = p.bits.data() + static_cast<size_t>(y) * stride + x * (bitCount / 8);
            if (bitCount == 16) {
                // Keeps the top five bits of each channel in the order red, green, blue from the
                // high end. 0xF80000 gives red 31 and is stored as 0x7C00.
                uint16_t v = static_cast<uint16_t>((((c >> 19) & 31) << 10) |
                                                   (((c >> 11) & 31) << 5) | ((c >> 3) & 31));
                at[0] = static_cast<BYTE>(v);
                at[1] = static_cast<BYTE>(v >> 8);
            } else {
                // Blue is stored first. In a 32-bit picture the fourth byte stays 0 from the
                // assign above.
                at[0] = static_cast<BYTE>(c);
                at[1] = static_cast<BYTE>(c >> 8);
                at[2] = static_cast<BYTE>(c >> 16);
            }
        }
    return p;
}

// Gives the same 0xRRGGBB form that the colour functions return and leaves out rgbReserved.
uint32_t ColourOf(const RGBQUAD& q) {
    return (q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue;
}

TEST(ReduceColours, KeepsTheColoursOfAPictureThatHasFewEnough) {
    winhost::testing::TestMachine machine;
    for (int bitCount : {24, 32}) {
        // The blocks are 4 by 5 pixels, which makes 10 columns and 6 rows of them: at most 60
        // colours, well below 254, so the match must be exact.
        auto colour = [](int x, int y) {
            return static_cast<uint32_t>(((x / 4) * 0x112233 + (y / 5) * 0x0A0B0C) & 0xFFFFFF);
        };
        Picture p = Make(37, 29, bitCount, colour);
        RGBQUAD palette[254];
        std::vector<BYTE> indices(IndexedRowStride(37) * 29);
        int count = ReduceColours(p.header, p.bits.data(), static_cast<uint32_t>(p.bits.size()),
                                  254, palette, indices.data());
        ASSERT_GT(count, 0);
        ASSERT_LE(count, 254);
        // Index rows lie in the same order as the rows of the source, so y needs no turning over
        // here.
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 37; ++x)
                ASSERT_EQ(ColourOf(palette[indices[y * IndexedRowStride(37) + x]]), colour(x, y))
                    << bitCount;
    }
}

TEST(ReduceColours, ChoosesAtMostTheMaximumForARichPicture) {
    winhost::testing::TestMachine machine;
    // Red is x and green is y, so the 65536 pixels have 65536 different colours.
    auto colour = [](int x, int y) {
        return static_cast<uint32_t>((x << 16) | (y << 8) | ((x ^ y) & 0xFF));
    };
    Picture p = Make(256, 256, 24, colour);
    RGBQUAD palette[254];
    std::vector<BYTE> indices(IndexedRowStride(256) * 256);
    int count = ReduceColours(p.header, p.bits.data(), static_cast<uint32_t>(p.bits.size()), 254,
                              palette, indices.data());
    EXPECT_EQ(count, 254);
    std::set<BYTE> used(indices.begin(), indices.end());
    // Filling the palette is not enough: the pixels must also make use of most of it.
    EXPECT_GT(used.size(), 200u);
    for (BYTE i : used) EXPECT_LT(i, count);
}

TEST(ReduceColours, ReadsSixteenBitPictures) {
    winhost::testing::TestMachine machine;
    auto colour = [](int x, int) { return x < 8 ? 0xF80000u : 0x0000F8u; };
    Picture p = Make(16, 4, 16, colour);
    RGBQUAD palette[254];
    std::vector<BYTE> indices(IndexedRowStride(16) * 4);
    ASSERT_EQ(ReduceColours(p.header, p.bits.data(), static_cast<uint32_t>(p.bits.size()), 254,
                            palette, indices.data()),
              2);
    // Five bits are widened to the full range, so the stored 31 comes back as 0xFF and not as
    // 0xF8.
    EXPECT_EQ(ColourOf(palette[indices[0]]), 0xFF0000u);
    EXPECT_EQ(ColourOf(palette[indices[15]]), 0x0000FFu);
}

TEST(ReduceColours, RefusesWhatItDoesNotRead) {
    winhost::testing::TestMachine machine;
    Picture p = Make(8, 8, 24, [](int, int) { return 0u; });
    RGBQUAD palette[254];
    std::vector<BYTE> indices(IndexedRowStride(8) * 8);
    // This copy and the one below differ from a plain 24-bit header in a single field, so that
    // field alone causes the refusal.
    BITMAPINFOHEADER compressed = p.header;
    compressed.biCompression = BI_BITFIELDS;
    EXPECT_EQ(ReduceColours(compressed, p.bits.data(), static_cast<uint32_t>(p.bits.size()), 254,
                            palette, indices.data()),
              0);
    BITMAPINFOHEADER eight = p.header;
    eight.biBitCount = 8;
    EXPECT_EQ(ReduceColours(eight, p.bits.data(), static_cast<uint32_t>(p.bits.size()), 254,
                            palette, indices.data()),
              0);
}

TEST(ReduceColours, ReadsOnlyTheRowsTheBlockHolds) {
    winhost::testing::TestMachine machine;
    Picture p = Make(10, 10, 24, [](int x, int) { return x * 0x101010u; });
    // A block that ends after three rows: the other rows are index 0.
    uint32_t stride = 32;
    // Three rows of 32 bytes. One row already holds the ten greys, so the count is still 10.
    std::vector<BYTE> shortBlock(p.bits.begin(), p.bits.begin() + 3 * stride);
    RGBQUAD palette[254];
    // The fill value 0xEE shows that the rows without source data are really set to 0 and not just
    // left as they were.
    std::vector<BYTE> indices(IndexedRowStride(10) * 10, 0xEE);
    int count = ReduceColours(p.header, shortBlock.data(), static_cast<uint32_t>(shortBlock.size()),
                              254, palette, indices.data());
    EXPECT_EQ(count, 10);
    EXPECT_EQ(indices[9 * IndexedRowStride(10) + 5], 0);
}

}  // namespace
