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
    std::vector<uint8_t> rgb;      // width * height * 3: R, G, B
    std::vector<uint8_t> luma;     // width * height: the brightness alone, for grey output
    std::vector<uint8_t> present;  // width * height: 1 where the pack held the pixel
};

// Decodes the picture at a resolution and turns it upright. A pack cut short gives the
// rows it holds; the rest are marked absent.
RgbPicture DecodePicture(const uint8_t* data, size_t size, int resolution, int rotation);

// The same picture written in one pass straight into rows kept bottom row first, as
// device-independent bitmaps keep them: B, G, R bytes, or the grey level alone. Only for
// pictures whose stored rows stay rows once upright (rotation 0 or 2); false otherwise.
// Rows the pack does not hold are left as the destination had them. `afterRow` is called
// after each row of the destination (bottom first) and stops the writing when it returns
// true.
bool WriteUprightRows(const uint8_t* data, size_t size, int resolution, int rotation, bool grey,
                      uint8_t* destination, size_t stride, bool (*afterRow)(void*), void* context);

}  // namespace pcd
