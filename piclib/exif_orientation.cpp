/*
 * Finds a photo's orientation by handing its bytes to libexif and reading one tag from the result.
 * Both entry points, one for whole JPEG files and one for bare EXIF blocks, build an ExifData and
 * pass it to a shared helper that reads the tag and releases the data. Whatever cannot be read
 * gives 1, the upright orientation, so callers need no error path.
 */
#include "exif_orientation.h"

#include <libexif/exif-data.h>

#include <algorithm>
#include <vector>

namespace pic {

namespace {

// Takes over the caller's reference and releases it, so `data` must not be used afterwards. The
// entry belongs to `data`, which is why its value is copied out before the release.
uint16_t OrientationOf(ExifData* data) {
    if (data == nullptr) return 1;
    uint16_t orientation = 1;
    ExifEntry* entry = exif_data_get_entry(data, EXIF_TAG_ORIENTATION);
    // The format, count and size are tested first because exif_get_short reads two bytes in the
    // file's byte order without knowing how many are there.
    if (entry != nullptr && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 &&
        entry->data != nullptr && entry->size >= 2) {
        uint16_t value = exif_get_short(entry->data, exif_data_get_byte_order(data));
        if (value >= 1 && value <= 8) orientation = value;
    }
    exif_data_unref(data);
    return orientation;
}

}  // namespace

uint16_t OrientationOfJpeg(const uint8_t* file, size_t size) {
    // libexif finds the APP1 block among the file's markers itself.
    if (size > 0xFFFFFFFFu) return 1;
    return OrientationOf(exif_data_new_from_data(file, static_cast<unsigned int>(size)));
}

uint16_t OrientationOfExifBlock(const uint8_t* block, size_t size) {
    static const uint8_t kHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    // The upper limit leaves room for the six header bytes added below, so the total still fits
    // libexif's unsigned int length.
    if (size < 8 || size > 0xFFFF0000u) return 1;
    // Writers store the block with or without the "Exif" header that libexif expects.
    std::vector<uint8_t> headed;
    bool hasHeader = size >= 6 && std::equal(kHeader, kHeader + 6, block);
    if (!hasHeader) {
        headed.assign(kHeader, kHeader + 6);
        headed.insert(headed.end(), block, block + size);
        // From here `block` points into `headed`, which is declared outside this branch so that it
        // lives until libexif has parsed it.
        block = headed.data();
        size = headed.size();
    }
    return OrientationOf(exif_data_new_from_data(block, static_cast<unsigned int>(size)));
}

}  // namespace pic
