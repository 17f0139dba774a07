#include "pack_image.h"

#include <algorithm>
#include <cstring>

namespace pcd {
namespace {

constexpr size_t kSector = 2048;
constexpr size_t kAttributeOffset = 0x0E02;

struct StoredImage {
    int width;
    int height;
    size_t offset;
};

StoredImage Stored(int resolution) {
    switch (resolution) {
        case kBase16: return {192, 128, 4 * kSector};
        case kBase4: return {384, 256, 23 * kSector};
        default: return {768, 512, 96 * kSector};
    }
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

// Chroma is stored at half size in both directions: the stored samples stand at even
// positions, the others are the rounded mean of their neighbours, the last row and column
// repeated.
void UpsampleChroma(const std::vector<uint8_t>& half, int halfWidth, int halfHeight,
                    std::vector<uint8_t>& full) {
    int width = halfWidth * 2;
    full.assign(static_cast<size_t>(width) * halfHeight * 2, 0);
    auto at = [&](int x, int y) -> int {
        x = std::min(x, halfWidth - 1);
        y = std::min(y, halfHeight - 1);
        return half[static_cast<size_t>(y) * halfWidth + x];
    };
    for (int y = 0; y < halfHeight * 2; ++y) {
        int hy = y / 2;
        uint8_t* out = &full[static_cast<size_t>(y) * width];
        for (int x = 0; x < width; ++x) {
            int hx = x / 2;
            bool oddX = x & 1, oddY = y & 1;
            int value;
            if (!oddX && !oddY)
                value = at(hx, hy);
            else if (oddX && !oddY)
                value = (at(hx, hy) + at(hx + 1, hy) + 1) / 2;
            else if (!oddX && oddY)
                value = (at(hx, hy) + at(hx, hy + 1) + 1) / 2;
            else
                value = (at(hx, hy) + at(hx + 1, hy) + at(hx, hy + 1) + at(hx + 1, hy + 1) + 2) / 4;
            out[x] = static_cast<uint8_t>(value);
        }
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

int StoredWidth(int resolution) { return Stored(resolution).width; }
int StoredHeight(int resolution) { return Stored(resolution).height; }

RgbPicture DecodePicture(const uint8_t* data, size_t size, int resolution, int rotation) {
    const StoredImage image = Stored(resolution);
    const int w = image.width, h = image.height;
    const size_t pairBytes = static_cast<size_t>(w) * 3;

    // Pull the planes out of the interleaved row pairs: Y(2k), Y(2k+1), C1(k), C2(k).
    std::vector<uint8_t> luma(static_cast<size_t>(w) * h, 0);
    std::vector<uint8_t> c1(static_cast<size_t>(w / 2) * (h / 2), 156);
    std::vector<uint8_t> c2(static_cast<size_t>(w / 2) * (h / 2), 137);
    int pairsPresent = 0;
    for (int k = 0; k < h / 2; ++k) {
        size_t at = image.offset + static_cast<size_t>(k) * pairBytes;
        if (at > size || size - at < pairBytes) break;
        const uint8_t* pair = data + at;
        std::memcpy(&luma[static_cast<size_t>(2 * k) * w], pair, static_cast<size_t>(w) * 2);
        std::memcpy(&c1[static_cast<size_t>(k) * (w / 2)], pair + 2 * w, w / 2);
        std::memcpy(&c2[static_cast<size_t>(k) * (w / 2)], pair + 2 * w + w / 2, w / 2);
        ++pairsPresent;
    }
    std::vector<uint8_t> c1Full, c2Full;
    UpsampleChroma(c1, w / 2, h / 2, c1Full);
    UpsampleChroma(c2, w / 2, h / 2, c2Full);

    const bool turned = rotation == 1 || rotation == 3;
    RgbPicture picture;
    picture.width = turned ? h : w;
    picture.height = turned ? w : h;
    const size_t pixels = static_cast<size_t>(w) * h;
    picture.rgb.assign(pixels * 3, 0);
    picture.luma.assign(pixels, 0);
    picture.present.assign(pixels, 0);

    const ColourTables& t = Tables();
    const int rowsPresent = pairsPresent * 2;
    for (int sy = 0; sy < rowsPresent; ++sy) {
        for (int sx = 0; sx < w; ++sx) {
            // Where the stored pixel lands once the picture is upright.
            int dx, dy;
            switch (rotation) {
                case 1: dx = sy; dy = w - 1 - sx; break;          // a quarter turn anticlockwise
                case 2: dx = w - 1 - sx; dy = h - 1 - sy; break;  // half a turn
                case 3: dx = h - 1 - sy; dy = sx; break;          // a quarter turn clockwise
                default: dx = sx; dy = sy; break;
            }
            size_t from = static_cast<size_t>(sy) * w + sx;
            size_t to = static_cast<size_t>(dy) * picture.width + dx;
            int y = luma[from], u = c1Full[from], v = c2Full[from];
            int32_t l = t.luma[y];
            picture.rgb[to * 3 + 0] = Clip(l + t.redFromC2[v]);
            picture.rgb[to * 3 + 1] = Clip(l + t.greenFromC1[u] + t.greenFromC2[v]);
            picture.rgb[to * 3 + 2] = Clip(l + t.blueFromC1[u]);
            picture.luma[to] = t.grey[y];
            picture.present[to] = 1;
        }
    }
    return picture;
}

}  // namespace pcd
