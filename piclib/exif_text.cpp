// The words of an EXIF block: a TIFF header ("II" little-endian or "MM" big-endian, 42, the
// first directory's offset), directories of 12-byte entries (tag, type, count, the value or
// its offset), and the EXIF directory the first one points to. Every read is checked against
// the block's end; a damaged entry is skipped, never followed.
#include <string>

#include "photo_text.h"
#include "tiff_block.h"

namespace pic {
namespace {

constexpr uint16_t kDescriptionTag = 270, kMakeTag = 271, kModelTag = 272, kXmpTag = 700,
                   kExifDirectoryTag = 34665, kDateTimeOriginalTag = 36867, kXpTitleTag = 0x9C9B;
constexpr uint16_t kByteType = 1, kAsciiType = 2, kLongType = 4, kUndefinedType = 7;
// Directories with more entries than this are damaged (a camera writes a few dozen).
constexpr uint16_t kMostEntries = 1000;

struct Block : TiffBlock {
    // The bytes of an entry's value: inside the entry when they fit in four, else at the
    // offset it holds. False when they run past the block.
    bool Value(size_t entry, uint32_t count, std::string_view& bytes) const {
        if (count <= 4) {
            if (entry + 12 > size) return false;
            bytes = {reinterpret_cast<const char*>(data + entry + 8), count};
            return true;
        }
        uint32_t offset = 0;
        if (!U32(entry + 8, offset) || offset > size || size - offset < count) return false;
        bytes = {reinterpret_cast<const char*>(data + offset), count};
        return true;
    }
};

// ASCII values end at their first NUL.
std::string_view UntilNul(std::string_view bytes) {
    size_t end = bytes.find('\0');
    return end == std::string_view::npos ? bytes : bytes.substr(0, end);
}

// XPTitle: UTF-16 little-endian whatever the block's byte order, ended by a NUL.
std::string FromUtf16(std::string_view bytes) {
    std::string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        uint32_t unit = uint8_t(bytes[i]) | uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (unit == 0) break;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            uint32_t low = uint8_t(bytes[i + 2]) | uint32_t(uint8_t(bytes[i + 3])) << 8;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;  // a lone half
        if (unit < 0x80) {
            out += char(unit);
        } else if (unit < 0x800) {
            out += char(0xC0 | unit >> 6);
            out += char(0x80 | (unit & 0x3F));
        } else if (unit < 0x10000) {
            out += char(0xE0 | unit >> 12);
            out += char(0x80 | (unit >> 6 & 0x3F));
            out += char(0x80 | (unit & 0x3F));
        } else {
            out += char(0xF0 | unit >> 18);
            out += char(0x80 | (unit >> 12 & 0x3F));
            out += char(0x80 | (unit >> 6 & 0x3F));
            out += char(0x80 | (unit & 0x3F));
        }
    }
    return out;
}

// Reads one directory's entries; gives the EXIF directory's offset when it names one.
void ReadDirectory(const Block& block, uint32_t directory, ExifText& text,
                   uint32_t* exifDirectory) {
    uint16_t count = 0;
    if (!block.U16(directory, count) || count > kMostEntries) return;
    for (uint32_t i = 0; i < count; ++i) {
        size_t entry = size_t(directory) + 2 + size_t(i) * 12;
        uint16_t tag = 0, type = 0;
        uint32_t values = 0;
        if (!block.U16(entry, tag) || !block.U16(entry + 2, type) || !block.U32(entry + 4, values))
            return;
        std::string_view bytes;
        auto bytesOf = [&](uint16_t wanted, uint16_t also) {
            return (type == wanted || type == also) && block.Value(entry, values, bytes);
        };
        switch (tag) {
            case kDescriptionTag:
                if (bytesOf(kAsciiType, kAsciiType)) text.description = CleanLine(UntilNul(bytes));
                break;
            case kMakeTag:
                if (bytesOf(kAsciiType, kAsciiType)) text.make = CleanLine(UntilNul(bytes));
                break;
            case kModelTag:
                if (bytesOf(kAsciiType, kAsciiType)) text.model = CleanLine(UntilNul(bytes));
                break;
            case kDateTimeOriginalTag:
                if (bytesOf(kAsciiType, kAsciiType))
                    text.dateTimeOriginal = std::string(UntilNul(bytes));
                break;
            case kXpTitleTag:
                if (bytesOf(kByteType, kUndefinedType)) text.title = CleanLine(FromUtf16(bytes));
                break;
            case kXmpTag:
                if (bytesOf(kByteType, kUndefinedType)) text.xmp = std::string(bytes);
                break;
            case kExifDirectoryTag:
                if (exifDirectory && type == kLongType && values == 1)
                    block.U32(entry + 8, *exifDirectory);
                break;
            default:
                break;
        }
    }
}

}  // namespace

void ReadExifText(const uint8_t* data, size_t size, ExifText& text) {
    static const uint8_t kHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (data && size >= 6 &&
        std::string_view(reinterpret_cast<const char*>(data), 6) ==
            std::string_view(reinterpret_cast<const char*>(kHeader), 6)) {
        data += 6;
        size -= 6;
    }
    if (!data || size < 8) return;
    if (!((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M'))) return;
    Block block{{data, size, data[0] == 'I'}};
    uint16_t magic = 0;
    uint32_t first = 0;
    if (!block.U16(2, magic) || magic != 42 || !block.U32(4, first)) return;
    uint32_t exifDirectory = 0;
    ReadDirectory(block, first, text, &exifDirectory);
    // The EXIF directory holds the date taken; one that points back at the first is read
    // once, without following its pointer again.
    if (exifDirectory != 0 && exifDirectory != first)
        ReadDirectory(block, exifDirectory, text, nullptr);
}

}  // namespace pic
