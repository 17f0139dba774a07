// The EXIF orientation of a camera photo, read with libexif from an EXIF block (a JPEG file,
// or the TIFF-headed block a PNG or WebP file carries).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pic {

// 1 to 8; 1 when there is no EXIF block, no orientation in it, or a value outside 1 to 8.
uint16_t OrientationOfJpeg(const uint8_t* file, size_t size);
uint16_t OrientationOfExifBlock(const uint8_t* block, size_t size);

// Orientations 5 to 8 store the picture turned a quarter: its upright width is its height.
inline bool Transposed(uint16_t orientation) {
    return orientation >= 5 && orientation <= 8;
}

}  // namespace pic
