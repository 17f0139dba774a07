// The EXIF orientation read from a file's own bytes (the Windows decoder's source of it):
// both byte orders, a JPEG's APP1 block among other markers, and bytes that end early or
// say what cannot be.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exif_tags.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A TIFF block with one directory entry: tag, type, and a short value.
Bytes Tiff(bool little, uint16_t tag, uint16_t type, uint16_t value) {
    auto u16 = [&](Bytes& b, uint16_t v) {
        if (little) {
            b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8));
        } else {
            b.push_back(uint8_t(v >> 8)), b.push_back(uint8_t(v));
        }
    };
    Bytes b = little ? Bytes{'I', 'I'} : Bytes{'M', 'M'};
    u16(b, 42);
    u16(b, little ? 8 : 0), u16(b, little ? 0 : 8);  // the directory at 8
    u16(b, 1);
    u16(b, tag), u16(b, type), u16(b, little ? 1 : 0), u16(b, little ? 0 : 1);
    u16(b, value), u16(b, 0);
    return b;
}

Bytes Jpeg(const Bytes& tiff, bool otherMarkerFirst) {
    Bytes b = {0xFF, 0xD8};
    if (otherMarkerFirst) b.insert(b.end(), {0xFF, 0xE0, 0x00, 0x04, 'J', 'F'});
    Bytes body = {'E', 'x', 'i', 'f', 0, 0};
    body.insert(body.end(), tiff.begin(), tiff.end());
    size_t length = body.size() + 2;
    b.insert(b.end(), {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)});
    b.insert(b.end(), body.begin(), body.end());
    b.insert(b.end(), {0xFF, 0xDA, 0x00, 0x02});
    return b;
}

}  // namespace

TEST(ExifTags, ReadsTheOrientationOrAnswersOne) {
    struct Case {
        const char* what;
        Bytes tiff;
        uint16_t expected;
    };
    const std::vector<Case> cases = {
        {"little-endian 6", Tiff(true, 274, 3, 6), 6},
        {"big-endian 8", Tiff(false, 274, 3, 8), 8},
        {"another tag only", Tiff(true, 271, 3, 6), 1},
        {"a value outside 1 to 8", Tiff(false, 274, 3, 9), 1},
        {"not a short", Tiff(true, 274, 4, 6), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pic::OrientationInTiffBlock(c.tiff.data(), c.tiff.size()), c.expected);
        Bytes jpeg = Jpeg(c.tiff, true);
        EXPECT_EQ(pic::OrientationInJpegFile(jpeg.data(), jpeg.size()), c.expected);
    }
}

TEST(ExifTags, BytesThatEndEarlyOrLieAreNoOrientation) {
    Bytes tiff = Tiff(true, 274, 3, 6);
    Bytes jpeg = Jpeg(tiff, false);
    ASSERT_EQ(pic::OrientationInJpegFile(jpeg.data(), jpeg.size()), 6);
    // Every shorter piece of the file: never a read past it (the sanitizers watch).
    for (size_t size = 0; size + 4 < jpeg.size(); ++size) {
        Bytes piece(jpeg.begin(), jpeg.begin() + size);
        EXPECT_EQ(pic::OrientationInJpegFile(piece.data(), piece.size()), 1) << size;
    }
    Bytes far = tiff;
    far[4] = 0xF0;  // the directory past the end
    EXPECT_EQ(pic::OrientationInTiffBlock(far.data(), far.size()), 1);
    Bytes many = Tiff(true, 271, 3, 6);
    many[8] = 0xFF, many[9] = 0xFF;  // 65,535 entries in a block of one, none of them 274
    EXPECT_EQ(pic::OrientationInTiffBlock(many.data(), many.size()), 1);
    EXPECT_EQ(pic::OrientationInJpegFile(nullptr, 10), 1);
}
