#include "pack_image.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace pcd {
namespace {

constexpr size_t kSector = 2048;
constexpr size_t kAttributeOffset = 0x0E02;
constexpr int kMaxWidth = 768;  // the Base picture's stored width

struct StoredImage {
    int width;
    int height;
    size_t offset;
};

StoredImage Stored(int resolution) {
    switch (resolution) {
        case kBase16:
            return {192, 128, 4 * kSector};
        case kBase4:
            return {384, 256, 23 * kSector};
        default:
            return {768, 512, 96 * kSector};
    }
}

// The row pairs a pack of `size` bytes holds whole: Y(2k), Y(2k+1), C1(k), C2(k) each.
int PairsHeld(const StoredImage& image, size_t size) {
    const size_t pairBytes = static_cast<size_t>(image.width) * 3;
    if (size < image.offset) return 0;
    return static_cast<int>(std::min<size_t>((size - image.offset) / pairBytes, image.height / 2));
}

// Luma and chroma to RGB in fixed point (1/4096): the pack's YCC coefficients, with the
// result clipped at 255 so that whites stay bright and mid-tones true.
struct ColourTables {
    int32_t luma[256];
    int32_t redFromC2[256];
    int32_t greenFromC1[256];
    int32_t greenFromC2[256];
    int32_t blueFromC1[256];
    uint8_t grey[256];
    ColourTables() {
        for (int v = 0; v < 256; ++v) {
            double l = 1.3584 * v;
            double c1 = 2.2179 * (v - 156);
            double c2 = 1.8215 * (v - 137);
            luma[v] = static_cast<int32_t>(l * 4096.0 + 0.5);
            redFromC2[v] = static_cast<int32_t>(c2 * 4096.0);
            greenFromC1[v] = static_cast<int32_t>(-0.194 * c1 * 4096.0);
            greenFromC2[v] = static_cast<int32_t>(-0.509 * c2 * 4096.0);
            blueFromC1[v] = static_cast<int32_t>(c1 * 4096.0);
            grey[v] = static_cast<uint8_t>(std::min(255.0, l + 0.5));
        }
    }
};

const ColourTables& Tables() {
    static const ColourTables tables;
    return tables;
}

inline uint8_t Clip(int32_t fixed) {
    int32_t v = (fixed + 2048) >> 12;
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

inline uint8_t Red(const ColourTables& t, uint8_t y, uint8_t c2) {
    return Clip(t.luma[y] + t.redFromC2[c2]);
}
inline uint8_t Green(const ColourTables& t, uint8_t y, uint8_t c1, uint8_t c2) {
    return Clip(t.luma[y] + t.greenFromC1[c1] + t.greenFromC2[c2]);
}
inline uint8_t Blue(const ColourTables& t, uint8_t y, uint8_t c1) {
    return Clip(t.luma[y] + t.blueFromC1[c1]);
}

// Chroma is stored at half size in both directions: the stored samples stand at even
// positions, the others are the rounded mean of their neighbours, the last row and column
// repeated. One full row is made at a time from the stored row above it (`a`) and, for an
// odd row, the stored row below it (`b`, the same as `a` at the bottom).
void UpsampleRow(const uint8_t* a, const uint8_t* b, int halfWidth, uint8_t* out) {
    const int last = halfWidth - 1;
    if (b == nullptr) {
        for (int hx = 0; hx < last; ++hx) {
            out[2 * hx] = a[hx];
            out[2 * hx + 1] = static_cast<uint8_t>((a[hx] + a[hx + 1] + 1) >> 1);
        }
        out[2 * last] = a[last];
        out[2 * last + 1] = a[last];
        return;
    }
    for (int hx = 0; hx < last; ++hx) {
        out[2 * hx] = static_cast<uint8_t>((a[hx] + b[hx] + 1) >> 1);
        out[2 * hx + 1] = static_cast<uint8_t>((a[hx] + a[hx + 1] + b[hx] + b[hx + 1] + 2) >> 2);
    }
    // At the last column the four neighbours are two pairs of the same samples.
    out[2 * last] = static_cast<uint8_t>((a[last] + b[last] + 1) >> 1);
    out[2 * last + 1] = out[2 * last];
}

// Where the stored pixel (sx, sy) lands once the picture is upright, as a start for each
// stored row and a step from one stored column to the next.
struct Placement {
    ptrdiff_t rowStart;
    ptrdiff_t columnStep;
};

Placement Place(int rotation, int w, int h, int sy) {
    switch (rotation) {
        case 1:  // a quarter turn anticlockwise: (sx, sy) goes to (sy, w - 1 - sx)
            return {static_cast<ptrdiff_t>(w - 1) * h + sy, -static_cast<ptrdiff_t>(h)};
        case 2:  // half a turn: to (w - 1 - sx, h - 1 - sy)
            return {static_cast<ptrdiff_t>(h - 1 - sy) * w + (w - 1), -1};
        case 3:  // a quarter turn clockwise: to (h - 1 - sy, sx)
            return {h - 1 - sy, h};
        default:
            return {static_cast<ptrdiff_t>(sy) * w, 1};
    }
}

// Marks the pixels of the first `rows` stored rows as present, in the upright picture.
void MarkPresent(std::vector<uint8_t>& present, int rotation, int w, int h, int rows) {
    const size_t pixels = static_cast<size_t>(w) * h;
    if (rows == h) {
        std::fill(present.begin(), present.end(), 1);
        return;
    }
    const size_t stored = static_cast<size_t>(w) * rows;
    switch (rotation) {
        case 1:  // stored rows became the left columns
            for (int y = 0; y < w; ++y) std::fill_n(&present[static_cast<size_t>(y) * h], rows, 1);
            break;
        case 2:  // the bottom rows
            std::fill_n(&present[pixels - stored], stored, 1);
            break;
        case 3:  // the right columns
            for (int y = 0; y < w; ++y)
                std::fill_n(&present[static_cast<size_t>(y) * h + (h - rows)], rows, 1);
            break;
        default:
            std::fill_n(present.begin(), stored, 1);
            break;
    }
}

}  // namespace

PackInfo ReadPackInfo(const uint8_t* data, size_t size) {
    PackInfo info;
    if (size < kAttributeOffset + 1) return info;
    for (int i = 0; i < 32; ++i)
        if (data[i] != 0xFF) return info;
    if (std::memcmp(data + kSector, "PCD_", 4) != 0) return info;
    info.isImagePack = true;
    info.rotation = data[kAttributeOffset] & 0x03;
    return info;
}

int StoredWidth(int resolution) {
    return Stored(resolution).width;
}
int StoredHeight(int resolution) {
    return Stored(resolution).height;
}

RgbPicture DecodePicture(const uint8_t* data, size_t size, int resolution, int rotation) {
    const StoredImage image = Stored(resolution);
    const int w = image.width, h = image.height;
    const int halfWidth = w / 2, halfHeight = h / 2;
    const size_t pairBytes = static_cast<size_t>(w) * 3;

    const int pairsPresent = PairsHeld(image, size);
    // Chroma of the pairs the pack does not hold reads as neutral, where the last pair held
    // is averaged with the next one.
    std::vector<uint8_t> c1(static_cast<size_t>(halfWidth) * halfHeight, 156);
    std::vector<uint8_t> c2(static_cast<size_t>(halfWidth) * halfHeight, 137);
    for (int k = 0; k < pairsPresent; ++k) {
        const uint8_t* pair = data + image.offset + static_cast<size_t>(k) * pairBytes;
        std::memcpy(&c1[static_cast<size_t>(k) * halfWidth], pair + 2 * w, halfWidth);
        std::memcpy(&c2[static_cast<size_t>(k) * halfWidth], pair + 2 * w + halfWidth, halfWidth);
    }

    const bool turned = rotation == 1 || rotation == 3;
    RgbPicture picture;
    picture.width = turned ? h : w;
    picture.height = turned ? w : h;
    const size_t pixels = static_cast<size_t>(w) * h;
    picture.rgb.assign(pixels * 3, 0);
    picture.luma.assign(pixels, 0);
    picture.present.assign(pixels, 0);
    const int rowsPresent = pairsPresent * 2;
    MarkPresent(picture.present, rotation, w, h, rowsPresent);

    const ColourTables& t = Tables();
    std::vector<uint8_t> u(w), v(w);
    uint8_t* rgb = picture.rgb.data();
    uint8_t* grey = picture.luma.data();
    for (int sy = 0; sy < rowsPresent; ++sy) {
        const int hy = sy / 2;
        const uint8_t* c1Row = &c1[static_cast<size_t>(hy) * halfWidth];
        const uint8_t* c2Row = &c2[static_cast<size_t>(hy) * halfWidth];
        const int below = std::min(hy + 1, halfHeight - 1);
        const bool odd = sy & 1;
        UpsampleRow(c1Row, odd ? &c1[static_cast<size_t>(below) * halfWidth] : nullptr, halfWidth,
                    u.data());
        UpsampleRow(c2Row, odd ? &c2[static_cast<size_t>(below) * halfWidth] : nullptr, halfWidth,
                    v.data());
        const uint8_t* y = data + image.offset + static_cast<size_t>(hy) * pairBytes +
                           static_cast<size_t>(odd) * w;
        const Placement place = Place(rotation, w, h, sy);
        ptrdiff_t to = place.rowStart;
        for (int sx = 0; sx < w; ++sx, to += place.columnStep) {
            uint8_t* out = rgb + to * 3;
            out[0] = Red(t, y[sx], v[sx]);
            out[1] = Green(t, y[sx], u[sx], v[sx]);
            out[2] = Blue(t, y[sx], u[sx]);
            grey[to] = t.grey[y[sx]];
        }
    }
    return picture;
}

bool WriteUprightRows(const uint8_t* data, size_t size, int resolution, int rotation, bool grey,
                      uint8_t* destination, size_t stride, bool (*afterRow)(void*), void* context) {
    if (rotation != 0 && rotation != 2) return false;
    const StoredImage image = Stored(resolution);
    const int w = image.width, h = image.height;
    const int halfWidth = w / 2, halfHeight = h / 2;
    const size_t pairBytes = static_cast<size_t>(w) * 3;
    const int pairsPresent = PairsHeld(image, size);
    const int rowsPresent = pairsPresent * 2;
    // Chroma below the last pair held reads as neutral, as in DecodePicture.
    uint8_t neutral1[kMaxWidth / 2], neutral2[kMaxWidth / 2];
    std::memset(neutral1, 156, sizeof neutral1);
    std::memset(neutral2, 137, sizeof neutral2);
    uint8_t u[kMaxWidth], v[kMaxWidth];
    const ColourTables& t = Tables();
    const uint8_t* pairs = data + image.offset;
    for (int row = 0; row < h; ++row) {
        // Upright, the bottom row is the stored bottom row, or the stored top one turned.
        const int sy = rotation == 0 ? h - 1 - row : row;
        if (sy < rowsPresent) {
            const int hy = sy / 2;
            const uint8_t* pair = pairs + static_cast<size_t>(hy) * pairBytes;
            const bool odd = sy & 1;
            const int below = std::min(hy + 1, halfHeight - 1);
            const uint8_t* pairBelow = pairs + static_cast<size_t>(below) * pairBytes;
            const bool held = below < pairsPresent;
            UpsampleRow(pair + 2 * w, odd ? (held ? pairBelow + 2 * w : neutral1) : nullptr,
                        halfWidth, u);
            UpsampleRow(pair + 2 * w + halfWidth,
                        odd ? (held ? pairBelow + 2 * w + halfWidth : neutral2) : nullptr,
                        halfWidth, v);
            const uint8_t* y = pair + static_cast<size_t>(odd) * w;
            uint8_t* out = destination + static_cast<size_t>(row) * stride;
            if (grey && rotation == 0) {
                for (int sx = 0; sx < w; ++sx) out[sx] = t.grey[y[sx]];
            } else if (grey) {
                for (int sx = 0; sx < w; ++sx) out[w - 1 - sx] = t.grey[y[sx]];
            } else if (rotation == 0) {
                for (int sx = 0; sx < w; ++sx, out += 3) {
                    out[0] = Blue(t, y[sx], u[sx]);
                    out[1] = Green(t, y[sx], u[sx], v[sx]);
                    out[2] = Red(t, y[sx], v[sx]);
                }
            } else {
                out += static_cast<size_t>(w - 1) * 3;
                for (int sx = 0; sx < w; ++sx, out -= 3) {
                    out[0] = Blue(t, y[sx], u[sx]);
                    out[1] = Green(t, y[sx], u[sx], v[sx]);
                    out[2] = Red(t, y[sx], v[sx]);
                }
            }
        }
        if (afterRow && afterRow(context)) break;
    }
    return true;
}

}  // namespace pcd
