// Any bytes as a JPEG file and as a TIFF block: the orientation is always 1 to 8, and no
// read goes past the bytes given (the sanitizers watch).
#include <cstdint>
#include <vector>

#include "exif_tags.h"
#include "support/check.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly `size` bytes, so that a read past them is caught.
    std::vector<uint8_t> bytes(data, data + size);
    uint16_t jpeg = pic::OrientationInJpegFile(bytes.data(), bytes.size());
    uint16_t tiff = pic::OrientationInTiffBlock(bytes.data(), bytes.size());
    Check(jpeg >= 1 && jpeg <= 8);
    Check(tiff >= 1 && tiff <= 8);
    return 0;
}
