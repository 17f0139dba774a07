// The picture on its way from a decoder to the caller's bitmap: the sizes worked out from
// the box it must fit into, the rows a decoder hands over reduced to that size by averaging
// the pixels that fall on each output pixel, and the result written upright as bottom-up
// 24-bit rows.
#pragma once

#include <cstdint>
#include <vector>

#include "picture_decoder.h"

namespace pic {

struct Size {
    uint32_t width;
    uint32_t height;
};

// The upright picture fitted into the box keeping its proportions (never enlarged, never
// below 1 x 1); a 0 in the box means no limit that way.
Size FitInto(Size upright, Size box);

// Bytes of one 24-bit row, padded to 32 bits.
inline uint64_t DibStride(uint64_t width) {
    return (width * 24 + 31) / 32 * 4;
}

// Takes a decoder's rows (at least `target` in each direction) and keeps them reduced to
// `target`, in the stored orientation; rows that already have the target size are copied.
// `keepGoing` is asked every few rows whether to go on.
class FittedPicture : public RowSink {
  public:
    FittedPicture(Size target, bool (*keepGoing)(void*), void* context);
    bool Begin(uint32_t width, uint32_t height) override;
    bool Row(const uint8_t* rgb) override;

    // Whether every row arrived.
    bool Complete() const { return rowsIn_ != 0 && rowsIn_ == inHeight_; }
    // Writes the picture turned by `orientation` as bottom-up BGR rows; false when they do
    // not fit in `size` bytes.
    bool WriteUpright(uint16_t orientation, uint8_t* destination, uint64_t size) const;

  private:
    Size target_;
    bool (*keepGoing_)(void*);
    void* context_;
    uint32_t inWidth_ = 0, inHeight_ = 0, rowsIn_ = 0;
    std::vector<uint32_t> columnOf_;     // output column of each input column
    std::vector<uint32_t> columnCount_;  // input columns on each output column
    std::vector<uint64_t> sums_;         // one output row being gathered, three per pixel
    uint32_t sumRow_ = 0, sumRowCount_ = 0;
    std::vector<uint8_t> rgb_;  // the output, top row first
    void FinishRow();
};

}  // namespace pic
