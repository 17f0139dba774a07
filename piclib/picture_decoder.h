// What every format's decoder gives the library: the stored picture's size and orientation
// read from the header alone, and a decode that hands the rows, top row first, as 8-bit red,
// green and blue triplets to a sink. A decoder may hand over fewer, already reduced rows when
// its format can decode at a smaller size cheaply; it never goes below the size it is asked
// for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pic {

enum class Status { Ok, Damaged, NoMemory, TooLarge, Stopped };

// Pictures with more pixels than this are refused: decoding them would take too long or too
// much memory for a slide.
constexpr uint64_t kMaxStoredPixels = 256ull * 1024 * 1024;

struct StoredPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t orientation = 1;  // EXIF orientation, 1 to 8
};

class RowSink {
  public:
    virtual ~RowSink() = default;
    // The size of the rows that follow; false when they cannot be taken.
    virtual bool Begin(uint32_t width, uint32_t height) = 0;
    // One row of `width` triplets; false stops the decode.
    virtual bool Row(const uint8_t* rgb) = 0;
};

struct Bytes {
    const uint8_t* data;
    size_t size;
};

// Each format: whether the bytes are of it, its header, and its decode. `leastWidth` and
// `leastHeight` are the smallest size (stored orientation) the rows may be reduced to.
// `decodedSize`, when a format has one, may trade the fitted size (stored orientation) for a
// slightly smaller one that it decodes to directly, with no averaging after it.
struct Decoder {
    bool (*recognise)(Bytes file);
    Status (*readHeader)(Bytes file, StoredPicture& picture);
    Status (*decode)(Bytes file, uint32_t leastWidth, uint32_t leastHeight, RowSink& sink);
    void (*decodedSize)(const StoredPicture& picture, uint32_t& width, uint32_t& height);
    // For a format whose words only its own library finds (HEIC and AVIF keep them as items
    // of the file): its EXIF block (TIFF header first) and XMP packet; null for the formats
    // the library reads the words of from their bytes.
    void (*embeddedWords)(Bytes file, std::string& exif, std::string& xmp) = nullptr;
};

// The decoders the library tries, in order (the last that recognises a file decodes it).
extern const Decoder* const kDecoders[];
extern const size_t kDecoderCount;

extern const Decoder kJpegDecoder;
extern const Decoder kPngDecoder;
extern const Decoder kWebpDecoder;
extern const Decoder kTiffDecoder;
extern const Decoder kHeifDecoder;  // HEIC and AVIF

// Partly transparent pixels are shown composed on black.
inline uint8_t OnBlack(uint8_t value, uint8_t alpha) {
    return static_cast<uint8_t>((value * alpha + 127) / 255);
}

}  // namespace pic
