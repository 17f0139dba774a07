/*
 * Reduces an uncompressed 16, 24 or 32-bit picture to a palette and one index byte per pixel. It
 * first collects the picture's distinct colours in a hash table; if they fit the requested
 * maximum, they become the palette unchanged. Otherwise the pixels are counted in a histogram of
 * 32768 bins, the colour space is cut into boxes at median pixels, and each box supplies its mean
 * colour. Both ways read the pixels twice, once to build the palette and once to write the
 * indices, so the bits must not change in between.
 */
#include "slideshow/colour_reduction.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

struct Colour {
    uint8_t red, green, blue;
};

// Rows are padded to whole 32-bit units. Five pixels of 24 bits are 120 bits, which round up to 4
// units or 16 bytes, although the pixels fill only 15.
uint32_t SourceStride(int32_t width, int bitCount) {
    return ((static_cast<uint32_t>(width) * static_cast<uint32_t>(bitCount) + 31u) / 32u) * 4u;
}

// The pixel at column x of a row, for the uncompressed true-colour forms.
Colour PixelAt(const BYTE* row, int32_t x, int bitCount) {
    switch (bitCount) {
        case 16: {
            // 5-5-5, blue in the low bits.
            uint16_t value = static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
            uint8_t r = static_cast<uint8_t>((value >> 10) & 31);
            uint8_t g = static_cast<uint8_t>((value >> 5) & 31);
            uint8_t b = static_cast<uint8_t>(value & 31);
            // Copying the top bits into the freed low ones stretches 0..31 over the full 0..255:
            // 31 becomes 255 and 16 becomes 132. A plain shift would stop at 248.
            return {static_cast<uint8_t>((r << 3) | (r >> 2)),
                    static_cast<uint8_t>((g << 3) | (g >> 2)),
                    static_cast<uint8_t>((b << 3) | (b >> 2))};
        }
        case 24:
            return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
        default:
            return {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
    }
}

// Red lies in the high byte and blue in the low one. ReduceColours takes the key apart again in
// this layout when it fills the palette.
uint32_t Key(Colour c) {
    return (static_cast<uint32_t>(c.red) << 16) | (static_cast<uint32_t>(c.green) << 8) | c.blue;
}

// A picture with few colours keeps them exactly: an open-addressed table of the colours
// seen so far, given up as soon as there are more than `maximum`.
class ExactColours {
  public:
    // Probing ends only at a match or a free slot, so the table must never fill up. ReduceColours
    // ensures this by capping the maximum well below the number of slots.
    static constexpr int kSlots = 1024;  // more than four times kMaximumReducedColours

    int Find(uint32_t key) const {
        uint32_t slot = Hash(key);
        while (used_[slot]) {
            if (keys_[slot] == key) return index_[slot];
            slot = (slot + 1) % kSlots;
        }
        return -1;
    }

    // False once the picture has more colours than `maximum`.
    bool Add(uint32_t key, int maximum) {
        uint32_t slot = Hash(key);
        while (used_[slot]) {
            if (keys_[slot] == key) return true;
            slot = (slot + 1) % kSlots;
        }
        // The limit is tested only for a colour not yet in the table, so a picture with exactly
        // `maximum` colours still passes.
        if (count_ >= maximum) return false;
        used_[slot] = true;
        keys_[slot] = key;
        // Colours are numbered in the order they first appear, and this number is both the palette
        // position and the index byte of their pixels.
        index_[slot] = static_cast<int16_t>(count_);
        order_[count_] = key;
        ++count_;
        return true;
    }

    int Count() const { return count_; }
    uint32_t KeyOf(int index) const { return order_[index]; }

  private:
    // The product wraps at 32 bits and its top 10 bits give a slot from 0 to 1023. The shift is
    // tied to kSlots, so the two must change together.
    static uint32_t Hash(uint32_t key) { return (key * 2654435761u) >> 22; }

    bool used_[kSlots] = {};
    uint32_t keys_[kSlots] = {};
    int16_t index_[kSlots] = {};
    uint32_t order_[kSlots] = {};
    int count_ = 0;
};

// Median cut over a histogram of 5 bits per component.
constexpr int kBins = 32 * 32 * 32;

// The top 5 bits of each component form a 15-bit number. Red 200, green 100, blue 50 give 25, 12
// and 6, hence bin 25 * 1024 + 12 * 32 + 6 = 25990.
int BinOf(Colour c) {
    return ((c.red >> 3) << 10) | ((c.green >> 3) << 5) | (c.blue >> 3);
}

// The sums hold the full 8-bit components, so means can be finer than the bins. The whole takes
// 512 KB, which is why it lives in an allocated block and not on the stack.
struct Histogram {
    uint32_t count[kBins];
    uint32_t sum[kBins][3];
};

// A block of bins in colour space. Splitting divides a box without overlap and fitting only
// shrinks it, so no bin ever belongs to two boxes.
struct Box {
    int low[3];
    int high[3];  // inclusive, in 5-bit units
    uint32_t pixels;
};

int Component(int bin, int axis) {
    switch (axis) {
        case 0:
            return (bin >> 10) & 31;
        case 1:
            return (bin >> 5) & 31;
        default:
            return bin & 31;
    }
}

// Shrinks the box to the bins it really holds and counts its pixels.
void Fit(Box& box, const Histogram& histogram) {
    // The limits start reversed so that the first occupied bin sets both ends on every axis.
    int low[3] = {31, 31, 31}, high[3] = {0, 0, 0};
    uint32_t pixels = 0;
    for (int r = box.low[0]; r <= box.high[0]; ++r)
        for (int g = box.low[1]; g <= box.high[1]; ++g)
            for (int b = box.low[2]; b <= box.high[2]; ++b) {
                uint32_t n = histogram.count[(r << 10) | (g << 5) | b];
                if (n == 0) continue;
                pixels += n;
                int v[3] = {r, g, b};
                for (int axis = 0; axis < 3; ++axis) {
                    low[axis] = std::min(low[axis], v[axis]);
                    high[axis] = std::max(high[axis], v[axis]);
                }
            }
    box.pixels = pixels;
    // With no pixels the reversed limits would be meaningless, so the box keeps its old ones.
    if (pixels == 0) return;
    for (int axis = 0; axis < 3; ++axis) {
        box.low[axis] = low[axis];
        box.high[axis] = high[axis];
    }
}

// The comparison is strict, so on equal lengths red wins over green and green over blue.
int LongestAxis(const Box& box) {
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (box.high[a] - box.low[a] > box.high[axis] - box.low[axis]) axis = a;
    return axis;
}

// Splits at the median pixel along the longest axis; false when the box is one bin.
bool Split(Box& box, Box& other, const Histogram& histogram) {
    int axis = LongestAxis(box);
    if (box.high[axis] == box.low[axis]) return false;
    uint32_t perSlice[32] = {};
    for (int bin = 0; bin < kBins; ++bin) {
        if (histogram.count[bin] == 0) continue;
        bool inside = true;
        for (int a = 0; a < 3 && inside; ++a) {
            int v = Component(bin, a);
            inside = v >= box.low[a] && v <= box.high[a];
        }
        if (inside) perSlice[Component(bin, axis)] += histogram.count[bin];
    }
    // With slices 3, 4 and 5 holding 10, 20 and 30 pixels, half is 30 and the count reaches it at
    // slice 4. The box keeps 3 to 4 and the other gets 5.
    uint32_t half = box.pixels / 2, seen = 0;
    int cut = box.low[axis];
    // The loop stops short of the last slice, so the other box always gets at least one. In a
    // fitted box the first and last slices are both occupied, so neither part ends up empty.
    for (int v = box.low[axis]; v < box.high[axis]; ++v) {
        seen += perSlice[v];
        cut = v;
        if (seen >= half) break;
    }
    // The copy must come before the box is shortened, because the other part needs the old upper
    // limit.
    other = box;
    box.high[axis] = cut;
    other.low[axis] = cut + 1;
    // Refitting also recounts the pixels, by which MedianCut picks its next box.
    Fit(box, histogram);
    Fit(other, histogram);
    return true;
}

// Returns the number of palette entries made, which is below `maximum` when no box can be split
// further. `maximum` must not exceed kMaximumReducedColours, the size of the box array.
int MedianCut(const Histogram& histogram, int maximum, RGBQUAD* palette, BYTE* binIndex) {
    Box boxes[kMaximumReducedColours];
    int count = 1;
    boxes[0] = {{0, 0, 0}, {31, 31, 31}, 0};
    Fit(boxes[0], histogram);
    while (count < maximum) {
        // The most populous box that can still be split.
        int chosen = -1;
        for (int i = 0; i < count; ++i) {
            int axis = LongestAxis(boxes[i]);
            if (boxes[i].high[axis] == boxes[i].low[axis]) continue;
            if (chosen < 0 || boxes[i].pixels > boxes[chosen].pixels) chosen = i;
        }
        if (chosen < 0) break;
        if (!Split(boxes[chosen], boxes[count], histogram)) break;
        ++count;
    }
    // Each box's colour is the mean of the pixels in it.
    for (int i = 0; i < count; ++i) {
        uint64_t sum[3] = {0, 0, 0};
        uint64_t pixels = 0;
        for (int r = boxes[i].low[0]; r <= boxes[i].high[0]; ++r)
            for (int g = boxes[i].low[1]; g <= boxes[i].high[1]; ++g)
                for (int b = boxes[i].low[2]; b <= boxes[i].high[2]; ++b) {
                    int bin = (r << 10) | (g << 5) | b;
                    pixels += histogram.count[bin];
                    for (int a = 0; a < 3; ++a) sum[a] += histogram.sum[bin][a];
                }
        // Avoids a division by zero; an empty box comes out black.
        if (pixels == 0) pixels = 1;
        palette[i].rgbRed = static_cast<BYTE>(sum[0] / pixels);
        palette[i].rgbGreen = static_cast<BYTE>(sum[1] / pixels);
        palette[i].rgbBlue = static_cast<BYTE>(sum[2] / pixels);
        palette[i].rgbReserved = 0;
    }
    // Every bin that holds pixels goes to its nearest chosen colour.
    for (int bin = 0; bin < kBins; ++bin) {
        // Empty bins need no entry, since the caller looks up only bins of pixels it has counted.
        if (histogram.count[bin] == 0) continue;
        // The distance is measured from the mean of the bin's own pixels, not from its centre. The
        // nearest palette colour may therefore belong to another box than the bin does.
        int r = static_cast<int>(histogram.sum[bin][0] / histogram.count[bin]);
        int g = static_cast<int>(histogram.sum[bin][1] / histogram.count[bin]);
        int b = static_cast<int>(histogram.sum[bin][2] / histogram.count[bin]);
        int best = 0;
        // Larger than any real distance, which is at most 3 * 255 * 255 = 195075, so the first
        // entry is always taken.
        int bestDistance = 1 << 30;
        for (int i = 0; i < count; ++i) {
            int dr = r - palette[i].rgbRed, dg = g - palette[i].rgbGreen,
                db = b - palette[i].rgbBlue;
            int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        binIndex[bin] = static_cast<BYTE>(best);
    }
    return count;
}

}  // namespace

uint32_t IndexedRowStride(int32_t width) {
    return SourceStride(width, 8);
}

// Returns the number of palette entries used, or 0 when the format is not handled or memory runs
// out. The caller provides room for that many entries and for IndexedRowStride(width) bytes per
// row of the full height.
int ReduceColours(const BITMAPINFOHEADER& header, const BYTE* bits, uint32_t bitsSize, int maximum,
                  RGBQUAD* palette, BYTE* indices) {
    const int bitCount = header.biBitCount;
    if (header.biCompression != BI_RGB) return 0;
    if (bitCount != 16 && bitCount != 24 && bitCount != 32) return 0;
    // A negative height, which marks a top-down bitmap, is turned away too. Index rows are written
    // in the same order as the source rows.
    if (header.biWidth <= 0 || header.biHeight <= 0 || maximum <= 0) return 0;
    maximum = std::min(maximum, kMaximumReducedColours);
    const int32_t width = header.biWidth, height = header.biHeight;
    const uint32_t stride = SourceStride(width, bitCount);
    // Only the rows the block really holds are read.
    const int32_t rows =
        static_cast<int32_t>(std::min<uint64_t>(height, stride ? bitsSize / stride : 0));
    const uint32_t outStride = IndexedRowStride(width);
    // Clears the padding bytes and the rows the source block does not hold, so those rows show
    // palette entry 0.
    std::memset(indices, 0, static_cast<size_t>(outStride) * static_cast<size_t>(height));

    // The picture's own colours, when there are few enough of them.
    HLOCAL exactBlock = LocalAlloc(LMEM_FIXED, sizeof(ExactColours));
    if (exactBlock == nullptr) return 0;
    // LMEM_FIXED memory is not cleared; constructing the object in place runs the field
    // initialisers that empty the table. It owns nothing, so freeing the block is enough to end
    // it.
    ExactColours* exact = new (exactBlock) ExactColours;
    bool fits = true;
    for (int32_t y = 0; y < rows && fits; ++y) {
        const BYTE* row = bits + static_cast<size_t>(y) * stride;
        for (int32_t x = 0; x < width && fits; ++x)
            fits = exact->Add(Key(PixelAt(row, x, bitCount)), maximum);
    }
    if (fits) {
        // Zero means failure to the caller, so a block without a single complete row still reports
        // one colour, the black entry set below.
        int count = std::max(exact->Count(), 1);
        for (int i = 0; i < exact->Count(); ++i) {
            uint32_t key = exact->KeyOf(i);
            palette[i] = {static_cast<BYTE>(key & 0xFF), static_cast<BYTE>((key >> 8) & 0xFF),
                          static_cast<BYTE>(key >> 16), 0};
        }
        if (exact->Count() == 0) palette[0] = {0, 0, 0, 0};
        for (int32_t y = 0; y < rows; ++y) {
            const BYTE* row = bits + static_cast<size_t>(y) * stride;
            BYTE* out = indices + static_cast<size_t>(y) * outStride;
            for (int32_t x = 0; x < width; ++x) {
                // Find cannot miss here, because the loop above added the colour of every pixel in
                // these rows.
                out[x] = static_cast<BYTE>(exact->Find(Key(PixelAt(row, x, bitCount))));
            }
        }
        LocalFree(exactBlock);
        return count;
    }
    LocalFree(exactBlock);

    // Otherwise a median cut of the histogram.
    HGLOBAL histogramBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Histogram));
    HGLOBAL mapBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kBins);
    Histogram* histogram =
        histogramBlock ? static_cast<Histogram*>(GlobalLock(histogramBlock)) : nullptr;
    BYTE* binIndex = mapBlock ? static_cast<BYTE*>(GlobalLock(mapBlock)) : nullptr;
    // Stays 0 when either block could not be had, which the caller sees as failure; the blocks
    // that were obtained are still released below.
    int count = 0;
    if (histogram != nullptr && binIndex != nullptr) {
        for (int32_t y = 0; y < rows; ++y) {
            const BYTE* row = bits + static_cast<size_t>(y) * stride;
            for (int32_t x = 0; x < width; ++x) {
                Colour c = PixelAt(row, x, bitCount);
                int bin = BinOf(c);
                ++histogram->count[bin];
                histogram->sum[bin][0] += c.red;
                histogram->sum[bin][1] += c.green;
                histogram->sum[bin][2] += c.blue;
            }
        }
        // This fills both the palette and binIndex, so it must run before the loop that looks up
        // the indices.
        count = MedianCut(*histogram, maximum, palette, binIndex);
        for (int32_t y = 0; y < rows; ++y) {
            const BYTE* row = bits + static_cast<size_t>(y) * stride;
            BYTE* out = indices + static_cast<size_t>(y) * outStride;
            for (int32_t x = 0; x < width; ++x) out[x] = binIndex[BinOf(PixelAt(row, x, bitCount))];
        }
    }
    if (binIndex != nullptr) GlobalUnlock(mapBlock);
    if (histogram != nullptr) GlobalUnlock(histogramBlock);
    if (mapBlock != nullptr) GlobalFree(mapBlock);
    if (histogramBlock != nullptr) GlobalFree(histogramBlock);
    return count;
}
