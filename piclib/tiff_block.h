// Reading a TIFF-structured block (a TIFF file's head, a JPEG's EXIF block): 16- and 32-bit
// numbers in the block's byte order ("II" little-endian, "MM" big-endian), each read
// checked against the block's end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pic {

struct TiffBlock {
    const uint8_t* data;
    size_t size;
    bool little;

    bool U16(size_t at, uint16_t& value) const {
        if (at > size || size - at < 2) return false;
        value = little ? uint16_t(data[at] | data[at + 1] << 8)
                       : uint16_t(data[at] << 8 | data[at + 1]);
        return true;
    }
    bool U32(size_t at, uint32_t& value) const {
        uint16_t a = 0, b = 0;
        if (!U16(at, a) || !U16(at + 2, b)) return false;
        value = little ? (uint32_t(b) << 16 | a) : (uint32_t(a) << 16 | b);
        return true;
    }
};

}  // namespace pic
