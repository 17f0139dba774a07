// PNG through libpng: every colour type and depth is widened or narrowed to 8-bit RGB with
// alpha (16-bit samples rounded, not cut), and alpha is composed on black. Rows of a plain
// file go to the sink as they are read; an interlaced file is read whole first, since its
// passes fill the rows in turn.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "exif_orientation.h"
#include "picture_decoder.h"

namespace pic {

namespace {

// Sides beyond this are refused by libpng itself before any row is read.
constexpr uint32_t kMaxSide = 1u << 20;
// An interlaced picture is held whole, four bytes a pixel, while its passes arrive.
constexpr uint64_t kMaxInterlacedPixels = 32u << 20;

struct Source {
    Bytes file;
    size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (length > source->file.size - source->at) png_error(png, "the file ends early");
    std::memcpy(out, source->file.data + source->at, length);
    source->at += length;
}

[[noreturn]] void Leave(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void Silent(png_structp, png_const_charp) {}

bool Recognise(Bytes file) {
    return file.size >= 8 && png_sig_cmp(file.data, 0, 8) == 0;
}

// What one pass of libpng leaves, kept outside the function that may be left by longjmp.
struct Work {
    StoredPicture picture;
    bool interlaced = false;
    std::vector<uint8_t> rgba;  // one row, or the whole picture when interlaced
    std::vector<uint8_t> rgb;   // one row composed on black
};

png_structp Create(png_infop& info, Source& source) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Leave, Silent);
    if (png == nullptr) return nullptr;
    info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, &source, ReadFromMemory);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    return png;
}

// Reads the header and sets up the widening to 8-bit RGBA.
void ReadInfo(png_structp png, png_infop info, Work& work) {
    StoredPicture& picture = work.picture;
    png_read_info(png, info);
    work.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    picture.width = png_get_image_width(png, info);
    picture.height = png_get_image_height(png, info);
    png_bytep exif = nullptr;
    png_uint_32 exifSize = 0;
    if (png_get_eXIf_1(png, info, &exifSize, &exif) != 0 && exif != nullptr)
        picture.orientation = OrientationOfExifBlock(exif, exifSize);
    png_set_expand(png);  // palettes, low-bit grey and tRNS to full samples and alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
}

// The parts that libpng may leave by longjmp: no object with a destructor lives here.
Status Run(Bytes file, Work& work, RowSink* sink) {
    Source source{file, 0};
    png_infop info = nullptr;
    png_structp png = Create(info, source);
    if (png == nullptr) return Status::NoMemory;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Status::Damaged;
    }
    ReadInfo(png, info, work);
    if (sink == nullptr) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Status::Ok;
    }
    const uint32_t width = work.picture.width, height = work.picture.height;
    if (uint64_t(width) * height > kMaxStoredPixels) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Status::TooLarge;
    }
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = size_t(width) * 4;
    const size_t rows = passes > 1 ? height : 1;
    uint8_t* rgba = work.rgba.data();
    uint8_t* rgb = work.rgb.data();
    if (work.rgba.size() < rowBytes * rows || work.rgb.size() < size_t(width) * 3 ||
        png_get_rowbytes(png, info) != rowBytes || !sink->Begin(width, height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Status::NoMemory;
    }
    Status status = Status::Ok;
    for (int pass = 0; pass < passes; ++pass) {
        for (uint32_t y = 0; y < height && status == Status::Ok; ++y) {
            uint8_t* row = rgba + (rows > 1 ? size_t(y) * rowBytes : 0);
            png_read_row(png, row, nullptr);
            if (pass + 1 < passes) continue;
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t* p = row + size_t(x) * 4;
                rgb[x * 3 + 0] = OnBlack(p[0], p[3]);
                rgb[x * 3 + 1] = OnBlack(p[1], p[3]);
                rgb[x * 3 + 2] = OnBlack(p[2], p[3]);
            }
            if (!sink->Row(rgb)) status = Status::Stopped;
        }
    }
    if (status == Status::Ok) png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return status;
}

Status ReadHeader(Bytes file, StoredPicture& picture) {
    Work work;
    Status status = Run(file, work, nullptr);
    picture = work.picture;
    return status;
}

Status Decode(Bytes file, uint32_t, uint32_t, RowSink& sink) {
    Work work;
    Status status = Run(file, work, nullptr);
    if (status != Status::Ok) return status;
    uint64_t pixels = uint64_t(work.picture.width) * work.picture.height;
    if (pixels > kMaxStoredPixels || (work.interlaced && pixels > kMaxInterlacedPixels))
        return Status::TooLarge;
    try {
        size_t rows = work.interlaced ? work.picture.height : 1;
        work.rgba.resize(size_t(work.picture.width) * 4 * rows);
        work.rgb.resize(size_t(work.picture.width) * 3);
    } catch (const std::bad_alloc&) {
        return Status::NoMemory;
    }
    return Run(file, work, &sink);
}

}  // namespace

const Decoder kPngDecoder = {Recognise, ReadHeader, Decode, nullptr};

}  // namespace pic
