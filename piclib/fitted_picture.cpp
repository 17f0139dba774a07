/*
 * Shrinks a picture that arrives row by row, averaging the source pixels that fall on each target
 * pixel, then writes it upright as a bottom-up B, G, R bitmap. Begin sets up the buffers, Row
 * takes the stored rows from the top, and WriteUpright follows once the picture is complete. The
 * target size is in the stored orientation; the quarter turns swap its sides only on writing. Only
 * the target picture and one row of sums are held, never the whole source.
 */
#include "fitted_picture.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pic {

namespace {

constexpr uint32_t kRowsBetweenQuestions = 32;

// Where the stored pixel of upright pixel (u, v) lies: x = x0 + xu*u + xv*v, likewise y.
struct Turn {
    int x0w, xu, xv;  // x0w: 1 when x starts at the last column, else 0
    int y0h, yu, yv;
};

// Orientation 1 and values outside 1 to 8 fall to the default, which leaves the picture as stored.
Turn TurnOf(uint16_t orientation) {
    switch (orientation) {
        case 2:
            return {1, -1, 0, 0, 0, 1};  // mirrored left to right
        case 3:
            return {1, -1, 0, 1, 0, -1};  // upside down
        case 4:
            return {0, 1, 0, 1, 0, -1};  // mirrored top to bottom
        case 5:
            return {0, 0, 1, 0, 1, 0};  // mirrored along the diagonal
        case 6:
            return {0, 0, 1, 1, -1, 0};  // turned a quarter anticlockwise
        case 7:
            return {1, 0, -1, 1, -1, 0};  // mirrored along the other diagonal
        case 8:
            return {1, 0, -1, 0, 1, 0};  // turned a quarter clockwise
        default:
            return {0, 1, 0, 0, 0, 1};
    }
}

}  // namespace

// Keeps the proportions and never enlarges; a box side of 0 sets no limit. For 6000 x 4000 in 1920
// x 1080, 6000 * 1080 is less than 4000 * 1920, so the height decides and the result is 1620 x
// 1080. The products are 64-bit because two 32-bit sides can overflow 32 bits.
Size FitInto(Size upright, Size box) {
    uint64_t w = upright.width, h = upright.height;
    uint64_t bw = box.width ? box.width : w, bh = box.height ? box.height : h;
    if (w <= bw && h <= bh) return upright;
    uint64_t outW, outH;
    if (w * bh > h * bw) {  // the width reaches the box first
        outW = bw;
        outH = h * bw / w;
    } else {
        outH = bh;
        outW = w * bh / h;
    }
    // A very long, thin picture can round down to nothing: 5000 x 1 in 100 x 100 gives a height of
    // 0, raised to 1 here.
    return {static_cast<uint32_t>(std::max<uint64_t>(outW, 1)),
            static_cast<uint32_t>(std::max<uint64_t>(outH, 1))};
}

FittedPicture::FittedPicture(Size target, bool (*keepGoing)(void*), void* context)
    : target_(target), keepGoing_(keepGoing), context_(context) {}

// Refuses a source smaller than the target in either direction: each target pixel must receive at
// least one source pixel, or FinishRow would divide by zero. Row relies on the buffers made here,
// so feed it only after this returns true.
bool FittedPicture::Begin(uint32_t width, uint32_t height) {
    if (width < target_.width || height < target_.height || target_.width == 0 ||
        target_.height == 0 || rowsIn_ != 0)
        return false;
    inWidth_ = width;
    inHeight_ = height;
    try {
        rgb_.assign(static_cast<size_t>(target_.width) * target_.height * 3, 0);
        if (width != target_.width || height != target_.height) {
            columnOf_.resize(width);
            columnCount_.assign(target_.width, 0);
            for (uint32_t x = 0; x < width; ++x) {
                // Spreads the columns evenly: 10 onto 4 gives counts of 3, 2, 3 and 2. At equal
                // sizes the map stays empty, which tells Row to copy instead.
                columnOf_[x] = static_cast<uint32_t>(uint64_t(x) * target_.width / width);
                ++columnCount_[columnOf_[x]];
            }
            sums_.assign(static_cast<size_t>(target_.width) * 3, 0);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void FittedPicture::FinishRow() {
    if (sumRowCount_ == 0) return;
    uint8_t* out = &rgb_[static_cast<size_t>(sumRow_) * target_.width * 3];
    for (uint32_t x = 0; x < target_.width; ++x) {
        uint64_t count = uint64_t(columnCount_[x]) * sumRowCount_;
        for (int c = 0; c < 3; ++c) {
            uint64_t& sum = sums_[x * 3 + c];
            // Adding half the count rounds to nearest: three columns by two rows with a sum of
            // 1000 give (1000 + 3) / 6 = 167.
            out[x * 3 + c] = static_cast<uint8_t>((sum + count / 2) / count);
            sum = 0;
        }
    }
    sumRowCount_ = 0;
}

bool FittedPicture::Row(const uint8_t* rgb) {
    if (rowsIn_ >= inHeight_) return false;
    uint32_t y = rowsIn_++;
    if (columnOf_.empty()) {
        std::memcpy(&rgb_[static_cast<size_t>(y) * target_.width * 3], rgb,
                    static_cast<size_t>(target_.width) * 3);
    } else {
        uint32_t outRow = static_cast<uint32_t>(uint64_t(y) * target_.height / inHeight_);
        // A new target row means the previous one has all its source rows, so it is averaged and
        // its sums cleared before this row is added.
        if (outRow != sumRow_) FinishRow();
        sumRow_ = outRow;
        ++sumRowCount_;
        uint64_t* sums = sums_.data();
        const uint32_t* columnOf = columnOf_.data();
        for (uint32_t x = 0; x < inWidth_; ++x) {
            uint64_t* s = sums + columnOf[x] * 3;
            s[0] += rgb[0];
            s[1] += rgb[1];
            s[2] += rgb[2];
            rgb += 3;
        }
        // No later row will trigger the last average, so it is done here.
        if (rowsIn_ == inHeight_) FinishRow();
    }
    // The current row is already stored when the question is asked; a false answer is passed on
    // for the caller to stop.
    if (keepGoing_ != nullptr && rowsIn_ % kRowsBetweenQuestions == 0) return keepGoing_(context_);
    return true;
}

bool FittedPicture::WriteUpright(uint16_t orientation, uint8_t* destination, uint64_t size) const {
    const bool turned = orientation >= 5 && orientation <= 8;
    const int64_t w = target_.width, h = target_.height;
    const int64_t outW = turned ? h : w, outH = turned ? w : h;
    const uint64_t stride = DibStride(static_cast<uint64_t>(outW));
    if (!Complete() || stride * static_cast<uint64_t>(outH) > size) return false;
    const Turn t = TurnOf(orientation);
    const int64_t x0 = t.x0w ? w - 1 : 0, y0 = t.y0h ? h - 1 : 0;
    // Byte distances in the stored picture for one step right and one step down in the upright
    // one. With orientation 6 and a 4 x 3 picture, stepU is -12 and stepV is 3; the first upright
    // row reads offsets 24, 12 and 0, the left column from the bottom up. Steps can be negative,
    // hence the signed types.
    const int64_t stepU = (t.yu * w + t.xu) * 3, stepV = (t.yv * w + t.xv) * 3;
    const uint8_t* picture = rgb_.data();
    for (int64_t v = 0; v < outH; ++v) {
        uint8_t* out = destination + static_cast<uint64_t>(outH - 1 - v) * stride;
        int64_t at = (y0 * w + x0) * 3 + v * stepV;
        for (int64_t u = 0; u < outW; ++u, at += stepU) {
            out[u * 3 + 0] = picture[at + 2];
            out[u * 3 + 1] = picture[at + 1];
            out[u * 3 + 2] = picture[at];
        }
        // Clears the padding at the end of each row: 3 pixels fill 9 bytes of a 12-byte bitmap
        // row, leaving 3 to zero.
        std::memset(out + outW * 3, 0, stride - static_cast<uint64_t>(outW) * 3);
    }
    return true;
}

}  // namespace pic
