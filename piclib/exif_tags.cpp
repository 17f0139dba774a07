// A TIFF block: a byte-order mark ("II" little-endian, "MM" big-endian), 42, the offset of
// the first directory; a directory is a count and 12-byte entries (tag, type, count,
// value). Every read is checked against the block's end.
#include "exif_tags.h"
#include "tiff_block.h"

namespace pic {
namespace {

constexpr uint16_t kOrientationTag = 274;
constexpr uint16_t kShortType = 3;

}  // namespace

uint16_t OrientationInTiffBlock(const uint8_t* block, size_t size) {
    if (!block || size < 8) return 1;
    TiffBlock r{block, size, block[0] == 'I'};
    if (!((block[0] == 'I' && block[1] == 'I') || (block[0] == 'M' && block[1] == 'M'))) return 1;
    uint16_t magic = 0, count = 0;
    uint32_t directory = 0;
    if (!r.U16(2, magic) || magic != 42 || !r.U32(4, directory) || !r.U16(directory, count))
        return 1;
    for (uint32_t i = 0; i < count; ++i) {
        size_t entry = size_t(directory) + 2 + size_t(i) * 12;
        uint16_t tag = 0, type = 0, value = 0;
        if (!r.U16(entry, tag) || !r.U16(entry + 2, type)) return 1;
        if (tag != kOrientationTag) continue;
        if (type != kShortType || !r.U16(entry + 8, value)) return 1;
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

uint16_t OrientationInJpegFile(const uint8_t* file, size_t size) {
    if (!file || size < 4 || file[0] != 0xFF || file[1] != 0xD8) return 1;
    size_t at = 2;
    // The markers before the picture data: each FF, a code and a big-endian length that
    // counts itself.
    while (at + 4 <= size && file[at] == 0xFF) {
        uint8_t code = file[at + 1];
        if (code == 0xDA || code == 0xD9) break;  // the scan, or the end
        size_t length = size_t(file[at + 2]) << 8 | file[at + 3];
        if (length < 2 || length > size - at - 2) break;
        const uint8_t* body = file + at + 4;
        size_t bodySize = length - 2;
        static const uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
        if (code == 0xE1 && bodySize >= sizeof kExif) {
            bool exif = true;
            for (size_t i = 0; i < sizeof kExif; ++i) exif = exif && body[i] == kExif[i];
            if (exif) return OrientationInTiffBlock(body + sizeof kExif, bodySize - sizeof kExif);
        }
        at += 2 + length;
    }
    return 1;
}

}  // namespace pic
