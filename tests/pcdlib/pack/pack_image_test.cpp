// The pack reader against packs built byte by byte (exact colours, rotation, truncation)
// and packs that ImageMagick wrote (layout and rotation).
#include "pack_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t kPackSize = 788480;

// A pack whose Base/16 planes are given: Y per pixel, C1 and C2 per 2x2 block.
struct PackBuilder {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kPackSize, 0);
    PackBuilder(int rotation = 0) {
        for (int i = 0; i < 32; ++i) bytes[i] = 0xFF;
        std::memcpy(&bytes[2048], "PCD_IPI", 7);
        bytes[0x0E02] = static_cast<uint8_t>(rotation);
    }
    // Fills the Base/16 image: luma(x, y), chroma1(x/2, y/2), chroma2(x/2, y/2).
    template <class L, class C1, class C2>
    void FillBase16(L luma, C1 chroma1, C2 chroma2) {
        const int w = 192, h = 128;
        size_t at = 8192;
        for (int k = 0; k < h / 2; ++k) {
            for (int r = 0; r < 2; ++r)
                for (int x = 0; x < w; ++x) bytes[at++] = luma(x, 2 * k + r);
            for (int x = 0; x < w / 2; ++x) bytes[at++] = chroma1(x, k);
            for (int x = 0; x < w / 2; ++x) bytes[at++] = chroma2(x, k);
        }
    }
};

int Expected(double value) {
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 255.0)));
}

TEST(PackInfo, RecognisesImagePacksOnly) {
    PackBuilder pack(3);
    pcd::PackInfo info = pcd::ReadPackInfo(pack.bytes.data(), pack.bytes.size());
    EXPECT_TRUE(info.isImagePack);
    EXPECT_EQ(info.rotation, 3);

    std::vector<uint8_t> overview = pack.bytes;
    std::memcpy(overview.data(), "PCD_OPA", 7);
    EXPECT_FALSE(pcd::ReadPackInfo(overview.data(), overview.size()).isImagePack);

    std::vector<uint8_t> noSignature = pack.bytes;
    noSignature[2048] = 'X';
    EXPECT_FALSE(pcd::ReadPackInfo(noSignature.data(), noSignature.size()).isImagePack);

    EXPECT_FALSE(pcd::ReadPackInfo(pack.bytes.data(), 100).isImagePack);  // too short
}

TEST(DecodePicture, ConvertsLumaAndChromaExactly) {
    // Flat chroma per block so the upsampling leaves it unchanged; luma varies per pixel.
    PackBuilder pack;
    pack.FillBase16([](int x, int y) { return static_cast<uint8_t>((x + 3 * y) & 0xFF); },
                    [](int x, int) { return static_cast<uint8_t>(100 + (x % 4) * 30); },
                    [](int, int) { return static_cast<uint8_t>(170); });
    // Make chroma flat across the whole row so neighbour averages equal the samples.
    size_t at = 8192;
    for (int k = 0; k < 64; ++k, at += 192 * 3)
        std::fill(&pack.bytes[at + 2 * 192], &pack.bytes[at + 2 * 192 + 96], 120);
    pcd::RgbPicture picture =
        pcd::DecodePicture(pack.bytes.data(), pack.bytes.size(), pcd::kBase16, 0);
    ASSERT_EQ(picture.width, 192);
    ASSERT_EQ(picture.height, 128);
    for (int y : {0, 1, 63, 127})
        for (int x : {0, 1, 100, 191}) {
            int Y = (x + 3 * y) & 0xFF;
            double l = 1.3584 * Y, c1 = 2.2179 * (120 - 156), c2 = 1.8215 * (170 - 137);
            size_t p = (static_cast<size_t>(y) * 192 + x) * 3;
            EXPECT_NEAR(picture.rgb[p + 0], Expected(l + c2), 1) << x << "," << y;
            EXPECT_NEAR(picture.rgb[p + 1], Expected(l - 0.194 * c1 - 0.509 * c2), 1)
                << x << "," << y;
            EXPECT_NEAR(picture.rgb[p + 2], Expected(l + c1), 1) << x << "," << y;
            EXPECT_EQ(picture.luma[static_cast<size_t>(y) * 192 + x], Expected(l));
        }
}

TEST(DecodePicture, AveragesChromaBetweenStoredSamples) {
    // C2 alternates 100 / 200 between blocks: odd columns take the rounded mean 150.
    PackBuilder pack;
    pack.FillBase16([](int, int) { return static_cast<uint8_t>(100); },
                    [](int, int) { return static_cast<uint8_t>(156); },
                    [](int x, int) { return static_cast<uint8_t>(x % 2 ? 200 : 100); });
    pcd::RgbPicture picture =
        pcd::DecodePicture(pack.bytes.data(), pack.bytes.size(), pcd::kBase16, 0);
    auto red = [&](int x, int y) { return picture.rgb[(static_cast<size_t>(y) * 192 + x) * 3]; };
    double l = 1.3584 * 100;
    EXPECT_NEAR(red(0, 0), Expected(l + 1.8215 * (100 - 137)), 1);
    EXPECT_NEAR(red(2, 0), Expected(l + 1.8215 * (200 - 137)), 1);
    EXPECT_NEAR(red(1, 0), Expected(l + 1.8215 * (150 - 137)), 1);
    // The last column repeats the last sample instead of reading past the row.
    EXPECT_NEAR(red(191, 0), Expected(l + 1.8215 * (200 - 137)), 1);
}

TEST(DecodePicture, TurnsPicturesUpright) {
    // One bright pixel at the stored top-left corner; where it lands for each rotation.
    struct Case {
        int rotation, width, height, x, y;
    } cases[] = {
        {0, 192, 128, 0, 0},
        {1, 128, 192, 0, 191},    // a quarter anticlockwise: top-left goes to bottom-left
        {2, 192, 128, 191, 127},  // half a turn
        {3, 128, 192, 127, 0},    // a quarter clockwise: top-left goes to top-right
    };
    for (const Case& c : cases) {
        PackBuilder pack(c.rotation);
        pack.FillBase16(
            [](int x, int y) { return static_cast<uint8_t>(x == 0 && y == 0 ? 250 : 10); },
            [](int, int) { return static_cast<uint8_t>(156); },
            [](int, int) { return static_cast<uint8_t>(137); });
        pcd::RgbPicture picture =
            pcd::DecodePicture(pack.bytes.data(), pack.bytes.size(), pcd::kBase16, c.rotation);
        ASSERT_EQ(picture.width, c.width) << c.rotation;
        ASSERT_EQ(picture.height, c.height) << c.rotation;
        EXPECT_EQ(picture.luma[static_cast<size_t>(c.y) * c.width + c.x], 255) << c.rotation;
    }
}

TEST(DecodePicture, TruncatedPackGivesTheRowsItHolds) {
    PackBuilder pack;
    pack.FillBase16([](int, int) { return static_cast<uint8_t>(150); },
                    [](int, int) { return static_cast<uint8_t>(156); },
                    [](int, int) { return static_cast<uint8_t>(137); });
    size_t cut = 8192 + 10 * 192 * 3 + 5;  // ten row pairs and a few bytes
    pcd::RgbPicture picture = pcd::DecodePicture(pack.bytes.data(), cut, pcd::kBase16, 0);
    EXPECT_EQ(picture.present[19 * 192], 1);
    EXPECT_EQ(picture.present[20 * 192], 0);
    EXPECT_EQ(picture.rgb[(20 * 192) * 3], 0);
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DecodePicture, ReadsPacksImageMagickWrote) {
    auto dir = std::filesystem::temp_directory_path() / ("pcd_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct RemovedAtEnd {
        std::filesystem::path dir;
        ~RemovedAtEnd() { std::filesystem::remove_all(dir); }
    } removed{dir};
    // A portrait picture: left half red, right half blue; ImageMagick turns it and marks
    // rotation 1, and the reader must turn it back.
    std::string png = (dir / "portrait.png").string(), pcdFile = (dir / "portrait.pcd").string();
    std::string make =
        "/usr/bin/convert -size 256x384 xc:red \\( -size 128x384 xc:blue \\) "
        "-gravity east -composite " +
        png + " && /usr/bin/convert " + png + " " + pcdFile;
    ASSERT_EQ(std::system(make.c_str()), 0);
    std::vector<uint8_t> bytes = ReadAll(pcdFile);
    ASSERT_EQ(bytes.size(), kPackSize);
    pcd::PackInfo info = pcd::ReadPackInfo(bytes.data(), bytes.size());
    ASSERT_TRUE(info.isImagePack);
    EXPECT_EQ(info.rotation, 1);
    pcd::RgbPicture picture =
        pcd::DecodePicture(bytes.data(), bytes.size(), pcd::kBase, info.rotation);
    ASSERT_EQ(picture.width, 512);
    ASSERT_EQ(picture.height, 768);
    auto pixel = [&](int x, int y) { return &picture.rgb[(static_cast<size_t>(y) * 512 + x) * 3]; };
    const uint8_t* left = pixel(200, 384);
    const uint8_t* right = pixel(312, 384);
    EXPECT_GT(left[0], 150);  // red on the left once upright
    EXPECT_LT(left[2], 100);
    EXPECT_GT(right[2], 150);  // blue on the right
    EXPECT_LT(right[0], 100);
}

}  // namespace

namespace {

// The rows DecodePicture's picture gives when written bottom row first, as the library
// wrote them from it: B, G, R or grey, pixels the pack did not hold left as they were.
std::vector<uint8_t> RowsFromPicture(const pcd::RgbPicture& p, bool grey, uint8_t fill) {
    const int bytes = grey ? 1 : 3;
    std::vector<uint8_t> rows(static_cast<size_t>(p.width) * p.height * bytes, fill);
    for (int row = 0; row < p.height; ++row)
        for (int x = 0; x < p.width; ++x) {
            size_t at = static_cast<size_t>(p.height - 1 - row) * p.width + x;
            if (!p.present[at]) continue;
            uint8_t* out = &rows[(static_cast<size_t>(row) * p.width + x) * bytes];
            if (grey) {
                out[0] = p.luma[at];
            } else {
                out[0] = p.rgb[at * 3 + 2];
                out[1] = p.rgb[at * 3 + 1];
                out[2] = p.rgb[at * 3];
            }
        }
    return rows;
}

}  // namespace

// The one-pass writer gives exactly the bytes of the picture it stands in for: upright or
// upside down, true colour or grey, a whole pack or one cut in the middle of a row pair.
TEST(WriteUprightRows, GivesThePixelsOfTheDecodedPicture) {
    for (int rotation : {0, 2})
        for (bool grey : {false, true})
            for (size_t cut : {kPackSize, size_t(8192 + 17 * 192 * 3 + 100)}) {
                SCOPED_TRACE(::testing::Message() << rotation << grey << cut);
                PackBuilder pack(rotation);
                pack.FillBase16([](int x, int y) { return static_cast<uint8_t>(x * 7 + y * 13); },
                                [](int x, int y) { return static_cast<uint8_t>(x * 29 + y * 3); },
                                [](int x, int y) { return static_cast<uint8_t>(x * 5 + y * 31); });
                pcd::RgbPicture picture =
                    pcd::DecodePicture(pack.bytes.data(), cut, pcd::kBase16, rotation);
                std::vector<uint8_t> expected = RowsFromPicture(picture, grey, 0xA5);
                std::vector<uint8_t> rows(expected.size(), 0xA5);
                ASSERT_TRUE(pcd::WriteUprightRows(pack.bytes.data(), cut, pcd::kBase16, rotation,
                                                  grey, rows.data(), 192 * (grey ? 1 : 3), nullptr,
                                                  nullptr));
                EXPECT_TRUE(rows == expected);
            }
    PackBuilder portrait(1);
    uint8_t row[192 * 3];
    EXPECT_FALSE(pcd::WriteUprightRows(portrait.bytes.data(), kPackSize, pcd::kBase16, 1, false,
                                       row, sizeof row, nullptr, nullptr));
}
