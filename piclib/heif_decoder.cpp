// HEIC and AVIF pictures (the ISO media still-picture files phones and browsers write) through
// libheif and the codecs it brings. They are known by the brands of the leading `ftyp` box.
// libheif turns the picture upright by the file's own rotation and mirror properties, which
// are what orientation means in these files: an EXIF orientation they also carry says the same
// again and is not applied a second time. A picture whose thumbnail still covers the size asked
// for is decoded from the thumbnail; otherwise the whole picture is decoded and averaged down
// row by row. Alpha is composed on black.
#include <libheif/heif.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "picture_decoder.h"

namespace pic {

namespace {

// libheif decodes the whole picture at once: its planes, then the RGB copy handed over,
// some 8 bytes a pixel at the peak. Past this, the picture is refused by its header.
constexpr uint64_t kMaxHeifPixels = 64ull * 1024 * 1024;
// No side may be longer than this in any item the file holds (tiles and thumbnails too).
constexpr int kMaxHeifSide = 32768;

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// A still picture of the HEIF family: the image brands, the HEVC ones, and AV1's.
bool StillPictureBrand(const uint8_t* brand) {
    static const char* const kBrands[] = {"mif1", "heic", "heix", "heim", "heis", "avif"};
    for (const char* known : kBrands)
        if (std::memcmp(brand, known, 4) == 0) return true;
    return false;
}

// The file opens with an `ftyp` box whose major or one of whose compatible brands is a still
// picture's; its size counts its own header, the major brand and the minor version.
bool Recognise(Bytes file) {
    if (file.size < 16 || std::memcmp(file.data + 4, "ftyp", 4) != 0) return false;
    const uint32_t boxSize = BigEndian32(file.data);
    if (boxSize < 16 || boxSize > file.size || boxSize % 4 != 0) return false;
    if (StillPictureBrand(file.data + 8)) return true;
    for (uint32_t at = 16; at + 4 <= boxSize; at += 4)
        if (StillPictureBrand(file.data + at)) return true;
    return false;
}

Status StatusOf(const heif_error& error) {
    if (error.code == heif_error_Ok) return Status::Ok;
    // libheif reports its size limits as an allocation error of their own kind.
    if (error.subcode == heif_suberror_Security_limit_exceeded) return Status::TooLarge;
    if (error.code == heif_error_Memory_allocation_error) return Status::NoMemory;
    return Status::Damaged;
}

// The parsed file and its primary picture, released together.
class HeifFile {
  public:
    ~HeifFile() {
        if (primary_) heif_image_handle_release(primary_);
        if (context_) heif_context_free(context_);
    }
    // The file's bytes stay where they are (the library keeps the file read whole).
    Status Open(Bytes file) {
        context_ = heif_context_alloc();
        if (!context_) return Status::NoMemory;
        heif_context_set_maximum_image_size_limit(context_, kMaxHeifSide);
        Status status = StatusOf(
            heif_context_read_from_memory_without_copy(context_, file.data, file.size, nullptr));
        if (status != Status::Ok) return status;
        status = StatusOf(heif_context_get_primary_image_handle(context_, &primary_));
        if (status != Status::Ok) return status;
        // The size with the file's crop, rotation and mirror applied: the upright picture.
        const int width = heif_image_handle_get_width(primary_);
        const int height = heif_image_handle_get_height(primary_);
        if (width <= 0 || height <= 0) return Status::Damaged;
        width_ = static_cast<uint32_t>(width);
        height_ = static_cast<uint32_t>(height);
        if (uint64_t(width_) * height_ > kMaxHeifPixels) return Status::TooLarge;
        return Status::Ok;
    }
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    heif_image_handle* Primary() const { return primary_; }

  private:
    heif_context* context_ = nullptr;
    heif_image_handle* primary_ = nullptr;
    uint32_t width_ = 0, height_ = 0;
};

// A thumbnail that covers `least` and has the picture's proportions (to a pixel), the
// smallest such one; null when there is none. The caller releases it.
heif_image_handle* CoveringThumbnail(const HeifFile& file, uint32_t leastWidth,
                                     uint32_t leastHeight) {
    if (leastWidth == 0 || leastHeight == 0) return nullptr;
    const int count = heif_image_handle_get_number_of_thumbnails(file.Primary());
    if (count <= 0 || count > 16) return nullptr;
    heif_item_id ids[16];
    const int listed = heif_image_handle_get_list_of_thumbnail_IDs(file.Primary(), ids, count);
    heif_image_handle* best = nullptr;
    uint64_t bestPixels = 0;
    for (int i = 0; i < listed; ++i) {
        heif_image_handle* thumbnail = nullptr;
        if (heif_image_handle_get_thumbnail(file.Primary(), ids[i], &thumbnail).code !=
            heif_error_Ok)
            continue;
        const int w = heif_image_handle_get_width(thumbnail);
        const int h = heif_image_handle_get_height(thumbnail);
        const uint64_t pixels = w > 0 && h > 0 ? uint64_t(w) * uint64_t(h) : 0;
        const uint64_t W = file.Width(), H = file.Height();
        const int64_t skew = int64_t(uint64_t(w) * H) - int64_t(uint64_t(h) * W);
        const bool fits = pixels != 0 && uint32_t(w) >= leastWidth && uint32_t(h) >= leastHeight &&
                          uint32_t(w) < W && uint32_t(h) < H &&
                          (skew < 0 ? -skew : skew) <= int64_t(W > H ? W : H);
        if (fits && (best == nullptr || pixels < bestPixels)) {
            if (best) heif_image_handle_release(best);
            best = thumbnail;
            bestPixels = pixels;
        } else {
            heif_image_handle_release(thumbnail);
        }
    }
    return best;
}

Status ReadHeader(Bytes file, StoredPicture& picture) {
    HeifFile heif;
    Status status = heif.Open(file);
    if (status != Status::Ok) return status;
    picture.width = heif.Width();
    picture.height = heif.Height();
    picture.orientation = 1;  // libheif hands the picture over upright
    return Status::Ok;
}

// Hands the decoded rows to the sink, alpha composed on black.
Status HandOver(const heif_image* image, uint32_t width, uint32_t height, bool alpha,
                bool premultiplied, RowSink& sink) {
    int stride = 0;
    const uint8_t* rows = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    if (rows == nullptr || stride <= 0 ||
        heif_image_get_bits_per_pixel_range(image, heif_channel_interleaved) != 8)
        return Status::Damaged;
    std::vector<uint8_t> composed;
    try {
        if (alpha) composed.resize(size_t(width) * 3);
    } catch (const std::bad_alloc&) {
        return Status::NoMemory;
    }
    if (!sink.Begin(width, height)) return Status::NoMemory;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = rows + size_t(y) * size_t(stride);
        if (alpha) {
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t* p = row + size_t(x) * 4;
                for (int c = 0; c < 3; ++c)
                    composed[x * 3 + c] = premultiplied ? p[c] : OnBlack(p[c], p[3]);
            }
            row = composed.data();
        }
        if (!sink.Row(row)) return Status::Stopped;
    }
    return Status::Ok;
}

Status Decode(Bytes file, uint32_t leastWidth, uint32_t leastHeight, RowSink& sink) {
    HeifFile heif;
    Status status = heif.Open(file);
    if (status != Status::Ok) return status;
    heif_image_handle* thumbnail = CoveringThumbnail(heif, leastWidth, leastHeight);
    const heif_image_handle* chosen = thumbnail ? thumbnail : heif.Primary();
    const int handleWidth = heif_image_handle_get_width(chosen);
    const int handleHeight = heif_image_handle_get_height(chosen);
    const bool alpha = heif_image_handle_has_alpha_channel(chosen) != 0;
    const bool premultiplied = alpha && heif_image_handle_is_premultiplied_alpha(chosen) != 0;

    heif_decoding_options* options = heif_decoding_options_alloc();
    if (options == nullptr) {
        if (thumbnail) heif_image_handle_release(thumbnail);
        return Status::NoMemory;
    }
    options->ignore_transformations = 0;  // rotation, mirror and crop applied here, once
    options->convert_hdr_to_8bit = 1;
    heif_image* image = nullptr;
    status = StatusOf(heif_decode_image(
        chosen, &image, heif_colorspace_RGB,
        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options));
    heif_decoding_options_free(options);
    if (status == Status::Ok) {
        const int width = heif_image_get_width(image, heif_channel_interleaved);
        const int height = heif_image_get_height(image, heif_channel_interleaved);
        // The rows must be the picture the header promised (or the thumbnail chosen).
        if (width != handleWidth || height != handleHeight || width <= 0 || height <= 0)
            status = Status::Damaged;
        else
            status = HandOver(image, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                              alpha, premultiplied, sink);
    }
    if (image) heif_image_release(image);
    if (thumbnail) heif_image_handle_release(thumbnail);
    return status;
}

// The EXIF and XMP items of the primary picture. An EXIF item starts with the offset of its
// TIFF header from the end of that field.
void EmbeddedWords(Bytes file, std::string& exif, std::string& xmp) {
    constexpr size_t kLargestItem = 4u << 20;
    HeifFile heif;
    if (heif.Open(file) != Status::Ok) return;
    heif_item_id ids[16];
    const int listed =
        heif_image_handle_get_list_of_metadata_block_IDs(heif.Primary(), nullptr, ids, 16);
    for (int i = 0; i < listed; ++i) {
        const char* type = heif_image_handle_get_metadata_type(heif.Primary(), ids[i]);
        const char* content = heif_image_handle_get_metadata_content_type(heif.Primary(), ids[i]);
        const size_t size = heif_image_handle_get_metadata_size(heif.Primary(), ids[i]);
        if (type == nullptr || size == 0 || size > kLargestItem) continue;
        const bool isExif = std::strcmp(type, "Exif") == 0;
        const bool isXmp = std::strcmp(type, "mime") == 0 && content != nullptr &&
                           std::strcmp(content, "application/rdf+xml") == 0;
        if (!isExif && !isXmp) continue;
        std::string data(size, '\0');
        if (heif_image_handle_get_metadata(heif.Primary(), ids[i], data.data()).code !=
            heif_error_Ok)
            continue;
        if (isXmp) {
            xmp = std::move(data);
        } else if (size >= 4) {
            const uint32_t offset = BigEndian32(reinterpret_cast<const uint8_t*>(data.data()));
            if (offset <= size - 4) exif = data.substr(4 + offset);
        }
    }
}

}  // namespace

const Decoder kHeifDecoder = {Recognise, ReadHeader, Decode, nullptr, EmbeddedWords};

}  // namespace pic
