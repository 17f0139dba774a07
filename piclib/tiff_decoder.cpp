// TIFF through libtiff: the first page, in any layout libtiff's RGBA reader takes (strips or
// tiles, any compression it was built with, palette, grey, RGB, CMYK, YCbCr, with or
// without alpha). The rows are read in bands, as stored: libtiff is asked for the file's own
// orientation so that it flips nothing, and the library turns the picture upright itself.
// libtiff's RGBA reader decodes a whole strip or tile for every band that touches it: a
// picture stored as a few huge compressed strips (a small file) would be decoded again and
// again, with a strip's worth of memory. Such a picture, in the common layouts, is read a row
// at a time in one pass instead; in any other layout it is refused by its header.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>
#include <vector>

#include "picture_decoder.h"

namespace pic {

namespace {

// Bytes of RGBA rows read at a time, at most.
constexpr uint64_t kBandBytes = 16u << 20;
// A strip or tile larger than this, decoded, is not given to the RGBA reader.
constexpr uint64_t kLargestUnitBytes = 4 * kBandBytes;

struct Source {
    Bytes file;
    toff_t at;
};

tmsize_t Read(thandle_t handle, void* out, tmsize_t size) {
    auto* source = static_cast<Source*>(handle);
    if (size < 0 || source->at > source->file.size) return 0;
    size_t n = std::min<size_t>(static_cast<size_t>(size), source->file.size - source->at);
    std::memcpy(out, source->file.data + source->at, n);
    source->at += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t Write(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<Source*>(handle);
    toff_t base = whence == SEEK_CUR ? source->at : whence == SEEK_END ? source->file.size : 0;
    source->at = base + offset;
    return source->at;
}

int Close(thandle_t) {
    return 0;
}

toff_t SizeOf(thandle_t handle) {
    return static_cast<Source*>(handle)->file.size;
}

// libtiff would print its complaints; a picture that cannot be read is simply not shown.
void Quiet(const char*, const char*, va_list) {}

TIFF* Open(Source& source) {
    static const bool silenced = [] {
        TIFFSetErrorHandler(Quiet);
        TIFFSetWarningHandler(Quiet);
        return true;
    }();
    (void)silenced;
    // "m": no mapping, the bytes are already in memory.
    return TIFFClientOpen("picture", "rm", &source, Read, Write, Seek, Close, SizeOf, nullptr,
                          nullptr);
}

bool Recognise(Bytes file) {
    static const uint8_t kIntel[4] = {'I', 'I', 42, 0}, kMotorola[4] = {'M', 'M', 0, 42};
    static const uint8_t kBigIntel[4] = {'I', 'I', 43, 0}, kBigMotorola[4] = {'M', 'M', 0, 43};
    return file.size >= 8 &&
           (std::memcmp(file.data, kIntel, 4) == 0 || std::memcmp(file.data, kMotorola, 4) == 0 ||
            std::memcmp(file.data, kBigIntel, 4) == 0 ||
            std::memcmp(file.data, kBigMotorola, 4) == 0);
}

uint16_t OrientationOf(TIFF* tiff) {
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    return orientation >= 1 && orientation <= 8 ? orientation : ORIENTATION_TOPLEFT;
}

Status ReadHeader(Bytes file, StoredPicture& picture) {
    Source source{file, 0};
    TIFF* tiff = Open(source);
    if (tiff == nullptr) return Status::Damaged;
    uint32_t width = 0, height = 0;
    bool ok = TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) == 1 &&
              TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) == 1 && width > 0 && height > 0;
    picture.width = width;
    picture.height = height;
    picture.orientation = OrientationOf(tiff);
    TIFFClose(tiff);
    return ok ? Status::Ok : Status::Damaged;
}

// Rows per band: whole strips or tiles, so that none is decoded twice, within kBandBytes.
uint32_t BandRows(TIFF* tiff, uint32_t width, uint32_t height) {
    uint32_t unit = 0;
    if (TIFFIsTiled(tiff)) {
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &unit);
    } else {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unit);
    }
    if (unit == 0 || unit > height) unit = height;
    uint64_t rowBytes = uint64_t(width) * 4;
    uint64_t units = kBandBytes / (rowBytes * unit);
    uint64_t rows = units > 0 ? units * unit : unit;
    if (rows * rowBytes > 4 * kBandBytes) rows = std::max<uint64_t>(kBandBytes / rowBytes, 1);
    return static_cast<uint32_t>(std::min<uint64_t>(rows, height));
}

// The layouts a row is read in by itself: one plane of 8-bit grey, palette or RGB (with or
// without alpha after the colours), or 1-bit grey, not compressed as JPEG (whose colour
// conversion wants whole blocks).
struct RowLayout {
    uint16_t photometric = 0, samples = 0, bits = 0, extra = 0;
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    bool wideMap = false;  // a colour map of 16-bit entries, as it should be
};

bool RowLayoutOf(TIFF* tiff, RowLayout* layout) {
    uint16_t planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE, format = 1;
    uint16_t extraCount = 0;
    uint16_t* extraKinds = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout->samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout->bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
    if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout->photometric) != 1) return false;
    if (TIFFIsTiled(tiff) || planar != PLANARCONFIG_CONTIG || format != SAMPLEFORMAT_UINT ||
        compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG)
        return false;
    // An extra sample that is associated alpha is already multiplied in: composed on black.
    layout->extra = extraCount;
    bool unassociated = extraCount > 0 && extraKinds && extraKinds[0] == EXTRASAMPLE_UNASSALPHA;
    if (unassociated) layout->extra = 0x8000 | extraCount;
    switch (layout->photometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE:
            return (layout->bits == 8 && layout->samples >= 1 && layout->samples <= 2) ||
                   (layout->bits == 1 && layout->samples == 1);
        case PHOTOMETRIC_RGB:
            return layout->bits == 8 && layout->samples >= 3 && layout->samples <= 4;
        case PHOTOMETRIC_PALETTE:
            if (layout->bits != 8 || layout->samples != 1) return false;
            if (TIFFGetField(tiff, TIFFTAG_COLORMAP, &layout->red, &layout->green, &layout->blue) !=
                1)
                return false;
            for (int i = 0; i < 256; ++i)
                if (layout->red[i] > 255 || layout->green[i] > 255 || layout->blue[i] > 255)
                    layout->wideMap = true;
            return true;
        default:
            return false;
    }
}

// One stored row of `layout` as 8-bit triplets.
void RowToRgb(const RowLayout& layout, const uint8_t* in, uint32_t width, uint8_t* rgb) {
    const bool unassociated = layout.extra & 0x8000;
    const uint32_t step = layout.samples;
    for (uint32_t x = 0; x < width; ++x) {
        uint8_t r, g, b;
        if (layout.photometric == PHOTOMETRIC_PALETTE) {
            uint8_t index = in[x];
            int shift = layout.wideMap ? 8 : 0;
            r = static_cast<uint8_t>(layout.red[index] >> shift);
            g = static_cast<uint8_t>(layout.green[index] >> shift);
            b = static_cast<uint8_t>(layout.blue[index] >> shift);
        } else if (layout.bits == 1) {
            bool set = (in[x >> 3] >> (7 - (x & 7))) & 1;
            r = g = b = set != (layout.photometric == PHOTOMETRIC_MINISWHITE) ? 255 : 0;
        } else if (layout.photometric == PHOTOMETRIC_RGB) {
            const uint8_t* p = in + size_t(x) * step;
            r = p[0], g = p[1], b = p[2];
            if (step == 4 && unassociated)
                r = OnBlack(r, p[3]), g = OnBlack(g, p[3]), b = OnBlack(b, p[3]);
        } else {
            const uint8_t* p = in + size_t(x) * step;
            uint8_t grey = layout.photometric == PHOTOMETRIC_MINISWHITE ? 255 - p[0] : p[0];
            if (step == 2 && unassociated) grey = OnBlack(grey, p[1]);
            r = g = b = grey;
        }
        rgb[x * 3 + 0] = r;
        rgb[x * 3 + 1] = g;
        rgb[x * 3 + 2] = b;
    }
}

// The bytes one strip or tile takes decoded, as the header says.
uint64_t LargestUnitBytes(TIFF* tiff) {
    return TIFFIsTiled(tiff) ? static_cast<uint64_t>(TIFFTileSize64(tiff))
                             : static_cast<uint64_t>(TIFFStripSize64(tiff));
}

// A picture whose strips are too large for the RGBA reader, read a row at a time in one
// pass: memory of a row or two, time in proportion to the picture.
Status DecodeByRows(TIFF* tiff, const RowLayout& layout, RowSink& sink) {
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0) return Status::Damaged;
    if (uint64_t(width) * height > kMaxStoredPixels) return Status::TooLarge;
    std::vector<uint8_t> stored, rgb;
    try {
        stored.resize(static_cast<size_t>(TIFFScanlineSize64(tiff)));
        rgb.resize(size_t(width) * 3);
    } catch (const std::bad_alloc&) {
        return Status::NoMemory;
    }
    if (stored.empty()) return Status::Damaged;
    if (!sink.Begin(width, height)) return Status::NoMemory;
    for (uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff, stored.data(), y, 0) != 1) return Status::Damaged;
        RowToRgb(layout, stored.data(), width, rgb.data());
        if (!sink.Row(rgb.data())) return Status::Stopped;
    }
    return Status::Ok;
}

Status Decode(Bytes file, uint32_t, uint32_t, RowSink& sink) {
    Source source{file, 0};
    TIFF* tiff = Open(source);
    if (tiff == nullptr) return Status::Damaged;
    if (LargestUnitBytes(tiff) > kLargestUnitBytes) {
        RowLayout layout;
        Status status =
            RowLayoutOf(tiff, &layout) ? DecodeByRows(tiff, layout, sink) : Status::TooLarge;
        TIFFClose(tiff);
        return status;
    }
    char message[1024] = "";
    TIFFRGBAImage image;
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&image, tiff, 1, message)) {
        TIFFClose(tiff);
        return Status::Damaged;
    }
    Status status = Status::Ok;
    const uint32_t width = image.width, height = image.height;
    if (uint64_t(width) * height > kMaxStoredPixels) status = Status::TooLarge;
    image.req_orientation = OrientationOf(tiff);  // rows as stored: nothing flipped
    std::vector<uint32_t> band;
    std::vector<uint8_t> rgb;
    uint32_t bandRows = 0;
    if (status == Status::Ok) {
        bandRows = BandRows(tiff, width, height);
        try {
            band.resize(size_t(width) * bandRows);
            rgb.resize(size_t(width) * 3);
        } catch (const std::bad_alloc&) {
            status = Status::NoMemory;
        }
    }
    if (status == Status::Ok && !sink.Begin(width, height)) status = Status::NoMemory;
    for (uint32_t top = 0; top < height && status == Status::Ok; top += bandRows) {
        uint32_t rows = std::min(bandRows, height - top);
        image.row_offset = static_cast<int>(top);
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, band.data(), width, rows)) {
            status = Status::Damaged;
            break;
        }
        // libtiff's pixels are packed A, B, G, R from the top byte down, with alpha
        // premultiplied: the colour is already composed on black.
        for (uint32_t y = 0; y < rows && status == Status::Ok; ++y) {
            const uint32_t* row = band.data() + size_t(y) * width;
            for (uint32_t x = 0; x < width; ++x) {
                rgb[x * 3 + 0] = static_cast<uint8_t>(TIFFGetR(row[x]));
                rgb[x * 3 + 1] = static_cast<uint8_t>(TIFFGetG(row[x]));
                rgb[x * 3 + 2] = static_cast<uint8_t>(TIFFGetB(row[x]));
            }
            if (!sink.Row(rgb.data())) status = Status::Stopped;
        }
    }
    TIFFRGBAImageEnd(&image);
    TIFFClose(tiff);
    return status;
}

}  // namespace

const Decoder kTiffDecoder = {Recognise, ReadHeader, Decode, nullptr};

}  // namespace pic
