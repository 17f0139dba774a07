// WebP through libwebp, lossy or lossless, still or the first frame of an animation. libwebp
// scales while it decodes, straight to the size asked for; alpha is composed on black, and
// the orientation comes from the file's EXIF chunk. A lossless picture is decoded whole, four
// bytes a pixel, before a row is scaled (its references reach anywhere above): one that would
// need more than kMaxLosslessBytes is refused by its header.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <new>
#include <vector>

#include "exif_orientation.h"
#include "picture_decoder.h"

namespace pic {

namespace {

constexpr uint64_t kMaxLosslessBytes = 512ull << 20;

bool TooLargeToDecode(const WebPBitstreamFeatures& features) {
    return features.format == 2 &&
           uint64_t(features.width) * uint64_t(features.height) * 4 > kMaxLosslessBytes;
}

// The size test comes first because the two comparisons read up to byte 11. Bytes 4 to 7, the RIFF
// length, are not compared.
bool Recognise(Bytes file) {
    return file.size >= 12 && std::memcmp(file.data, "RIFF", 4) == 0 &&
           std::memcmp(file.data + 8, "WEBP", 4) == 0;
}

// The file's picture data (the first frame of an animation), its EXIF orientation and its
// size, as the demultiplexer sees them.
struct Parts {
    Bytes frame{nullptr, 0};
    // Stays 1, the EXIF value for an upright picture, when the file has no EXIF chunk.
    uint16_t orientation = 1;
};

// Frames and chunks are counted from 1 here, so a still picture comes out as frame 1 just like the
// start of an animation. The spans put in parts point into the caller's file bytes, which must
// outlive them. False means that the container could not be parsed or holds no frame.
bool Split(Bytes file, Parts& parts) {
    WebPData data = {file.data, file.size};
    WebPDemuxer* demux = WebPDemux(&data);
    if (demux == nullptr) return false;
    WebPIterator frame;
    bool ok = WebPDemuxGetFrame(demux, 1, &frame) != 0;
    if (ok) {
        parts.frame = {frame.fragment.bytes, frame.fragment.size};
        WebPDemuxReleaseIterator(&frame);
    }
    WebPChunkIterator exif;
    if (ok && (WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG) &&
        WebPDemuxGetChunk(demux, "EXIF", 1, &exif)) {
        parts.orientation = OrientationOfExifBlock(exif.chunk.bytes, exif.chunk.size);
        WebPDemuxReleaseChunkIterator(&exif);
    }
    WebPDemuxDelete(demux);  // the frame's bytes stay in the file, not in the demultiplexer
    return ok;
}

Status ReadHeader(Bytes file, StoredPicture& picture) {
    Parts parts;
    WebPBitstreamFeatures features;
    if (!Split(file, parts) ||
        WebPGetFeatures(parts.frame.data, parts.frame.size, &features) != VP8_STATUS_OK)
        return Status::Damaged;
    picture.width = static_cast<uint32_t>(features.width);
    picture.height = static_cast<uint32_t>(features.height);
    picture.orientation = parts.orientation;
    return TooLargeToDecode(features) ? Status::TooLarge : Status::Ok;
}

Status Decode(Bytes file, uint32_t leastWidth, uint32_t leastHeight, RowSink& sink) {
    Parts parts;
    WebPDecoderConfig config;
    if (!Split(file, parts) || !WebPInitDecoderConfig(&config) ||
        WebPGetFeatures(parts.frame.data, parts.frame.size, &config.input) != VP8_STATUS_OK)
        return Status::Damaged;
    if (TooLargeToDecode(config.input)) return Status::TooLarge;
    const uint32_t width = static_cast<uint32_t>(config.input.width);
    const uint32_t height = static_cast<uint32_t>(config.input.height);
    uint32_t outWidth = width, outHeight = height;
    if (leastWidth > 0 && leastHeight > 0 && (leastWidth < width || leastHeight < height)) {
        outWidth = leastWidth < width ? leastWidth : width;
        outHeight = leastHeight < height ? leastHeight : height;
        config.options.use_scaling = 1;
        config.options.scaled_width = static_cast<int>(outWidth);
        config.options.scaled_height = static_cast<int>(outHeight);
    }
    const bool alpha = config.input.has_alpha != 0;
    config.output.colorspace = alpha ? MODE_RGBA : MODE_RGB;
    if (WebPDecode(parts.frame.data, parts.frame.size, &config) != VP8_STATUS_OK) {
        WebPFreeDecBuffer(&config.output);
        return Status::Damaged;
    }
    const uint8_t* rows = config.output.u.RGBA.rgba;
    const size_t stride = static_cast<size_t>(config.output.u.RGBA.stride);
    Status status = Status::Ok;
    std::vector<uint8_t> composed;
    try {
        if (alpha) composed.resize(size_t(outWidth) * 3);
    } catch (const std::bad_alloc&) {
        status = Status::NoMemory;
    }
    if (status == Status::Ok && !sink.Begin(outWidth, outHeight)) status = Status::NoMemory;
    for (uint32_t y = 0; y < outHeight && status == Status::Ok; ++y) {
        const uint8_t* row = rows + y * stride;
        if (alpha) {
            for (uint32_t x = 0; x < outWidth; ++x) {
                const uint8_t* p = row + size_t(x) * 4;
                composed[x * 3 + 0] = OnBlack(p[0], p[3]);
                composed[x * 3 + 1] = OnBlack(p[1], p[3]);
                composed[x * 3 + 2] = OnBlack(p[2], p[3]);
            }
            row = composed.data();
        }
        if (!sink.Row(row)) status = Status::Stopped;
    }
    WebPFreeDecBuffer(&config.output);
    return status;
}

}  // namespace

const Decoder kWebpDecoder = {Recognise, ReadHeader, Decode, nullptr};

}  // namespace pic
