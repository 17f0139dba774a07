// The PCX decoder. The picture data are runs of bytes that fill
// scanlines of `bytes per line` bytes for each plane in turn; each finished scanline is one
// bitmap row, written from the top row of the picture down (the bottom of the block), and
// after each the caller is asked whether input has arrived.
//
// Layouts the bitmap form has are copied byte for byte (1 bit, 4 bits and 8 bits in one
// plane); the others are brought to the nearest form it has: planes of 1 bit (2, 3 or 4 of
// them) and 2-bit pixels become 4 bits, three planes of 8 bits (red, green, blue; a fourth,
// alpha, plane is dropped) become 24 bits.
#include "imaging/pcx_decoder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kPcxHeaderSize = 128;
constexpr BYTE kPcxMaker = 10;
constexpr long kPaletteBlockSize = 769;
constexpr BYTE kPaletteBlockMark = 12;

enum class PcxLayout {
    kByteCopy,      // 1, 4 or 8 bits in one plane: the bitmap's own form
    kBitPlanes,     // 2, 3 or 4 planes of 1 bit: a 4-bit index, plane 0 its lowest bit
    kTwoBitPixels,  // 2 bits per pixel in one plane: each pixel widened to 4 bits
    kColourPlanes,  // 3 or 4 planes of 8 bits: red, green, blue (and alpha) to 24 bits
};

// The default colours (red, green, blue) for files that give none.
constexpr BYTE kDefaultColours[16][3] = {
    {0, 0, 0},      {255, 0, 0},     {0, 255, 0},    {255, 255, 0},   {0, 0, 255}, {255, 0, 255},
    {0, 255, 255},  {255, 255, 255}, {255, 85, 85},  {85, 85, 85},    {0, 170, 0}, {0, 0, 170},
    {255, 255, 85}, {255, 85, 255},  {85, 255, 255}, {255, 255, 255},
};
// Two-colour pictures without colours of their own show white for 0 and black for 1.
constexpr BYTE kDefaultMonochrome[2][3] = {{255, 255, 255}, {0, 0, 0}};

int16_t Little16(const BYTE* p) {
    return static_cast<int16_t>(p[0] | p[1] << 8);
}

bool ChooseLayout(int bitsPerPixel, int planes, PcxLayout* layout, WORD* bitCount) {
    if (planes == 1 && (bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8)) {
        *layout = PcxLayout::kByteCopy;
        *bitCount = static_cast<WORD>(bitsPerPixel);
    } else if (bitsPerPixel == 1 && planes >= 2 && planes <= 4) {
        *layout = PcxLayout::kBitPlanes;
        *bitCount = 4;
    } else if (bitsPerPixel == 2 && planes == 1) {
        *layout = PcxLayout::kTwoBitPixels;
        *bitCount = 4;
    } else if (bitsPerPixel == 8 && (planes == 3 || planes == 4)) {
        *layout = PcxLayout::kColourPlanes;
        *bitCount = 24;
    } else {
        return false;
    }
    return true;
}

// spread[b]: the 8 pixels of byte b as four output bytes of two 4-bit pixels, each pixel
// holding its bit at the bottom of its nibble (0x10 for the left pixel, 0x01 for the right).
struct PlaneSpread {
    uint32_t spread[256];
    constexpr PlaneSpread() : spread{} {
        for (int b = 0; b < 256; ++b) {
            uint32_t word = 0;
            for (int pair = 0; pair < 4; ++pair) {
                uint32_t out = 0;
                if (b & (0x80 >> (2 * pair))) out |= 0x10;
                if (b & (0x40 >> (2 * pair))) out |= 0x01;
                word |= out << (8 * pair);  // output bytes in memory order
            }
            spread[b] = word;
        }
    }
};
constexpr PlaneSpread kPlaneSpread;

// Writes n copies of `value` at scanline positions j, j+1, ... of one bitmap row.
struct RowFiller {
    PcxLayout layout;
    uint32_t stride;
    uint32_t bytesPerLine;
    int32_t width;

    void Put(BYTE* row, uint32_t j, uint32_t n, BYTE value) const {
        switch (layout) {
            case PcxLayout::kByteCopy:
                // Scanlines longer than the row are clipped at it.
                if (j < stride) std::memset(row + j, value, std::min(n, stride - j));
                break;
            case PcxLayout::kBitPlanes:
                for (uint32_t i = 0; i < n; ++i) {
                    uint32_t plane = (j + i) / bytesPerLine;
                    uint32_t column = (j + i) % bytesPerLine;
                    if (column < stride / 4) {
                        uint32_t word;
                        std::memcpy(&word, row + 4 * column, 4);
                        word |= kPlaneSpread.spread[value] << plane;
                        std::memcpy(row + 4 * column, &word, 4);
                    }
                }
                break;
            case PcxLayout::kTwoBitPixels: {
                BYTE left = static_cast<BYTE>((value >> 6 & 3) << 4 | (value >> 4 & 3));
                BYTE right = static_cast<BYTE>((value >> 2 & 3) << 4 | (value & 3));
                for (uint32_t c = j; c < j + n && c < stride / 2; ++c) {
                    row[2 * c] = left;
                    row[2 * c + 1] = right;
                }
                break;
            }
            case PcxLayout::kColourPlanes:
                for (uint32_t i = 0; i < n; ++i) {
                    uint32_t plane = (j + i) / bytesPerLine;
                    uint32_t column = (j + i) % bytesPerLine;
                    // Bitmap rows hold blue, green, red; the alpha plane has no place.
                    if (plane < 3 && column < static_cast<uint32_t>(width)) {
                        row[3 * column + (2 - plane)] = value;
                    }
                }
                break;
        }
    }
};

// Takes runs straight from the stream's buffer, as the run time's inline getc does, with the
// buffer pointers held locally while the picture is written; the stream has them back when
// the reader goes.
class RunReader {
  public:
    static constexpr uint32_t kShortRun = 16;
    static constexpr uint32_t kRowRoom = 64;  // the longest run (63 bytes) and one more

    explicit RunReader(CRTFILE* stream) : stream_(stream), next_(stream->next), end_(stream->end) {}
    ~RunReader() { stream_->next = next_; }
    RunReader(const RunReader&) = delete;
    RunReader& operator=(const RunReader&) = delete;

    // A byte b with both top bits set is a count (b AND 0x3F) for the byte after it; any
    // other byte stands for itself once. False at the end of the file.
    bool Next(PcxRun* run) {
        if (end_ - next_ >= 2) {
            BYTE b = next_[0];
            if (b < 0xC0) {
                run->count = 1;
                run->value = b;
                next_ += 1;
            } else {
                run->count = static_cast<uint16_t>(b & 0x3F);
                run->value = next_[1];
                next_ += 2;
            }
            return true;
        }
        int b = Byte();
        if (b == EOF) return false;
        if ((b & 0xC0) == 0xC0) {
            int value = Byte();
            if (value == EOF) return false;
            run->count = static_cast<uint16_t>(b & 0x3F);
            run->value = static_cast<BYTE>(value);
        } else {
            run->count = 1;
            run->value = static_cast<BYTE>(b);
        }
        return true;
    }

    // Decodes the runs that follow in the buffer (read as Next reads them) straight into a
    // byte-copied row from position j, as long as the buffer holds a whole run and the row
    // has room past j for the longest run and more; the new position. A run is written as 16
    // copies of its value and then the rest of it, so that the short runs of a photograph
    // take no branch of their own; copies past the new position are overwritten by the runs
    // after it, or cleared when the data end there.
    uint32_t FillRow(BYTE* row, uint32_t j, uint32_t limit) {
        const unsigned char* p = next_;
        const unsigned char* last = end_ - 1;  // a run needs two bytes in the buffer
        while (p < last && limit - j >= kRowRoom) {
            BYTE b = p[0];
            bool isRun = b >= 0xC0;
            uint32_t count = isRun ? b & 0x3Fu : 1u;
            BYTE value = isRun ? p[1] : b;
            p += isRun ? 2 : 1;
            std::memset(row + j, value, kShortRun);
            if (count > kShortRun) std::memset(row + j + kShortRun, value, count - kShortRun);
            j += count;
        }
        next_ = const_cast<unsigned char*>(p);
        return j;
    }

  private:
    int Byte() {
        if (next_ < end_) return *next_++;
        stream_->next = next_;
        int c = _filbuf(stream_);
        next_ = stream_->next;
        end_ = stream_->end;
        return c;
    }

    CRTFILE* stream_;
    unsigned char* next_;
    unsigned char* end_;
};

HGLOBAL ReadPcx(CRTFILE* stream, BITMAPINFO** info, InputArrived inputArrived) {
    // The header.
    BYTE header[kPcxHeaderSize];
    _fseek(stream, 0, SEEK_SET);
    if (_fread(header, 1, kPcxHeaderSize, stream) != kPcxHeaderSize) return nullptr;
    if (header[0] != kPcxMaker) return nullptr;
    int version = header[1];
    int bitsPerPixel = header[3];
    int planes = header[65];
    uint32_t bytesPerLine = static_cast<uint16_t>(Little16(header + 66));
    int32_t width = int32_t{Little16(header + 8)} - Little16(header + 4) + 1;
    int32_t height = int32_t{Little16(header + 10)} - Little16(header + 6) + 1;
    if (!SidesFitDisplay(width, height)) return nullptr;

    PcxLayout layout;
    WORD bitCount;
    if (!ChooseLayout(bitsPerPixel, planes, &layout, &bitCount)) return nullptr;

    // The colours and where they come from.
    int colours = bitCount == 24 ? 0 : (bitsPerPixel * planes == 1 ? 2 : 16);
    const BYTE* paletteSource = header + 16;
    BYTE paletteBlock[kPaletteBlockSize];
    if (version == 5 && bitCount == 8 && _fseek(stream, -kPaletteBlockSize, SEEK_END) == 0 &&
        _fread(paletteBlock, 1, kPaletteBlockSize, stream) == kPaletteBlockSize &&
        paletteBlock[0] == kPaletteBlockMark) {
        colours = 256;
        paletteSource = paletteBlock + 1;
    }

    uint32_t stride = ((uint32_t{bitCount} * static_cast<uint32_t>(width) + 7) / 8 + 3) & ~3u;
    uint64_t sizeImage = uint64_t{stride} * static_cast<uint64_t>(height);

    // `info`, stored in the picture at once.
    BITMAPINFO* picture = static_cast<BITMAPINFO*>(
        LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, static_cast<UINT>(40 + 4 * colours)));
    *info = picture;
    if (picture == nullptr) return nullptr;
    BITMAPINFOHEADER& h = picture->bmiHeader;
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bitCount;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(sizeImage);
    h.biXPelsPerMeter = 0;
    h.biYPelsPerMeter = 0;
    h.biClrUsed = static_cast<DWORD>(colours);
    h.biClrImportant = static_cast<DWORD>(colours);
    for (int i = 0; i < colours; ++i) {
        picture->bmiColors[i].rgbRed = paletteSource[3 * i];
        picture->bmiColors[i].rgbGreen = paletteSource[3 * i + 1];
        picture->bmiColors[i].rgbBlue = paletteSource[3 * i + 2];
        picture->bmiColors[i].rgbReserved = 0;
    }

    // The palette check: versions 0, 1 and 3 never give colours; the others give none
    // when every entry is black.
    bool givesPalette = false;
    if (version == 2 || version >= 4) {
        for (int i = 0; i < 3 * colours && !givesPalette; ++i) {
            givesPalette = paletteSource[i] != 0;
        }
    }
    if (!givesPalette && colours > 0) {
        for (int i = 0; i < colours; ++i) {
            const BYTE* rgb = colours == 2    ? kDefaultMonochrome[i]
                              : colours <= 16 ? kDefaultColours[i]
                                              : nullptr;
            RGBQUAD& entry = picture->bmiColors[i];
            entry.rgbRed = rgb != nullptr ? rgb[0] : 0;
            entry.rgbGreen = rgb != nullptr ? rgb[1] : 0;
            entry.rgbBlue = rgb != nullptr ? rgb[2] : 0;
        }
        if (colours == 256) {
            h.biClrUsed = 0;
            h.biClrImportant = 0;
        }
    }

    // The pixel block: movable, zero-filled, 30 spare bytes.
    if (sizeImage + kPcxSlack > 0xFFFFFFFFu) return nullptr;
    HGLOBAL block =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(sizeImage + kPcxSlack));
    if (block == nullptr) return nullptr;
    BYTE* pixels = static_cast<BYTE*>(GlobalLock(block));
    if (pixels == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    _fseek(stream, static_cast<long>(kPcxHeaderSize), SEEK_SET);

    // The runs, scanline by scanline, from the picture's top row (the block's last). The
    // picture is complete once its last scanline is; bytes after it are not read.
    const uint32_t scanline = bytesPerLine * static_cast<uint32_t>(planes);
    const RowFiller filler{layout, stride, bytesPerLine, width};
    const bool byteCopy = layout == PcxLayout::kByteCopy;
    uint32_t j = 0;
    int32_t k = 0;
    BYTE* row = pixels + static_cast<size_t>(height - 1) * stride;
    // Bytes of a byte-copied scanline that land in the row; the rest are clipped.
    const uint32_t copyLimit = std::min(scanline, stride);
    bool done = scanline == 0;
    // After each scanline: the next row, or the end when the picture is complete or input
    // has arrived.
    auto nextRow = [&]() {
        j = 0;
        ++k;
        if (k >= height) return false;
        row = pixels + static_cast<size_t>(height - 1 - k) * stride;
        return !inputArrived();
    };
    RunReader runs(stream);
    while (!done) {
        // Most of a photograph's row is decoded here, straight from the stream's buffer.
        if (byteCopy && j < copyLimit) {
            j = runs.FillRow(row, j, copyLimit);
        }
        PcxRun run;
        if (!runs.Next(&run)) break;
        uint32_t count = run.count;
        // A run inside a byte-copied row, the common case, is written here directly.
        if (byteCopy && j + count < scanline && j + count <= copyLimit) {
            for (uint32_t i = 0; i < count; ++i) row[j + i] = run.value;
            j += count;
            continue;
        }
        while (count > 0) {
            uint32_t n = std::min(count, scanline - j);
            filler.Put(row, j, n, run.value);
            j += n;
            count -= n;
            if (j == scanline && !nextRow()) {
                done = true;
                break;
            }
        }
    }
    // Data that end inside a byte-copied row leave it zero past the last byte they gave.
    if (!done && byteCopy && j < copyLimit) std::memset(row + j, 0, copyLimit - j);

    // The rows written so far are the picture.
    GlobalUnlock(block);
    return block;
}

}  // namespace

bool ReadPcxRun(CRTFILE* stream, PcxRun* run) {
    RunReader reader(stream);
    return reader.Next(run);
}

DecodeResult DecodePcx(CRTFILE* stream, DecodedPicture& picture, InputArrived inputArrived) {
    picture.bits = ReadPcx(stream, &picture.info, inputArrived);
    return picture.bits != nullptr ? DecodeResult::kDecoded : DecodeResult::kFailed;
}
