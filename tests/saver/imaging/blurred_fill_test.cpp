// The blurred fill from each depth a decoder gives: a flat picture gives the same colour,
// darkened, everywhere; a two-coloured one keeps its colours where they were; compressed
// or unknown forms give none.
#include "imaging/blurred_fill.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A picture of `bitCount` bits, every pixel the table's entry 1 (or its 16/24/32-bit form)
// of the colour 0x40A0F0.
struct Flat {
    // Header and colour table in one block, the layout that BITMAPINFO describes. Make is given
    // pointers into both vectors, so the Flat must outlive the call.
    std::vector<uint8_t> info;
    std::vector<uint8_t> bits;
};

Flat FlatPicture(int bitCount, int width, int height) {
    Flat flat;
    // Room for 256 colours at every depth, which covers the largest table, that of 8 bits.
    flat.info.resize(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(flat.info.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(bitCount);
    header->biCompression = BI_RGB;
    auto* table = reinterpret_cast<RGBQUAD*>(flat.info.data() + sizeof(BITMAPINFOHEADER));
    // RGBQUAD stores blue first, so these bytes are red 0x40, green 0xA0, blue 0xF0.
    table[1] = {0xF0, 0xA0, 0x40, 0};
    // Rows are padded to whole 32-bit units: 30 pixels of 24 bits are 720 bits, which take 23
    // units or 92 bytes.
    const int stride = ((width * bitCount + 31) / 32) * 4;
    flat.bits.assign(static_cast<size_t>(stride) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* row = flat.bits.data() + static_cast<size_t>(y) * stride;
            int bit = x * bitCount;
            if (bitCount <= 8) {
                // Sets the lowest bit of the pixel's field, which makes its index 1; the leftmost
                // pixel has the highest bits. With 4 bits, pixel 0 shifts by 4 and pixel 1 by 0,
                // giving 0x11. Pixels share bytes, hence the OR.
                row[bit / 8] |= static_cast<uint8_t>(1 << (8 - bitCount - bit % 8));
            } else if (bitCount == 16) {
                // Five bits each: 8, 20 and 30 combine to 0x229E, stored low byte first.
                unsigned v = (0x40 >> 3) << 10 | (0xA0 >> 3) << 5 | (0xF0 >> 3);
                row[x * 2] = static_cast<uint8_t>(v);
                row[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
            } else {
                uint8_t* p = row + x * (bitCount / 8);
                p[0] = 0xF0;
                p[1] = 0xA0;
                p[2] = 0x40;
            }
        }
    return flat;
}

TEST(BlurredFillTest, EveryDepthGivesItsColourDarkenedEverywhere) {
    for (int bitCount : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bitCount);
        Flat flat = FlatPicture(bitCount, 30, 50);
        BlurredFill fill;
        ASSERT_TRUE(
            fill.Make(reinterpret_cast<BITMAPINFO*>(flat.info.data()), flat.bits.data(), 64, 36));
        EXPECT_EQ(fill.header.bmiHeader.biBitCount, 24);
        const int stride = ((64 * 24 + 31) / 32) * 4;
        // Steps of 7 and 9 sample the whole area, row 35 and column 63 included.
        for (int y = 0; y < 36; y += 7)
            for (int x = 0; x < 64; x += 9) {
                const uint8_t* p = fill.bits + y * stride + x * 3;
                // 16 bits keep five bits of each: 0xF0 reads back as 0xF6, and so on.
                const int slack = bitCount == 16 ? 4 : 0;
                // Darkening keeps 9/16, so 64, 160 and 240 become 36, 90 and 135, exact but for 16
                // bits. There 0xF6 gives 138, within the slack of 4.
                EXPECT_NEAR(p[2], 0x40 * 9 / 16, slack);
                EXPECT_NEAR(p[1], 0xA0 * 9 / 16, slack);
                EXPECT_NEAR(p[0], 0xF0 * 9 / 16, slack);
            }
    }
}

TEST(BlurredFillTest, ColoursStayWhereThePictureHasThem) {
    // 24 bits, left half red, right half blue, stretched over a wider area.
    Flat flat = FlatPicture(24, 40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // 40 pixels of 3 bytes make 120, already a multiple of 4, so rows have no padding.
            uint8_t* p = flat.bits.data() + y * 120 + x * 3;
            p[0] = x < 20 ? 0 : 255;
            p[1] = 0;
            p[2] = x < 20 ? 255 : 0;
        }
    BlurredFill fill;
    ASSERT_TRUE(
        fill.Make(reinterpret_cast<BITMAPINFO*>(flat.info.data()), flat.bits.data(), 80, 20));
    const int stride = 80 * 3;
    // Columns 2 and 77 of 80 lie far from the middle, where the blur mixes both colours. Full 255
    // darkens to 143, so the bounds of 100 and 30 leave room for some mixing.
    const uint8_t* left = fill.bits + 10 * stride + 2 * 3;
    const uint8_t* right = fill.bits + 10 * stride + 77 * 3;
    EXPECT_GT(left[2], 100);
    EXPECT_LT(left[0], 30);
    EXPECT_GT(right[0], 100);
    EXPECT_LT(right[2], 30);
}

TEST(BlurredFillTest, FormsItDoesNotReadGiveNone) {
    struct Case {
        const char* name;
        DWORD compression;
        WORD bitCount;
        LONG width;
    } cases[] = {
        {"run-length coded", BI_RLE8, 8, 10},
        {"two bits", BI_RGB, 2, 10},
        {"no width", BI_RGB, 24, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A valid picture whose header alone is changed, so the refusal must come from the header
        // fields.
        Flat flat = FlatPicture(24, 10, 10);
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(flat.info.data());
        header->biCompression = c.compression;
        header->biBitCount = c.bitCount;
        header->biWidth = c.width;
        BlurredFill fill;
        EXPECT_FALSE(
            fill.Make(reinterpret_cast<BITMAPINFO*>(flat.info.data()), flat.bits.data(), 20, 20));
        // After a refusal bits must be null as well, so a caller can tell from the object itself
        // that there is no fill.
        EXPECT_EQ(fill.bits, nullptr);
    }
}

}  // namespace
