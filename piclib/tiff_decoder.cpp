// TIFF through libtiff: the first page, in any layout libtiff's RGBA reader takes (strips or
// tiles, any compression it was built with, palette, grey, RGB, CMYK, YCbCr, with or
// without alpha). The rows are read in bands, as stored: libtiff is asked for the file's own
// orientation so that it flips nothing, and the library turns the picture upright itself.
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

Status Decode(Bytes file, uint32_t, uint32_t, RowSink& sink) {
    Source source{file, 0};
    TIFF* tiff = Open(source);
    if (tiff == nullptr) return Status::Damaged;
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
