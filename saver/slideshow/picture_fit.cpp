/*
 * Resamples an uncompressed bitmap of 8, 24 or 32 bits a pixel by bilinear mixing into a new
 * 24-bit one. The source is first unpacked to floating-point colours, top row first, so that the
 * mixing loop need not know its depth, palette or row order. The caller's two blocks are exchanged
 * only at the very end, once the copy is complete.
 */
#include "slideshow/picture_fit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Channels run from 0 to 255 and stay fractional while mixing, so rounding happens once, at the
// output.
struct Rgb {
    float r, g, b;
};

// Bitmap rows are padded to four bytes: 5 pixels of 24 bits make 120 bits, and (120 + 31) / 32 * 4
// gives 16 bytes for 15 of colour.
int32_t RowBytes(int32_t width, int bitCount) {
    return ((width * bitCount + 31) / 32) * 4;
}

// The source's pixels as RGB, top row first.
std::vector<Rgb> SourceRgb(const BITMAPINFO* info, const uint8_t* bits) {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int32_t width = h.biWidth, height = std::abs(h.biHeight);
    const bool bottomUp = h.biHeight > 0;
    const int32_t stride = RowBytes(width, h.biBitCount);
    std::vector<Rgb> pixels(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y) {
        // A positive height means the bottom row is stored first, so y = 0 reads stored row height
        // - 1.
        const uint8_t* row = bits + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride;
        for (int32_t x = 0; x < width; ++x) {
            Rgb& out = pixels[static_cast<size_t>(y) * width + x];
            if (h.biBitCount == 8) {
                const RGBQUAD& q = info->bmiColors[row[x]];
                out = {float(q.rgbRed), float(q.rgbGreen), float(q.rgbBlue)};
            } else {
                // Stored as blue, green, red; the fourth byte of a 32-bit pixel is ignored.
                const uint8_t* p = row + x * (h.biBitCount / 8);
                out = {float(p[2]), float(p[1]), float(p[0])};
            }
        }
    }
    return pixels;
}

}  // namespace

bool FitToScreenSmoothly(BITMAPINFO*& info, HGLOBAL& bits, int screenWidth, int screenHeight) {
    if (info == nullptr || bits == nullptr || screenWidth <= 0 || screenHeight <= 0) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int bitCount = h.biBitCount;
    if (h.biCompression != BI_RGB || (bitCount != 8 && bitCount != 24 && bitCount != 32))
        return false;
    const int32_t width = h.biWidth, height = std::abs(h.biHeight);
    if (width <= 0 || height <= 0) return false;
    // The table below holds 256 entries, so a larger count would overrun it when copied.
    if (bitCount == 8 && (h.biClrUsed > 256)) return false;
    // The smallest ratio wins: 400x300 on 1920x1080 gives 4.8, 3.6 and the limit 2, hence 800x600.
    const double scale = std::min(
        {double(screenWidth) / width, double(screenHeight) / height, double(kLargestEnlargement)});
    // Truncation could bring a very thin picture to 0, so each side keeps at least one pixel.
    const int32_t fittedWidth = std::max<int32_t>(1, static_cast<int32_t>(width * scale));
    const int32_t fittedHeight = std::max<int32_t>(1, static_cast<int32_t>(height * scale));
    if (fittedWidth == width && fittedHeight == height) return false;

    // A palette shorter than the index range reads as black beyond its end.
    std::vector<RGBQUAD> table;
    if (bitCount == 8) {
        // A count of 0 stands for the full 256 colours.
        DWORD used = h.biClrUsed != 0 ? h.biClrUsed : 256;
        table.assign(256, RGBQUAD{0, 0, 0, 0});
        std::memcpy(table.data(), info->bmiColors, used * sizeof(RGBQUAD));
    }
    const uint8_t* source = static_cast<const uint8_t*>(GlobalLock(bits));
    if (source == nullptr) return false;
    // A private header with room for all 256 colours, so that any index byte finds an entry even
    // if the caller's table is shorter.
    std::vector<uint8_t> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    std::memcpy(header.data(), info, sizeof(BITMAPINFOHEADER));
    if (bitCount == 8) std::memcpy(header.data() + sizeof(BITMAPINFOHEADER), table.data(), 1024);
    std::vector<Rgb> pixels = SourceRgb(reinterpret_cast<const BITMAPINFO*>(header.data()), source);
    GlobalUnlock(bits);

    const int32_t stride = RowBytes(fittedWidth, 24);
    HGLOBAL fittedBits = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(stride) * fittedHeight);
    // LPTR zeroes the block, so header fields not set below stay 0.
    BITMAPINFO* fittedInfo =
        static_cast<BITMAPINFO*>(LocalAlloc(LPTR, sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD)));
    uint8_t* out = fittedBits ? static_cast<uint8_t*>(GlobalLock(fittedBits)) : nullptr;
    if (out == nullptr || fittedInfo == nullptr) {
        if (fittedBits) GlobalFree(fittedBits);
        if (fittedInfo) LocalFree(fittedInfo);
        return false;
    }
    // Each output pixel's centre, mapped into the source, mixes its four nearest pixels.
    for (int32_t y = 0; y < fittedHeight; ++y) {
        // Halving 4 rows, y = 0 maps to 0.5 and mixes rows 0 and 1 equally. Doubling 2 rows, it
        // maps to -0.25, which the clamp brings to 0.
        float sy = std::clamp((y + 0.5f) * height / fittedHeight - 0.5f, 0.0f, float(height - 1));
        int32_t y0 = static_cast<int32_t>(sy), y1 = std::min(y0 + 1, height - 1);
        float fy = sy - y0;
        // Written bottom row first, to match the positive biHeight set below.
        uint8_t* row = out + static_cast<size_t>(fittedHeight - 1 - y) * stride;
        for (int32_t x = 0; x < fittedWidth; ++x) {
            float sx = std::clamp((x + 0.5f) * width / fittedWidth - 0.5f, 0.0f, float(width - 1));
            int32_t x0 = static_cast<int32_t>(sx), x1 = std::min(x0 + 1, width - 1);
            float fx = sx - x0;
            const Rgb& a = pixels[static_cast<size_t>(y0) * width + x0];
            const Rgb& b = pixels[static_cast<size_t>(y0) * width + x1];
            const Rgb& c = pixels[static_cast<size_t>(y1) * width + x0];
            const Rgb& d = pixels[static_cast<size_t>(y1) * width + x1];
            // Mixes along x in both rows, then between them along y; adding 0.5 makes the cast
            // round to nearest.
            auto mix = [&](float Rgb::*channel) {
                float top = a.*channel + (b.*channel - a.*channel) * fx;
                float bottom = c.*channel + (d.*channel - c.*channel) * fx;
                return static_cast<uint8_t>(
                    std::clamp(top + (bottom - top) * fy + 0.5f, 0.0f, 255.0f));
            };
            row[x * 3 + 0] = mix(&Rgb::b);
            row[x * 3 + 1] = mix(&Rgb::g);
            row[x * 3 + 2] = mix(&Rgb::r);
        }
    }
    GlobalUnlock(fittedBits);
    BITMAPINFOHEADER& f = fittedInfo->bmiHeader;
    f.biSize = sizeof(BITMAPINFOHEADER);
    f.biWidth = fittedWidth;
    f.biHeight = fittedHeight;
    f.biPlanes = 1;
    f.biBitCount = 24;
    f.biCompression = BI_RGB;
    f.biSizeImage = static_cast<DWORD>(stride) * fittedHeight;
    // From here `h` refers to a block about to be freed and must not be read.
    GlobalFree(bits);
    LocalFree(info);
    info = fittedInfo;
    bits = fittedBits;
    return true;
}
