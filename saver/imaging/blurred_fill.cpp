#include "imaging/blurred_fill.h"

#include <new>

namespace {

constexpr int kPasses = 3;  // three box blurs come close to a Gaussian one

int32_t Stride(int32_t width, int32_t bitCount) {
    return ((width * bitCount + 31) / 32) * 4;
}

// The picture's pixels as RGB, whatever its depth; false for a form not read here.
class PixelReader {
  public:
    bool Open(const BITMAPINFO* source, const void* pixels) {
        const BITMAPINFOHEADER& h = source->bmiHeader;
        if (h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0) return false;
        bitCount = h.biBitCount;
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
            bitCount != 32)
            return false;
        width = h.biWidth;
        height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        bottomUp = h.biHeight > 0;
        stride = Stride(width, bitCount);
        table =
            reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(source) + h.biSize);
        tableSize = h.biClrUsed != 0 ? h.biClrUsed : (bitCount <= 8 ? 1u << bitCount : 0);
        bits = static_cast<const uint8_t*>(pixels);
        return bits != nullptr;
    }
    // x, y from the top left, within the picture.
    void Get(int32_t x, int32_t y, int32_t rgb[3]) const {
        const uint8_t* row = bits + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride;
        if (bitCount >= 24) {
            const uint8_t* p = row + static_cast<size_t>(x) * (bitCount / 8);
            rgb[0] = p[2];
            rgb[1] = p[1];
            rgb[2] = p[0];
            return;
        }
        if (bitCount == 16) {
            unsigned v = row[x * 2] | row[x * 2 + 1] << 8;
            rgb[0] = static_cast<int32_t>((v >> 10 & 31) * 255 / 31);
            rgb[1] = static_cast<int32_t>((v >> 5 & 31) * 255 / 31);
            rgb[2] = static_cast<int32_t>((v & 31) * 255 / 31);
            return;
        }
        int32_t bit = x * bitCount;
        unsigned index = (row[bit / 8] >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
        if (index >= tableSize) index = 0;
        rgb[0] = table[index].rgbRed;
        rgb[1] = table[index].rgbGreen;
        rgb[2] = table[index].rgbBlue;
    }

    int32_t width = 0, height = 0;

  private:
    int32_t bitCount = 0, stride = 0;
    bool bottomUp = true;
    const RGBQUAD* table = nullptr;
    uint32_t tableSize = 0;
    const uint8_t* bits = nullptr;
};

// The mean of a box: a sum of at most 255 * span (under 2^24), divided by the span through
// a reciprocal that gives the exact quotient for every such sum (its error times the sum stays
// under 2^40).
class BoxMean {
  public:
    explicit BoxMean(int32_t span)
        : span_(static_cast<uint32_t>(span)), reciprocal_((uint64_t{1} << 40) / span_ + 1) {}
    int32_t operator()(int32_t sum) const {
        return static_cast<int32_t>((static_cast<uint64_t>(sum) * reciprocal_) >> 40);
    }

  private:
    uint32_t span_;
    uint64_t reciprocal_;
};

// One box blur along `lanes` lines side by side (lane l of position i at line[i * step + l]),
// `count` values long, through `padded` ((count + 2 * radius + 1) * lanes values): each value
// becomes the mean of those within `radius`, the ends repeated beyond the line. The lanes
// of one pass over a block of columns read and write whole runs of memory.
// (kLanes, when not 0, is the number of lanes known ahead, so that the loops over them unroll.)
template <int32_t kLanes>
void BlurLines(int32_t* line, int32_t count, size_t step, int32_t runtimeLanes, int32_t radius,
               int32_t* padded, int64_t* sums) {
    const int32_t lanes = kLanes != 0 ? kLanes : runtimeLanes;
    const int32_t length = count + 2 * radius + 1;
    for (int32_t j = 0; j < length; ++j) {
        int32_t i = j - radius;
        i = i < 0 ? 0 : (i >= count ? count - 1 : i);
        const int32_t* from = line + static_cast<size_t>(i) * step;
        int32_t* to = padded + static_cast<size_t>(j) * lanes;
        for (int32_t l = 0; l < lanes; ++l) to[l] = from[l];
    }
    const int32_t span = 2 * radius + 1;
    const BoxMean mean(span);
    for (int32_t l = 0; l < lanes; ++l) sums[l] = 0;
    for (int32_t j = 0; j < span; ++j)
        for (int32_t l = 0; l < lanes; ++l) sums[l] += padded[static_cast<size_t>(j) * lanes + l];
    for (int32_t i = 0; i < count; ++i) {
        int32_t* out = line + static_cast<size_t>(i) * step;
        const int32_t* entering = padded + static_cast<size_t>(i + span) * lanes;
        const int32_t* leaving = padded + static_cast<size_t>(i) * lanes;
        for (int32_t l = 0; l < lanes; ++l) {
            out[l] = mean(static_cast<int32_t>(sums[l]));
            if (i + 1 < count) sums[l] += entering[l] - leaving[l];
        }
    }
}

constexpr int32_t kColumnLanes = 16;

}  // namespace

BlurredFill::~BlurredFill() {
    delete[] bits;
}

bool BlurredFill::Make(const BITMAPINFO* source, const void* sourceBits, int32_t width,
                       int32_t height) {
    PixelReader reader;
    if (source == nullptr || width <= 0 || height <= 0 || !reader.Open(source, sourceBits))
        return false;
    const size_t count = static_cast<size_t>(width) * height;
    int32_t* planes = new (std::nothrow) int32_t[count * 3];
    // Blurred by a twentieth of the longer side.
    const int32_t radius = (width > height ? width : height) / 40 + 1;
    const int32_t longest = (width > height ? width : height) + 2 * radius + 1;
    int32_t* scratch = new (std::nothrow) int32_t[static_cast<size_t>(longest) * kColumnLanes];
    int64_t sums[kColumnLanes];
    const int32_t stride = Stride(width, 24);
    delete[] bits;
    bits = new (std::nothrow) uint8_t[static_cast<size_t>(stride) * height];
    if (planes == nullptr || scratch == nullptr || bits == nullptr) {
        delete[] planes;
        delete[] scratch;
        delete[] bits;
        bits = nullptr;
        return false;
    }

    // The picture scaled to cover the whole area (its middle kept, the overhang cut off),
    // one source pixel for each: the blur takes out what that leaves.
    const int64_t w = reader.width, h = reader.height;
    const bool widthGoverns = w * height < h * width;  // scale = width / w
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            int64_t sx, sy;
            if (widthGoverns) {
                sx = x * w / width;
                sy = (h - int64_t{height} * w / width) / 2 + y * w / width;
            } else {
                sy = y * h / height;
                sx = (w - int64_t{width} * h / height) / 2 + x * h / height;
            }
            sx = sx < 0 ? 0 : (sx >= w ? w - 1 : sx);
            sy = sy < 0 ? 0 : (sy >= h ? h - 1 : sy);
            int32_t rgb[3];
            reader.Get(static_cast<int32_t>(sx), static_cast<int32_t>(sy), rgb);
            for (int c = 0; c < 3; ++c)
                planes[c * count + static_cast<size_t>(y) * width + x] = rgb[c];
        }

    // Rows then columns, the columns a block at a time.
    for (int pass = 0; pass < kPasses; ++pass)
        for (int c = 0; c < 3; ++c) {
            int32_t* plane = planes + c * count;
            for (int32_t y = 0; y < height; ++y)
                BlurLines<1>(plane + static_cast<size_t>(y) * width, width, 1, 1, radius, scratch,
                             sums);
            for (int32_t x = 0; x < width; x += kColumnLanes) {
                const int32_t lanes = width - x < kColumnLanes ? width - x : kColumnLanes;
                if (lanes == kColumnLanes)
                    BlurLines<kColumnLanes>(plane + x, height, static_cast<size_t>(width), lanes,
                                            radius, scratch, sums);
                else
                    BlurLines<0>(plane + x, height, static_cast<size_t>(width), lanes, radius,
                                 scratch, sums);
            }
        }

    // Darkened to a little over half, so that the picture stands out in front of it.
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = bits + static_cast<size_t>(height - 1 - y) * stride;
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[x * 3 + 2 - c] = static_cast<uint8_t>(
                    planes[c * count + static_cast<size_t>(y) * width + x] * 9 / 16);
    }
    delete[] planes;
    delete[] scratch;

    header = {};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = width;
    header.bmiHeader.biHeight = height;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 24;
    header.bmiHeader.biCompression = BI_RGB;
    return true;
}
