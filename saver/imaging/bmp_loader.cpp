// The bitmap decoder: a Windows bitmap file already holds the decoded-picture form nearly as
// it stands. The decoder reads the header and colour table into `info` and the pixel data, as
// they are (run-length coded ones included), into `bits`. Every header value is checked
// against the file before it sizes or places anything, so that neither this decoder nor the
// drawing of the picture later reads or writes outside a block.
#include "imaging/bmp_loader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kFileHeaderSize = 14;
constexpr DWORD kCoreHeaderSize = 12;
constexpr DWORD kInfoHeaderSize = 40;
constexpr DWORD kLargestHeaderSize = 124;

uint32_t Little32(const BYTE* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Little16(const BYTE* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Headers that begin with the 40-byte form: the plain one, the two with colour masks, the
// 64-byte form of the other system's second version, and the 108- and 124-byte forms with
// colour spaces. Only their first 40 bytes are kept.
bool KnownHeaderSize(DWORD size) {
    return size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124;
}

// The kinds the loader takes: 1, 4, 8 and 24 bits uncompressed, RLE8 with 8 bits, RLE4 with
// 4 bits, which the display draws as they stand, and 16 and 32 bits, uncompressed or with
// colour masks, which are widened to 24 bits. Embedded pictures are not among them.
bool KnownLayout(WORD bitCount, DWORD compression) {
    switch (compression) {
        case BI_RGB:
            return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 ||
                   bitCount == 24 || bitCount == 32;
        case BI_RLE8:
            return bitCount == 8;
        case BI_RLE4:
            return bitCount == 4;
        case BI_BITFIELDS:
            return bitCount == 16 || bitCount == 32;
        default:
            return false;
    }
}

// One colour channel of a 16- or 32-bit pixel: where its mask lies and its largest value.
struct Channel {
    uint32_t mask;
    int shift = 0;
    uint32_t largest = 0;

    explicit Channel(uint32_t m) : mask(m) {
        if (mask == 0) return;
        while (((mask >> shift) & 1) == 0) ++shift;
        largest = mask >> shift;
    }
    // The channel's value on the scale 0 to 255, rounded down (as netpbm's and Pillow's
    // readers do), so that the largest value is 255 whatever the width of the mask.
    BYTE Of(uint32_t pixel) const {
        if (largest == 0) return 0;
        uint64_t value = (pixel & mask) >> shift;
        return static_cast<BYTE>(value * 255 / largest);
    }
};

// Locks the pixel block while it is written; the lock is undone on every way out.
bool LockBlock(HGLOBAL block, BYTE*& locked) {
    locked = static_cast<BYTE*>(GlobalLock(block));
    return locked != nullptr;
}
void UnlockBlock(HGLOBAL block, BYTE*& locked) {
    GlobalUnlock(block);
    locked = nullptr;
}

DecodeResult WidenToTrueColour(HFILE file, LONG largest, const BITMAPINFOHEADER& fileHeader,
                               const uint32_t* masks, uint32_t offBits, uint32_t dataSize,
                               bool topDown, int64_t height, DecodedPicture& picture,
                               BYTE*& lockedBits);

DecodeResult ReadBmp(HFILE file, LONG largest, DecodedPicture& picture, BYTE*& lockedBits) {
    // The file's size; larger files than the loader takes are a memory matter.
    LONG fileSize = _llseek(file, 0, FILE_END);
    if (fileSize > largest) return DecodeResult::kNoMemory;
    if (fileSize < 0) return DecodeResult::kFailed;

    // The file header (only bfOffBits counts) and the header's size field after it.
    BYTE head[kFileHeaderSize + kLargestHeaderSize] = {};
    _llseek(file, 0, FILE_BEGIN);
    if (_lread(file, head, kFileHeaderSize + 4) != kFileHeaderSize + 4)
        return DecodeResult::kFailed;
    uint32_t offBits = Little32(head + 10);
    uint32_t headerSize = Little32(head + kFileHeaderSize);

    // The older 12-byte core header is not supported.
    if (headerSize == kCoreHeaderSize) return DecodeResult::kNoMemory;

    // The pixel data must follow the headers and lie inside the file.
    if (!KnownHeaderSize(headerSize)) return DecodeResult::kFailed;
    if (offBits < kFileHeaderSize + headerSize || offBits > static_cast<uint32_t>(fileSize)) {
        return DecodeResult::kFailed;
    }
    if (_lread(file, head + kFileHeaderSize + 4, headerSize - 4) != headerSize - 4) {
        return DecodeResult::kFailed;
    }

    BITMAPINFOHEADER header;
    const BYTE* h = head + kFileHeaderSize;
    header.biSize = kInfoHeaderSize;
    header.biWidth = static_cast<LONG>(Little32(h + 4));
    header.biHeight = static_cast<LONG>(Little32(h + 8));
    header.biPlanes = 1;
    header.biBitCount = Little16(h + 14);
    header.biCompression = Little32(h + 16);
    header.biSizeImage = Little32(h + 20);
    header.biXPelsPerMeter = static_cast<LONG>(Little32(h + 24));
    header.biYPelsPerMeter = static_cast<LONG>(Little32(h + 28));
    header.biClrUsed = Little32(h + 32);
    header.biClrImportant = Little32(h + 36);

    if (!KnownLayout(header.biBitCount, header.biCompression)) return DecodeResult::kFailed;
    if (header.biWidth <= 0 || header.biHeight == 0) return DecodeResult::kFailed;
    // Top-down rows are turned over below; run-length data has no top-down form.
    bool topDown = header.biHeight < 0;
    int64_t height = topDown ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
    if (topDown && (header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4)) {
        return DecodeResult::kFailed;
    }
    if (!SidesFitDisplay(header.biWidth, height)) return DecodeResult::kFailed;

    uint32_t dataSize = static_cast<uint32_t>(fileSize) - offBits;
    if (header.biBitCount == 16 || header.biBitCount == 32) {
        // The colour masks: the usual ones without bit fields; with them, after a 40-byte
        // header, or inside the longer headers.
        uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
        if (header.biBitCount == 32) {
            masks[0] = 0xFF0000;
            masks[1] = 0xFF00;
            masks[2] = 0xFF;
        }
        if (header.biCompression == BI_BITFIELDS) {
            BYTE fields[12];
            if (headerSize >= 52) {
                std::memcpy(fields, h + 40, 12);
            } else {
                if (kFileHeaderSize + headerSize + 12 > offBits) return DecodeResult::kFailed;
                if (_lread(file, fields, 12) != 12) return DecodeResult::kFailed;
            }
            for (int i = 0; i < 3; ++i) masks[i] = Little32(fields + 4 * i);
        }
        return WidenToTrueColour(file, largest, header, masks, offBits, dataSize, topDown, height,
                                 picture, lockedBits);
    }
    uint64_t stride = RowStride(static_cast<uint64_t>(header.biWidth), header.biBitCount);
    uint64_t pixelBytes = stride * static_cast<uint64_t>(height);
    // Uncompressed rows are drawn straight from the block: it must hold all of them. Rows the
    // file lacks show colour 0; a header that claims more than a file within the size limit
    // can hold is refused.
    uint64_t blockSize = static_cast<uint64_t>(dataSize) + kBitmapSlack;
    if (header.biCompression == BI_RGB) {
        if (pixelBytes > static_cast<uint64_t>(largest) + kBitmapSlack) {
            return DecodeResult::kFailed;
        }
        blockSize = std::max(blockSize, pixelBytes);
        header.biSizeImage = static_cast<DWORD>(pixelBytes);
    } else {
        // Run-length codes can claim any size in a few bytes; decoded, the picture may be no
        // larger than the largest uncompressed one the loader takes (well above a full
        // 1280 x 1024 screen at 8 bits).
        if (pixelBytes > static_cast<uint64_t>(largest) + kBitmapSlack) {
            return DecodeResult::kFailed;
        }
        // The drawing call reads run-length data no further than biSizeImage, and takes 0 to
        // mean "as far as the codes go": it must be set, and to no more than the file holds.
        if (dataSize == 0) return DecodeResult::kFailed;
        if (header.biSizeImage == 0 || header.biSizeImage > dataSize) header.biSizeImage = dataSize;
    }

    // The colour table follows the header in the file; entries the file does not hold stay
    // black, and a count beyond what the bit count can index is cut to it.
    ApplyColourCountRule(header);
    DWORD tableLimit = header.biBitCount <= 8 ? (1u << header.biBitCount) : 256;
    header.biClrUsed = std::min<DWORD>(header.biClrUsed, tableLimit);
    uint32_t tableStart = kFileHeaderSize + headerSize;
    uint32_t tableBytesInFile = std::min<uint32_t>(offBits - tableStart, header.biClrUsed * 4);
    if (header.biBitCount == 24) {
        // The optional table of a 24-bit bitmap: only the whole entries the file holds.
        header.biClrUsed = tableBytesInFile / 4;
        tableBytesInFile = header.biClrUsed * 4;
    }

    // The pixel block, movable. When the file lacks some of the rows the block is
    // zero-filled, so that those rows show colour 0 rather than whatever the memory held.
    bool shortFile = header.biCompression == BI_RGB && dataSize < pixelBytes;
    picture.bits =
        GlobalAlloc(GMEM_MOVEABLE | (shortFile ? GMEM_ZEROINIT : 0), static_cast<DWORD>(blockSize));
    if (picture.bits == nullptr) return DecodeResult::kNoMemory;

    // Lock it while it is written.
    if (!LockBlock(picture.bits, lockedBits)) return DecodeResult::kNoMemory;

    // `info`: the 40-byte header, then the colour table moved up to follow it.
    UINT infoSize = static_cast<UINT>(kInfoHeaderSize + 4 * header.biClrUsed);
    picture.info = static_cast<BITMAPINFO*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, infoSize));
    if (picture.info == nullptr) return DecodeResult::kNoMemory;
    picture.info->bmiHeader = header;
    if (tableBytesInFile > 0) {
        _llseek(file, static_cast<LONG>(tableStart), FILE_BEGIN);
        _lread(file, picture.info->bmiColors, tableBytesInFile);
    }

    // The pixel data, in one read.
    _llseek(file, static_cast<LONG>(offBits), FILE_BEGIN);
    _lread(file, lockedBits, dataSize);

    if (topDown) {
        std::vector<BYTE> row(static_cast<size_t>(stride));
        BYTE* top = lockedBits;
        BYTE* bottom = lockedBits + (height - 1) * stride;
        for (; top < bottom; top += stride, bottom -= stride) {
            std::memcpy(row.data(), top, stride);
            std::memcpy(top, bottom, stride);
            std::memcpy(bottom, row.data(), stride);
        }
        picture.info->bmiHeader.biHeight = static_cast<LONG>(height);
    }

    // The block is written.
    UnlockBlock(picture.bits, lockedBits);
    return DecodeResult::kDecoded;
}

// 16- and 32-bit pixels, which the display does not draw, become the 24-bit form: each row is
// read through the colour masks into blue, green and red bytes, bottom row first.
DecodeResult WidenToTrueColour(HFILE file, LONG largest, const BITMAPINFOHEADER& fileHeader,
                               const uint32_t* masks, uint32_t offBits, uint32_t dataSize,
                               bool topDown, int64_t height, DecodedPicture& picture,
                               BYTE*& lockedBits) {
    const uint64_t width = static_cast<uint64_t>(fileHeader.biWidth);
    const uint64_t sourceStride = RowStride(width, fileHeader.biBitCount);
    const uint64_t stride = RowStride(width, 24);
    const uint64_t pixelBytes = stride * static_cast<uint64_t>(height);
    if (sourceStride * static_cast<uint64_t>(height) >
            static_cast<uint64_t>(largest) + kBitmapSlack ||
        pixelBytes > 2 * static_cast<uint64_t>(largest)) {
        return DecodeResult::kFailed;
    }

    picture.bits =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(pixelBytes + kBitmapSlack));
    if (picture.bits == nullptr) return DecodeResult::kNoMemory;
    if (!LockBlock(picture.bits, lockedBits)) return DecodeResult::kNoMemory;
    picture.info =
        static_cast<BITMAPINFO*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, kInfoHeaderSize));
    if (picture.info == nullptr) return DecodeResult::kNoMemory;
    BITMAPINFOHEADER& h = picture.info->bmiHeader;
    h = fileHeader;
    h.biHeight = static_cast<LONG>(height);
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(pixelBytes);
    h.biClrUsed = 0;
    h.biClrImportant = 0;

    HGLOBAL sourceBlock = GlobalAlloc(GMEM_MOVEABLE, dataSize + 1);
    if (sourceBlock == nullptr) return DecodeResult::kNoMemory;
    BYTE* source = static_cast<BYTE*>(GlobalLock(sourceBlock));
    _llseek(file, static_cast<LONG>(offBits), FILE_BEGIN);
    UINT got = source != nullptr ? _lread(file, source, dataSize) : 0;
    if (got == static_cast<UINT>(HFILE_ERROR)) got = 0;

    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    const bool sixteen = fileHeader.biBitCount == 16;
    // Rows the file lacks stay black.
    const uint64_t rowsPresent =
        std::min<uint64_t>(static_cast<uint64_t>(height), got / sourceStride);
    for (uint64_t i = 0; i < rowsPresent; ++i) {
        const BYTE* in = source + i * sourceStride;
        BYTE* out = lockedBits + (topDown ? static_cast<uint64_t>(height) - 1 - i : i) * stride;
        for (uint64_t x = 0; x < width; ++x) {
            uint32_t pixel = sixteen ? Little16(in + 2 * x) : Little32(in + 4 * x);
            out[3 * x] = blue.Of(pixel);
            out[3 * x + 1] = green.Of(pixel);
            out[3 * x + 2] = red.Of(pixel);
        }
    }
    if (source != nullptr) GlobalUnlock(sourceBlock);
    GlobalFree(sourceBlock);

    UnlockBlock(picture.bits, lockedBits);
    return DecodeResult::kDecoded;
}

}  // namespace

DecodeResult DecodeBmp(HFILE file, LONG largestFile, DecodedPicture& picture) {
    BYTE* lockedBits = nullptr;
    DecodeResult result = ReadBmp(file, largestFile, picture, lockedBits);
    if (lockedBits != nullptr) GlobalUnlock(picture.bits);
    return result;
}
