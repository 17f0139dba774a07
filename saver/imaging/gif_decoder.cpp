// The GIF decoder. The image's LZW codes are decoded into a window of colour indices, each
// string copied from where it was last written, and each finished row is written into the
// bottom-up bitmap (in interlaced order when the image says so) before the caller is asked
// whether input has arrived.
#include "imaging/gif_decoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kLzwTableSize = 4096;
constexpr int kLargestCodeSize = 12;

// The LZW work area: the code table (each code's string as its prefix code and last byte)
// and, for each code, its length and where in the output it was last written, so that a
// string still in the output window is copied from there rather than rebuilt byte by byte.
struct LzwWork {
    uint64_t position[kLzwTableSize];  // a count of bytes output since the image began
    uint16_t length[kLzwTableSize];
    uint16_t prefix[kLzwTableSize];
    BYTE suffix[kLzwTableSize];
};

// The decoded indices go into a window that holds the row being filled and the bytes before
// it, up to kHistory of them: strings are copied out of it, or written backwards straight
// into place when they have left it. A string never needs more than kLzwTableSize bytes.
constexpr uint32_t kHistory = 32768;
// Strings up to this long are copied as one block of this size (the bytes past the string
// are written over later).
constexpr uint32_t kShortString = 16;

uint32_t WindowSize(int32_t width) {
    return static_cast<uint32_t>(width) + 2 * kHistory + kLzwTableSize + kShortString;
}

// Codes come packed least-significant bit first in data sub-blocks of 1 to 255 bytes; a
// sub-block of length 0 ends the data.
struct CodeReader {
    CRTFILE* stream;
    const BYTE* next = nullptr;
    int blockLeft = 0;
    uint32_t bitBuffer = 0;
    int bitsLeft = 0;
    BYTE block[256];
};

bool NextSubBlock(CodeReader& reader) {
    int length = _getc(reader.stream);
    // The end of the file, and a zero-length sub-block before the end code, end the data:
    // the rows written so far are the picture.
    if (length == EOF || length == 0) return false;
    size_t got = _fread(reader.block, 1, static_cast<size_t>(length), reader.stream);
    if (got == 0) return false;
    reader.next = reader.block;
    reader.blockLeft = static_cast<int>(got);
    return true;
}

// The next code of `codeSize` bits, or -1 when the data end first.
inline int ReadCode(CodeReader& reader, int codeSize) {
    while (reader.bitsLeft < codeSize) {
        if (reader.blockLeft == 0 && !NextSubBlock(reader)) return -1;
        reader.bitBuffer |= static_cast<uint32_t>(*reader.next++) << reader.bitsLeft;
        reader.bitsLeft += 8;
        --reader.blockLeft;
    }
    int code = static_cast<int>(reader.bitBuffer & ((1u << codeSize) - 1));
    reader.bitBuffer >>= codeSize;
    reader.bitsLeft -= codeSize;
    return code;
}

// Where decoded rows go: the locked pixel block and its layout.
struct RowWriter {
    BYTE* pixels;
    int32_t width;
    int32_t height;
    uint32_t bytesPerRow;
    int bitsPerPixel;  // 1, 4 or 8
    bool interlaced;
};

// Row r of the data in an interlaced image: passes of every 8th row from 0, every 8th from
// 4, every 4th from 2 and every 2nd from 1.
int32_t InterlacedRow(int32_t r, int32_t height) {
    if (8 * r < height) return 8 * r;
    int32_t r1 = r - (height + 7) / 8;
    if (8 * r1 + 4 < height) return 8 * r1 + 4;
    int32_t r2 = r1 - (height + 3) / 8;
    if (4 * r2 + 2 < height) return 4 * r2 + 2;
    int32_t r3 = r2 - (height + 1) / 4;
    return 2 * r3 + 1;
}

// Writes k decoded indices as data row r; rows outside the picture are ignored.
void WriteRow(const RowWriter& w, int32_t r, const BYTE* row, int32_t k) {
    if (r < 0 || r >= w.height) return;
    k = std::min(k, w.width);
    int32_t pictureRow = w.interlaced ? InterlacedRow(r, w.height) : r;
    if (pictureRow < 0 || pictureRow >= w.height) return;
    BYTE* out = w.pixels + static_cast<size_t>(w.height - 1 - pictureRow) * w.bytesPerRow;
    switch (w.bitsPerPixel) {
        case 8:
            std::memcpy(out, row, static_cast<size_t>(k));
            break;
        case 4: {
            int32_t x = 0;
            for (; x + 1 < k; x += 2) {
                out[x >> 1] = static_cast<BYTE>((row[x] & 0x0F) << 4 | (row[x + 1] & 0x0F));
            }
            if (x < k) out[x >> 1] = static_cast<BYTE>((out[x >> 1] & 0x0F) | (row[x] & 0x0F) << 4);
            break;
        }
        default:
            for (int32_t x = 0; x < k; ++x) {
                BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
                if (row[x] & 1) {
                    out[x >> 3] |= bit;
                } else {
                    out[x >> 3] &= static_cast<BYTE>(~bit);
                }
            }
            break;
    }
}

// Decodes the image data that follow the descriptor into the rows of `writer`. Whatever
// ends it (the end code, bad data, the end of the file, input) leaves the rows written.
void DecodeLzw(CRTFILE* stream, const RowWriter& writer, BYTE* window, LzwWork& work,
               InputArrived inputArrived) {
    int minimumCodeSize = _getc(stream);
    if (minimumCodeSize < 2 || minimumCodeSize > 9) return;

    const int clearCode = 1 << minimumCodeSize;
    const int endCode = clearCode + 1;
    const int firstFree = clearCode + 2;
    int nextFree = firstFree;
    int codeSize = minimumCodeSize + 1;
    int limit = 1 << codeSize;
    for (int code = 0; code < clearCode; ++code) work.length[code] = 1;

    CodeReader reader;
    reader.stream = stream;

    const uint64_t width = static_cast<uint64_t>(writer.width);
    const uint64_t windowSize = WindowSize(writer.width);
    uint64_t base = 0;     // output count at window[0]
    uint64_t written = 0;  // bytes output
    uint64_t flushed = 0;  // bytes output that went out as rows
    int32_t rowNumber = 0;
    int previous = -1;  // none yet: data that begin without a clear code start as after one
    uint64_t previousStart = 0;

    // Writes the string of `code` (defined, or a root) at the end of the output; returns
    // where it starts in the window.
    auto emit = [&](int code) -> BYTE* {
        const uint32_t length = work.length[code];
        if (written - base + std::max(length + 1, kShortString) > windowSize) {
            // Keep the bytes not yet gone out as a row, and as much history as the window
            // allows beyond them.
            uint64_t keepFrom = std::min(flushed, written > kHistory ? written - kHistory : 0);
            std::memmove(window, window + (keepFrom - base), written - keepFrom);
            base = keepFrom;
        }
        BYTE* out = window + (written - base);
        if (code < clearCode) {
            out[0] = static_cast<BYTE>(code);
        } else if (work.position[code] >= base) {
            const BYTE* from = window + (work.position[code] - base);
            if (length <= kShortString) {
                BYTE block[kShortString];  // read whole before written: the two may overlap
                std::memcpy(block, from, kShortString);
                std::memcpy(out, block, kShortString);
            } else {
                std::memcpy(out, from, length);
            }
        } else {
            BYTE* p = out + length;
            while (code >= firstFree) {
                *--p = work.suffix[code];
                code = work.prefix[code];
            }
            *--p = static_cast<BYTE>(code);
        }
        return out;
    };

    for (;;) {
        int code = ReadCode(reader, codeSize);
        if (code < 0) return;
        if (code == endCode) break;

        uint64_t start = written;
        if (code == clearCode || previous < 0) {
            if (code == clearCode) {
                codeSize = minimumCodeSize + 1;
                nextFree = firstFree;
                limit = 1 << codeSize;
                do {
                    code = ReadCode(reader, codeSize);
                    if (code < 0) return;
                } while (code == clearCode);
                if (code == endCode) break;
            }
            if (code >= nextFree) return;
            emit(code);
            written += work.length[code];
            previous = code;
        } else {
            // A code beyond the one being defined names nothing: the data are bad.
            if (code > nextFree) return;
            if (code == nextFree) {
                // The previous string and its own first byte.
                BYTE* out = emit(previous);
                const uint32_t length = work.length[previous];
                out[length] = out[0];
                written += length + 1;
            } else {
                emit(code);
                work.position[code] = start;
                written += work.length[code];
            }
            if (nextFree < kLzwTableSize) {
                // The previous string followed by this one's first byte: just written, in
                // one piece.
                work.prefix[nextFree] = static_cast<uint16_t>(previous);
                work.suffix[nextFree] = window[start - base];
                work.length[nextFree] = static_cast<uint16_t>(work.length[previous] + 1);
                work.position[nextFree] = previousStart;
                ++nextFree;
            }
            previous = code;
            if (nextFree >= limit && codeSize < kLargestCodeSize) {
                limit <<= 1;
                ++codeSize;
            }
        }
        previousStart = start;

        while (written - flushed >= width) {
            if (rowNumber < writer.height) {
                WriteRow(writer, rowNumber, window + (flushed - base), writer.width);
                ++rowNumber;
            }
            flushed += width;
            if (inputArrived()) return;
        }
        if (rowNumber == writer.height) return;  // every row is in: the rest can change none
    }

    // The end code: a partly filled row is written too.
    if (written > flushed)
        WriteRow(writer, rowNumber, window + (flushed - base),
                 static_cast<int32_t>(written - flushed));
}

uint16_t Little16(const BYTE* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

bool IsDigit(BYTE c) {
    return c >= '0' && c <= '9';
}

// The signature and version test: "GIF", two digits and a letter-range byte, but not the
// exact text "GIF87b".
bool AcceptedSignature(const BYTE* header) {
    if (std::memcmp(header, "GIF87b", 6) == 0) return false;
    if (std::memcmp(header, "GIF", 3) != 0) return false;
    return IsDigit(header[3]) && IsDigit(header[4]) && header[5] >= 0x41 && header[5] <= 0x7A;
}

// Skips `count` bytes of the stream; false at the end of the file.
bool SkipBytes(CRTFILE* stream, size_t count) {
    BYTE scratch[256];
    while (count > 0) {
        size_t part = std::min(count, sizeof scratch);
        if (_fread(scratch, 1, part, stream) != part) return false;
        count -= part;
    }
    return true;
}

// The image after its descriptor: the bitmap header and colour table, the pixel block and
// the decode.
HGLOBAL DecodeImage(CRTFILE* stream, const BYTE* descriptor, const BYTE* colourTable,
                    int colourCount, BITMAPINFO** info, InputArrived inputArrived) {
    int32_t width = Little16(descriptor + 4);
    int32_t height = Little16(descriptor + 6);
    BYTE flags = descriptor[8];
    bool interlaced = (flags & 0x40) != 0;
    if (!SidesFitDisplay(width, height)) return nullptr;

    // A local colour table is skipped, so that the image data are read where they are; the
    // picture keeps the global colours.
    if (flags & 0x80) {
        if (!SkipBytes(stream, 3u * (2u << (flags & 7)))) return nullptr;
    }

    // The output form follows the size of the global colour table.
    int bitsPerPixel;
    int coloursKept;
    uint32_t strideInPixels;
    uint32_t pixelsPerByte;
    if (colourCount == 2) {
        bitsPerPixel = 1;
        coloursKept = 2;
        strideInPixels = (static_cast<uint32_t>(width) + 31) & ~31u;
        pixelsPerByte = 8;
    } else if (colourCount <= 16) {
        bitsPerPixel = 4;
        coloursKept = 16;
        strideInPixels = (static_cast<uint32_t>(width) + 7) & ~7u;
        pixelsPerByte = 2;
    } else {
        bitsPerPixel = 8;
        coloursKept = 256;
        strideInPixels = (static_cast<uint32_t>(width) + 3) & ~3u;
        pixelsPerByte = 1;
    }
    uint32_t bytesPerRow = strideInPixels / pixelsPerByte;
    uint32_t sizeImage = static_cast<uint32_t>(height) * bytesPerRow;

    BITMAPINFO* header = static_cast<BITMAPINFO*>(
        LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, static_cast<UINT>(40 + 4 * coloursKept)));
    *info = header;
    if (header == nullptr) return nullptr;
    header->bmiHeader.biSize = 40;
    header->bmiHeader.biWidth = width;
    header->bmiHeader.biHeight = height;
    header->bmiHeader.biPlanes = 1;
    header->bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    header->bmiHeader.biCompression = BI_RGB;
    header->bmiHeader.biSizeImage = sizeImage;
    header->bmiHeader.biXPelsPerMeter = 0;
    header->bmiHeader.biYPelsPerMeter = 0;
    header->bmiHeader.biClrUsed = static_cast<DWORD>(coloursKept);
    header->bmiHeader.biClrImportant = static_cast<DWORD>(coloursKept);
    // Entries past the file's own table stay black (the table buffer is zero beyond it).
    for (int i = 0; i < coloursKept; ++i) {
        header->bmiColors[i].rgbRed = colourTable[3 * i];
        header->bmiColors[i].rgbGreen = colourTable[3 * i + 1];
        header->bmiColors[i].rgbBlue = colourTable[3 * i + 2];
        header->bmiColors[i].rgbReserved = 0;
    }

    // The work areas: the window of decoded indices, sized from the image, and the LZW
    // tables.
    BYTE* rowBuffer = static_cast<BYTE*>(
        LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, static_cast<UINT>(WindowSize(width))));
    LzwWork* work = static_cast<LzwWork*>(LocalAlloc(LMEM_FIXED, sizeof(LzwWork)));
    HGLOBAL block = nullptr;
    if (rowBuffer != nullptr && work != nullptr) {
        block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeImage + kGifSlack);
    }
    if (block != nullptr) {
        BYTE* pixels = static_cast<BYTE*>(GlobalLock(block));
        if (pixels != nullptr) {
            RowWriter writer{pixels, width, height, bytesPerRow, bitsPerPixel, interlaced};
            DecodeLzw(stream, writer, rowBuffer, *work, inputArrived);
            GlobalUnlock(block);
        } else {
            GlobalFree(block);
            block = nullptr;
        }
    }
    if (work != nullptr) LocalFree(work);
    if (rowBuffer != nullptr) LocalFree(rowBuffer);
    return block;
}

HGLOBAL ReadGif(CRTFILE* stream, BITMAPINFO** info, InputArrived inputArrived) {
    BYTE header[13];
    if (_fread(header, 1, sizeof header, stream) != sizeof header) return nullptr;
    if (!AcceptedSignature(header)) return nullptr;

    // A global colour table is required.
    BYTE flags = header[10];
    if ((flags & 0x80) == 0) return nullptr;
    int colourCount = 2 << (flags & 7);
    BYTE colourTable[768] = {};
    size_t tableBytes = 3u * static_cast<size_t>(colourCount);
    if (_fread(colourTable, 1, tableBytes, stream) != tableBytes) return nullptr;

    for (;;) {
        int introducer = _getc(stream);
        if (introducer == '!') {
            _getc(stream);  // the extension's label
            int length = _getc(stream);
            while (length > 0) {
                if (!SkipBytes(stream, static_cast<size_t>(length))) break;
                length = _getc(stream);
            }
        } else if (introducer == ',') {
            BYTE descriptor[9];
            if (_fread(descriptor, 1, sizeof descriptor, stream) != sizeof descriptor) {
                return nullptr;
            }
            // Only the first image is ever decoded.
            return DecodeImage(stream, descriptor, colourTable, colourCount, info, inputArrived);
        } else {
            // The trailer before any image, any other byte, or the end of the file.
            return nullptr;
        }
    }
}

}  // namespace

DecodeResult DecodeGif(CRTFILE* stream, DecodedPicture& picture, InputArrived inputArrived) {
    picture.bits = ReadGif(stream, &picture.info, inputArrived);
    return picture.bits != nullptr ? DecodeResult::kDecoded : DecodeResult::kFailed;
}
