// The EXIF orientation read straight from the bytes, for decoders that do not hand over a
// picture's metadata: a JPEG's APP1 "Exif" block, or a TIFF file's first directory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pic {

// 1 to 8; 1 when there is no orientation, or a value outside 1 to 8, or damaged bytes.
uint16_t OrientationInTiffBlock(const uint8_t* block, size_t size);
uint16_t OrientationInJpegFile(const uint8_t* file, size_t size);

}  // namespace pic
