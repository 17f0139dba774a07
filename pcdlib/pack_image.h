// Reading the three uncompressed pictures of a Photo CD image pack, from the pack's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pcd {

// Resolution codes as the saver passes them.
enum Resolution : int { kBase16 = 1, kBase4 = 2, kBase = 3 };

struct PackInfo {
    bool isImagePack = false;  // 32 bytes of 0xFF and "PCD_" at 2048; overview packs are not
    int rotation = 0;          // quarter turns needed to make the picture upright (0..3)
};

// Looks at the header of a pack: what kind it is and how its picture is turned.
PackInfo ReadPackInfo(const uint8_t* data, size_t size);

// Stored size of a resolution, before the rotation is applied (landscape).
int StoredWidth(int resolution);
int StoredHeight(int resolution);

// A picture as RGB bytes, top row first, upright.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;     // width * height * 3: R, G, B
    std::vector<uint8_t> luma;    // width * height: the brightness alone, for grey output
    std::vector<uint8_t> present; // width * height: 1 where the pack held the pixel
};

// Decodes the picture at a resolution and turns it upright. A pack cut short gives the
// rows it holds; the rest are marked absent.
RgbPicture DecodePicture(const uint8_t* data, size_t size, int resolution, int rotation);

}  // namespace pcd
