// JPEG through libjpeg-turbo. A photo larger than it must be is decoded at the smallest
// scale in eighths that still covers the size asked for, so the library's reduced inverse
// transforms do all or most of the shrinking; grey, RGB, YCbCr, CMYK and YCCK files all come out as
// RGB. A file that ends before its last row is damaged, not shown half grey.
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>
// after jpeglib.h, which it needs
#include <jerror.h>

#include "exif_orientation.h"
#include "picture_decoder.h"

namespace pic {

namespace {

constexpr long kMaxDecoderMemory = 512l << 20;

struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void Leave(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

// Warnings about damaged data are borne, as viewers do; the end of the data is not.
void OnMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) Leave(info);
}

void Silent(j_common_ptr) {}

void Trap(jpeg_decompress_struct& jpeg, ErrorTrap& trap) {
    jpeg.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = Leave;
    trap.manager.emit_message = OnMessage;
    trap.manager.output_message = Silent;
}

bool Recognise(Bytes file) {
    return file.size >= 3 && file.data[0] == 0xFF && file.data[1] == 0xD8 && file.data[2] == 0xFF;
}

// The smallest scale n/8 whose output still covers `least`, as libjpeg rounds sizes up.
unsigned ScaleEighths(uint32_t width, uint32_t height, uint32_t leastWidth, uint32_t leastHeight) {
    for (unsigned n = 1; n < 8; ++n) {
        uint64_t w = (uint64_t(width) * n + 7) / 8, h = (uint64_t(height) * n + 7) / 8;
        if (w >= leastWidth && h >= leastHeight) return n;
    }
    return 8;
}

// A photo decoded at a scale in eighths that lands within 7/8 of the fitted size is shown as
// decoded: the reduced transforms are then all the shrinking there is, and the cheapest.
// Further off, the next scale up is decoded and averaged down to the fitted size.
void DecodedSize(const StoredPicture& picture, uint32_t& width, uint32_t& height) {
    for (unsigned n = 8; n >= 1; --n) {
        uint64_t w = (uint64_t(picture.width) * n + 7) / 8,
                 h = (uint64_t(picture.height) * n + 7) / 8;
        if (w <= width && h <= height) {
            if (w * 8 >= uint64_t(width) * 7 && h * 8 >= uint64_t(height) * 7) {
                width = static_cast<uint32_t>(w);
                height = static_cast<uint32_t>(h);
            }
            return;
        }
    }
}

// CMYK as Adobe's writers store it (inverted) or plain, to RGB by the simple product rule.
void CmykToRgb(const JSAMPLE* cmyk, JSAMPLE* rgb, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int c = 0; c < 3; ++c) {
            unsigned ink = inverted ? cmyk[c] : 255u - cmyk[c];
            rgb[c] = static_cast<JSAMPLE>((ink * k + 127) / 255);
        }
    }
}

// The header alone when there is no sink, else the rows. libjpeg leaves by longjmp on an
// error: no object with a destructor lives here.
Status Run(Bytes file, StoredPicture* picture, uint32_t leastWidth, uint32_t leastHeight,
           RowSink* sink) {
    jpeg_decompress_struct jpeg;
    ErrorTrap trap;
    Trap(jpeg, trap);
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&jpeg);
        return Status::Damaged;
    }
    jpeg_create_decompress(&jpeg);
    // A progressive file keeps all its coefficients: more than this is an error, not a
    // machine brought to its knees.
    jpeg.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(&jpeg, file.data, static_cast<unsigned long>(file.size));
    jpeg_read_header(&jpeg, TRUE);
    if (sink == nullptr) {
        picture->width = jpeg.image_width;
        picture->height = jpeg.image_height;
        jpeg_destroy_decompress(&jpeg);
        return Status::Ok;
    }
    if (uint64_t(jpeg.image_width) * jpeg.image_height > kMaxStoredPixels) {
        jpeg_destroy_decompress(&jpeg);
        return Status::TooLarge;
    }
    const bool cmyk = jpeg.jpeg_color_space == JCS_CMYK || jpeg.jpeg_color_space == JCS_YCCK;
    jpeg.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg.scale_num = ScaleEighths(jpeg.image_width, jpeg.image_height, leastWidth, leastHeight);
    jpeg.scale_denom = 8;
    jpeg_start_decompress(&jpeg);

    const JDIMENSION width = jpeg.output_width;
    JSAMPARRAY decoded = (*jpeg.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&jpeg),
                                                   JPOOL_IMAGE, width * jpeg.output_components, 1);
    JSAMPARRAY converted = cmyk ? (*jpeg.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&jpeg),
                                                            JPOOL_IMAGE, width * 3, 1)
                                : decoded;
    Status status = sink->Begin(width, jpeg.output_height) ? Status::Ok : Status::NoMemory;
    while (status == Status::Ok && jpeg.output_scanline < jpeg.output_height) {
        jpeg_read_scanlines(&jpeg, decoded, 1);
        if (cmyk) CmykToRgb(decoded[0], converted[0], width, jpeg.saw_Adobe_marker);
        if (!sink->Row(converted[0])) status = Status::Stopped;
    }
    if (status == Status::Ok) jpeg_finish_decompress(&jpeg);
    jpeg_destroy_decompress(&jpeg);
    return status;
}

Status ReadHeader(Bytes file, StoredPicture& picture) {
    Status status = Run(file, &picture, 0, 0, nullptr);
    if (status == Status::Ok) picture.orientation = OrientationOfJpeg(file.data, file.size);
    return status;
}

Status Decode(Bytes file, uint32_t leastWidth, uint32_t leastHeight, RowSink& sink) {
    return Run(file, nullptr, leastWidth, leastHeight, &sink);
}

}  // namespace

const Decoder kJpegDecoder = {Recognise, ReadHeader, Decode, DecodedSize};

}  // namespace pic
