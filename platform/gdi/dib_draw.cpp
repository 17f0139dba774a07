// StretchDIBits and SetDIBitsToDevice: reading the header and colour table, decoding the
// rows (uncompressed, RLE8, RLE4), mapping destination pixels to source pixels (nearest
// neighbour) and writing them inside the context's clipping rectangle.
#include "gdi/dib_draw.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gdi/objects.h"
#include "gdi/raster_ops.h"
#include "gdi/row_lookup.h"
#include "gdi/screen_state.h"

namespace winhost::gdi {
namespace {

// With both sides limited to 2^20, a picture has at most 2^40 pixels, and the size calculations
// below stay well within 64 bits.
constexpr int64_t kMaxDimension = 1 << 20;
// DecodeRle allocates two bytes for each pixel, so this limit of 2^26 pixels keeps a decoded
// picture within 128 MiB.
constexpr int64_t kMaxRlePixels = int64_t(1) << 26;

// Reading byte by byte works at any alignment and fixes the order as little-endian. The caller
// makes sure that the bytes exist.
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

struct DibHeader {
    int64_t width = 0;
    int64_t height = 0;  // always positive; topDown says which row comes first
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = BI_RGB;
    uint32_t sizeImage = 0;
    size_t tableOffset = 0;
    size_t entrySize = 4;  // RGBQUAD, or RGBTRIPLE in a core header
    size_t colours = 0;    // colour-table entries used (up to 8 bits per pixel)
    uint32_t masks[3] = {0, 0, 0};

    // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, so (120 + 31) / 32
    // = 4 units, or 16 bytes.
    uint64_t Stride() const { return ((uint64_t(width) * bitCount + 31) / 32) * 4; }
};

// Reads a 12-byte core header or an information header of 40 to 124 bytes into `*h`, reading no
// more than `infoSize` bytes. On false `*h` may be half filled and must not be used. On true the
// dimensions are positive and within kMaxDimension, and the depth and compression form a pair the
// decoder knows.
bool ParseHeader(const uint8_t* info, size_t infoSize, DibHeader* h) {
    if (!info || infoSize < 4) return false;
    uint32_t size = U32(info);
    if (size == 12) {
        if (infoSize < 12) return false;
        h->width = U16(info + 4);
        h->height = U16(info + 6);
        h->bitCount = U16(info + 10);
        h->entrySize = 3;
        h->tableOffset = 12;
    } else if (size >= 40 && size <= 124) {
        if (infoSize < 40) return false;
        h->width = int32_t(U32(info + 4));
        int64_t height = int32_t(U32(info + 8));
        h->topDown = height < 0;
        // Widened to 64 bits before the sign is turned, so even the lowest 32-bit height can be
        // negated.
        h->height = height < 0 ? -height : height;
        h->bitCount = U16(info + 14);
        h->compression = U32(info + 16);
        h->sizeImage = U32(info + 20);
        uint32_t clrUsed = U32(info + 32);
        h->tableOffset = size;
        if (h->compression == BI_BITFIELDS) {
            // Headers of 52 bytes or more contain the masks at offset 40. A shorter one is
            // followed by them, which pushes the colour table back by 12 bytes: with a 40-byte
            // header the masks start at 40 and the table at 52.
            size_t at = size >= 52 ? 40 : size;
            if (size < 52) h->tableOffset = size + 12;
            if (infoSize < at + 12) return false;
            for (int i = 0; i < 3; ++i) h->masks[i] = U32(info + at + 4 * i);
        }
        // The count is capped at what the depth can address: 300 colours at 8 bits become 256. A
        // count of 0 is left for the full-table default below.
        if (h->bitCount <= 8 && clrUsed)
            h->colours = std::min<size_t>(clrUsed, size_t(1) << h->bitCount);
    } else {
        return false;
    }
    if (h->width <= 0 || h->height <= 0 || h->width > kMaxDimension || h->height > kMaxDimension)
        return false;
    switch (h->bitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return false;
    }
    // No count given means a full table, such as 16 entries at 4 bits.
    if (h->bitCount <= 8 && h->colours == 0) h->colours = size_t(1) << h->bitCount;
    if (h->bitCount > 8) h->colours = 0;
    switch (h->compression) {
        case BI_RGB:
            break;
        // The run-length formats go with one depth each and with bottom-up pictures only.
        case BI_RLE8:
            if (h->bitCount != 8 || h->topDown) return false;
            break;
        case BI_RLE4:
            if (h->bitCount != 4 || h->topDown) return false;
            break;
        case BI_BITFIELDS:
            if (h->bitCount != 16 && h->bitCount != 32) return false;
            break;
        default:
            return false;
    }
    // BI_RGB carries no masks, so the fixed layouts are filled in: 5 bits for each channel at 16
    // bits, 8 bits for each at 32. Row can then treat both compressions alike.
    if (h->compression == BI_RGB && h->bitCount == 16) {
        h->masks[0] = 0x7C00;
        h->masks[1] = 0x03E0;
        h->masks[2] = 0x001F;
    } else if (h->compression == BI_RGB && h->bitCount == 32) {
        h->masks[0] = 0xFF0000;
        h->masks[1] = 0x00FF00;
        h->masks[2] = 0x0000FF;
    }
    return true;
}

// A colour channel given by a bit mask, scaled to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    // Finds the lowest set bit and the length of the run of ones starting there: 0x03E0 gives
    // shift 5 and 5 bits. An empty mask leaves `bits` at 0, and Get then returns 0.
    explicit Channel(uint32_t m) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (bits < 32 - shift && ((m >> (shift + bits)) & 1)) ++bits;
    }
    // Wider channels lose their low bits; narrower ones are scaled with rounding. For 5 bits, 31
    // becomes 255 and 16 becomes (16 * 255 + 15) / 31 = 132.
    uint32_t Get(uint32_t value) const {
        if (!bits) return 0;
        uint32_t v = (value & mask) >> shift;
        if (bits >= 8) return v >> (bits - 8);
        uint32_t max = (1u << bits) - 1;  // full intensity stays 255
        return (v * 255 + max / 2) / max;
    }
};

// On a palette device every RGB colour goes to the nearest slot; pictures repeat colours,
// so remember recent answers.
class NearestCache {
  public:
    uint8_t Slot(uint32_t rgb) {
        // The multiplication spreads similar colours over the table; its top 12 bits pick one of
        // the 4096 places. Colours that share a place overwrite each other, which costs time but
        // never gives a wrong slot.
        size_t at = (rgb * 2654435761u) >> 20 & (kSize - 1);
        // Bit 24 marks a place as used. Without it black, whose value is 0, would match an empty
        // place and return a slot that was never looked up.
        if (key_[at] != (rgb | 0x01000000)) {
            key_[at] = rgb | 0x01000000;
            value_[at] = NearestSlot(rgb);
        }
        return value_[at];
    }

  private:
    static constexpr size_t kSize = 4096;
    std::array<uint32_t, kSize> key_{};
    std::array<uint8_t, kSize> value_{};
};

// Turns stored rows into device pixels. It refers to the header, the bits and the cache without
// owning them, so they must outlive it. The colour table `lut` has to be filled before Row is
// called for pictures of up to 8 bits, and the two RLE vectors before Row is called for a
// compressed one.
struct PixelSource {
    const DibHeader& h;
    const uint8_t* bits;
    size_t bitsSize;
    bool indexed;
    std::array<uint32_t, 256> lut{};
    Channel red, green, blue;
    NearestCache* cache;
    // RLE pictures decode once into indices, with a mark for each pixel the stream set.
    std::vector<uint8_t> rleIndices, rleSet;

    PixelSource(const DibHeader& header, const uint8_t* b, size_t size, bool isIndexed,
                NearestCache* c)
        : h(header),
          bits(b),
          bitsSize(size),
          indexed(isIndexed),
          red(header.masks[0]),
          green(header.masks[1]),
          blue(header.masks[2]),
          cache(c) {}

    // The cache is used on indexed surfaces alone; a true-colour pixel is computed directly.
    uint32_t FromRgb(uint32_t rgb) const {
        return indexed ? cache->Slot(rgb) : TrueColourPixel(rgb);
    }

    // Device pixels of stored row `row` for columns [x0, x1); set[i] is 0 where the source
    // has nothing (a truncated block, or pixels an RLE stream skipped).
    void Row(int64_t row, int64_t x0, int64_t x1, uint32_t* out, uint8_t* set) const {
        int64_t n = x1 - x0;
        // Non-empty indices mean that DecodeRle has run, and `bits` is then no longer read. The
        // caller keeps `row` and the columns inside the picture, as nothing here checks them.
        if (!rleIndices.empty()) {
            size_t base = size_t(row) * size_t(h.width);
            for (int64_t i = 0; i < n; ++i) {
                set[i] = rleSet[base + size_t(x0 + i)];
                out[i] = lut[rleIndices[base + size_t(x0 + i)]];
            }
            return;
        }
        uint64_t offset = uint64_t(row) * h.Stride();
        // Bytes from the start of this row to the end of the block. The row may lie wholly past
        // the end; then this is 0 and every pixel is marked as missing.
        uint64_t avail = offset < bitsSize ? bitsSize - offset : 0;
        const uint8_t* p = bits + (avail ? offset : 0);
        for (int64_t i = 0; i < n; ++i) {
            uint64_t x = uint64_t(x0 + i);
            // The last byte the pixel touches: at 24 bits, pixel 2 ends in byte (48 + 23) / 8 = 8,
            // so 9 bytes must be there.
            uint64_t lastByte = (x * h.bitCount + h.bitCount - 1) / 8;
            if (lastByte >= avail) {
                set[i] = 0;
                continue;
            }
            set[i] = 1;
            switch (h.bitCount) {
                case 1:
                    // The leftmost pixel sits in the highest bit.
                    out[i] = lut[(p[x >> 3] >> (7 - (x & 7))) & 1];
                    break;
                case 4:
                    // Even columns are in the high half of the byte, odd ones in the low half.
                    out[i] = lut[(x & 1) ? (p[x >> 1] & 0x0F) : (p[x >> 1] >> 4)];
                    break;
                case 8:
                    out[i] = lut[p[x]];
                    break;
                case 16: {
                    uint32_t v = U16(p + 2 * x);
                    out[i] = FromRgb((red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v));
                    break;
                }
                case 24: {
                    const uint8_t* q = p + 3 * x;
                    // Stored as blue, green, red.
                    out[i] = FromRgb((uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0]);
                    break;
                }
                default: {
                    uint32_t v = U32(p + 4 * x);
                    out[i] = FromRgb((red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v));
                    break;
                }
            }
        }
    }
};

// Decodes an RLE8 or RLE4 stream into indices; stops at the end-of-picture code, at the end
// of the block or when the stream leaves the picture, keeping what it set so far.
void DecodeRle(const DibHeader& h, const uint8_t* bits, size_t size, std::vector<uint8_t>* indices,
               std::vector<uint8_t>* set) {
    const size_t width = size_t(h.width), height = size_t(h.height);
    indices->assign(width * height, 0);
    set->assign(width * height, 0);
    const bool four = h.compression == BI_RLE4;
    size_t x = 0, y = 0, at = 0;
    // Pixels outside the picture are dropped, but x still moves on, so the rest of an overlong run
    // is dropped too until the stream starts a new line or moves to another position.
    auto put = [&](uint8_t value) {
        if (x < width && y < height) {
            (*indices)[y * width + x] = value;
            (*set)[y * width + x] = 1;
        }
        ++x;
    };
    while (at + 2 <= size && y < height) {
        uint8_t count = bits[at], value = bits[at + 1];
        at += 2;
        if (count > 0) {
            // The same value repeated; in RLE4 its two halves alternate, so count 3 with 0x12
            // gives 1, 2, 1.
            for (unsigned i = 0; i < count && x < width; ++i)
                put(four ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            return;
        } else if (value == 2) {  // delta
            // A delta moves right and up the stored rows without setting anything, so the pixels
            // it passes keep a `set` mark of 0 and the destination shows through.
            if (at + 2 > size) return;
            x += bits[at];
            y += bits[at + 1];
            at += 2;
        } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
            size_t bytes = four ? (size_t(value) + 1) / 2 : value;
            // In RLE4 a run of 5 pixels takes 3 bytes and is padded to 4; in RLE8 it takes 5 bytes
            // and is padded to 6. Without the padding the next code would be read from the wrong
            // place.
            size_t padded = (bytes + 1) & ~size_t(1);
            for (unsigned i = 0; i < value; ++i) {
                size_t byte = four ? i / 2 : i;
                if (at + byte >= size) return;
                uint8_t b = bits[at + byte];
                put(four ? ((i & 1) ? (b & 0x0F) : (b >> 4)) : b);
            }
            at += padded;
        }
    }
}

uint32_t ApplyRop(DWORD rop, uint32_t dest, uint32_t source, uint32_t all, uint32_t white) {
    return RasterOp(rop, dest, source, all, white, source);
}

// Lists the operations that combine just source and destination. DrawDibBounded refuses others,
// such as those that need a brush, before it draws anything.
bool KnownRop(DWORD rop) {
    switch (rop) {
        case SRCCOPY:
        case SRCPAINT:
        case SRCAND:
        case SRCINVERT:
        case NOTSRCCOPY:
        case DSTINVERT:
        case BLACKNESS:
        case WHITENESS:
            return true;
        default:
            return false;
    }
}

// The picture drawn at its own size, copied with nothing to combine and no window above:
// each visible row goes through the colour table in one pass. Pixels past the end of a short block
// are left alone, as the general path leaves them.
struct Unscaled {
    int64_t x0, y0;  // destination of the source rectangle's top left on the surface
    int64_t sl, sb;  // source rectangle: left, bottom
    int64_t sh;      // and height
    int64_t left, right, top, bottom;  // visible destination
};

// The stored row that visible row `y` shows, or -1 when it has none (outside the band the
// request carries, or outside the picture).
int64_t StoredRowAt(const DibHeader& h, const DibRequest& r, const Unscaled& u, int64_t y) {
    int64_t v = y - u.y0;
    int64_t stored = h.topDown ? u.sb + v : u.sb + u.sh - 1 - v;
    if (r.band) {
        stored -= r.startScan;
        if (stored < 0 || stored >= int64_t(r.scanLines)) return -1;
    }
    return stored < 0 || stored >= h.height ? -1 : stored;
}

void DrawUnscaled8(const DibHeader& h, const DibRequest& r, const Unscaled& u,
                   const PixelSource& source, Surface& surface, bool* changed) {
    // Visible columns whose source column lies inside the picture.
    int64_t xa = std::max<int64_t>({u.left, u.x0 - u.sl, 0});
    int64_t xb = std::min<int64_t>({u.right, u.x0 - u.sl + h.width, int64_t(surface.width)});
    if (xa >= xb) return;
    const int64_t firstColumn = u.sl + (xa - u.x0);
    uint8_t slots[256];
    for (int i = 0; i < 256; ++i) slots[i] = uint8_t(source.lut[size_t(i)]);
    const bool identity = surface.indexed && IsIdentityTable(slots);
    const uint64_t stride = h.Stride();
    for (int64_t y = std::max<int64_t>(u.top, 0); y < std::min<int64_t>(u.bottom, surface.height);
         ++y) {
        const int64_t stored = StoredRowAt(h, r, u, y);
        if (stored < 0) continue;
        const uint64_t offset = uint64_t(stored) * stride + uint64_t(firstColumn);
        if (offset >= source.bitsSize) continue;
        const size_t count =
            size_t(std::min<uint64_t>(uint64_t(xb - xa), source.bitsSize - offset));
        const uint8_t* in = source.bits + offset;
        const size_t at = size_t(y) * size_t(surface.width) + size_t(xa);
        if (identity)
            std::memcpy(surface.indices.data() + at, in, count);
        else if (surface.indexed)
            LookupBytes(in, slots, surface.indices.data() + at, count);
        else
            LookupColours(in, source.lut.data(), surface.colours.data() + at, count);
        *changed = true;
    }
}

// A 24-bit picture drawn at its own size on a true-colour surface of 24 or 32 bits: each
// visible row is one pass from blue-green-red triplets to the surface's pixels. Pixels past
// the end of a short block are left alone, as the general path leaves them.
void DrawUnscaled24(const DibHeader& h, const DibRequest& r, const Unscaled& u,
                    const PixelSource& source, Surface& surface, bool* changed) {
    int64_t xa = std::max<int64_t>({u.left, u.x0 - u.sl, 0});
    int64_t xb = std::min<int64_t>({u.right, u.x0 - u.sl + h.width, int64_t(surface.width)});
    if (xa >= xb) return;
    const int64_t firstColumn = u.sl + (xa - u.x0);
    const uint64_t stride = h.Stride();
    for (int64_t y = std::max<int64_t>(u.top, 0); y < std::min<int64_t>(u.bottom, surface.height);
         ++y) {
        const int64_t stored = StoredRowAt(h, r, u, y);
        if (stored < 0) continue;
        const uint64_t offset = uint64_t(stored) * stride + 3 * uint64_t(firstColumn);
        if (offset >= source.bitsSize) continue;
        const size_t count =
            size_t(std::min<uint64_t>(uint64_t(xb - xa), (source.bitsSize - offset) / 3));
        const uint8_t* in = source.bits + offset;
        uint32_t* out = surface.colours.data() + size_t(y) * size_t(surface.width) + size_t(xa);
        for (size_t i = 0; i < count; ++i, in += 3)
            out[i] = (uint32_t(in[2]) << 16) | (uint32_t(in[1]) << 8) | in[0];
        if (count > 0) *changed = true;
    }
}

// A 24-bit picture stretched onto a true-colour surface of 24 or 32 bits, copied with nothing
// to combine and no window above: the columns' byte offsets once, then each visible row one
// pass of nearest pixels, the same pixels the general path picks. Columns and rows that fall
// outside the picture are left alone, as the general path leaves them.
struct Stretched {
    int64_t x0, y0;                    // destination of the source rectangle's top left
    int64_t sl, sb, sw, sh;            // source rectangle: left, bottom, width, height
    int64_t dw, dh;                    // destination extent
    int64_t left, right, top, bottom;  // visible destination
};

void DrawStretched24(const DibHeader& h, const Stretched& d, const PixelSource& source,
                     Surface& surface, bool* changed) {
    const int64_t right = std::min<int64_t>(d.right, surface.width);
    const int64_t left = std::max<int64_t>(d.left, 0);
    std::vector<uint32_t> offsets;
    offsets.reserve(size_t(std::max<int64_t>(right - left, 0)));
    int64_t first = -1;
    for (int64_t x = left; x < right; ++x) {
        const int64_t sx = d.sl + (x - d.x0) * d.sw / d.dw;
        if (sx < 0 || sx >= h.width) {
            if (first >= 0) break;  // the columns run on past the picture's right edge
            continue;
        }
        if (first < 0) first = x;
        offsets.push_back(uint32_t(3 * sx));
    }
    if (offsets.empty()) return;
    const uint64_t stride = h.Stride();
    const size_t count = offsets.size();
    for (int64_t y = std::max<int64_t>(d.top, 0); y < std::min<int64_t>(d.bottom, surface.height);
         ++y) {
        const int64_t v = (y - d.y0) * d.sh / d.dh;
        const int64_t stored = h.topDown ? d.sb + v : d.sb + d.sh - 1 - v;
        if (stored < 0 || stored >= h.height) continue;
        const uint8_t* in = source.bits + uint64_t(stored) * stride;
        uint32_t* out = surface.colours.data() + size_t(y) * size_t(surface.width) + size_t(first);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = in + offsets[i];
            out[i] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
        *changed = true;
    }
}

}  // namespace

// Measures header, masks and colour table from the header itself, for callers that have no length
// to pass. An 8-bit picture with a 40-byte header and a full table gives 40 + 256 * 4 = 1064
// bytes, or 40 + 256 * 2 = 552 with DIB_PAL_COLORS. 0 means a null or unusable header.
size_t DibInfoSize(const void* info, UINT colourUse) {
    if (!info) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(info);
    DibHeader h;
    // The header's own size first, then everything it says follows.
    uint32_t size = U32(p);
    // (Past a 40-byte header only BI_BITFIELDS reads on: its three masks.)
    if (!ParseHeader(p, size == 12 ? 12 : (size >= 40 && size <= 124 ? size + 12 : 0), &h))
        return 0;
    // With DIB_PAL_COLORS the table holds 16-bit palette indices in place of colours.
    size_t entry = colourUse == DIB_PAL_COLORS ? 2 : h.entrySize;
    return h.tableOffset + h.colours * entry;
}

// The size of the whole picture's pixel block, worked out from the header; 0 when it is null or
// unusable.
size_t DibBitsSize(const void* info) {
    if (!info) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(info);
    DibHeader h;
    uint32_t size = U32(p);
    if (!ParseHeader(p, size == 12 ? 12 : (size >= 40 && size <= 124 ? size + 12 : 0), &h))
        return 0;
    if (h.compression == BI_RLE8 || h.compression == BI_RLE4) {
        // A compressed size cannot be computed from the dimensions, so the header's own figure is
        // used when there is one.
        if (h.sizeImage) return h.sizeImage;
        // Without a size the stream ends at its end-of-picture code; no valid stream is longer.
        return size_t(2 * h.width * h.height + 4 * h.height + 4);
    }
    // Rows are counted with their padding: 5 by 10 pixels at 24 bits take 16 * 10 = 160 bytes.
    return size_t(h.Stride() * uint64_t(h.height));
}

int DrawDibBounded(HDC dc, const DibRequest& r, const void* info, size_t infoSize,
                   const void* bitsBlock, size_t bitsSize) {
    DeviceContext* context = FindDc(dc);
    const uint8_t* bits = static_cast<const uint8_t*>(bitsBlock);
    DibHeader h;
    if (!context || !bits || !ParseHeader(static_cast<const uint8_t*>(info), infoSize, &h))
        return 0;
    if (r.colourUse != DIB_RGB_COLORS && r.colourUse != DIB_PAL_COLORS) return 0;
    if (r.colourUse == DIB_PAL_COLORS && h.bitCount > 8) return 0;
    if (!KnownRop(r.rop)) return 0;
    Target target;
    if (!TargetOf(*context, &target)) return 0;
    Surface& surface = *target.surface;

    // Destination and source rectangles; negative extents mirror.
    int64_t dl = r.xDest, dt = r.yDest, dw = r.destWidth, dh = r.destHeight;
    int64_t sl = r.xSrc, sb = r.ySrc, sw = r.srcWidth, sh = r.srcHeight;
    bool mirrorX = false, mirrorY = false;
    if (dw < 0) {
        dl += dw;
        dw = -dw;
        mirrorX = !mirrorX;
    }
    if (dh < 0) {
        dt += dh;
        dh = -dh;
        mirrorY = !mirrorY;
    }
    if (sw < 0) {
        sl += sw;
        sw = -sw;
        mirrorX = !mirrorX;
    }
    if (sh < 0) {
        sb += sh;
        sh = -sh;
        mirrorY = !mirrorY;
    }
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return 0;
    int lines = r.band ? int(r.scanLines) : int(sh);

    NearestCache cache;
    PixelSource source(h, bits, bitsSize, surface.indexed, &cache);
    const uint8_t* table = static_cast<const uint8_t*>(info) + h.tableOffset;
    LogicalPalette& palette = SelectedPalette(*context);
    uint32_t tableRgb[256];
    size_t tableColours = 0;
    for (size_t i = 0; i < h.colours; ++i) {
        if (r.colourUse == DIB_PAL_COLORS) {
            if (h.tableOffset + 2 * i + 2 > infoSize) break;
            source.lut[i] = PalettePixel(palette, U16(table + 2 * i), surface.indexed);
        } else {
            if (h.tableOffset + h.entrySize * (i + 1) > infoSize) break;
            const uint8_t* q = table + h.entrySize * i;
            tableRgb[tableColours++] = (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
        }
    }
    if (tableColours && surface.indexed) {
        // The whole table matched against the palette in one go.
        uint8_t slots[256];
        NearestSlots(tableRgb, slots, tableColours);
        for (size_t i = 0; i < tableColours; ++i) source.lut[i] = slots[i];
    } else {
        for (size_t i = 0; i < tableColours; ++i) source.lut[i] = source.FromRgb(tableRgb[i]);
    }

    // The part of the destination that is visible.
    int64_t x0 = target.originX + dl, y0 = target.originY + dt;
    int64_t left = std::max<int64_t>(x0, target.clip.left),
            right = std::min<int64_t>(x0 + dw, target.clip.right);
    int64_t top = std::max<int64_t>(y0, target.clip.top),
            bottom = std::min<int64_t>(y0 + dh, target.clip.bottom);
    if (left >= right || top >= bottom) return lines;

    if (h.compression == BI_RLE8 || h.compression == BI_RLE4) {
        if (h.width * h.height > kMaxRlePixels) return 0;
        DecodeRle(h, bits, bitsSize, &source.rleIndices, &source.rleSet);
    }

    if (r.rop == SRCCOPY && h.compression == BI_RGB && h.bitCount == 8 && dw == sw && dh == sh &&
        !mirrorX && !mirrorY && target.covered.empty()) {
        bool changed = false;
        DrawUnscaled8(h, r, Unscaled{x0, y0, sl, sb, sh, left, right, top, bottom}, source, surface,
                      &changed);
        if (changed && &surface == &TheScreen().surface) ScreenChanged();
        return lines;
    }
    // On a 16-bit screen every colour is cut to 5-6-5, which the general path does.
    if (r.rop == SRCCOPY && h.compression == BI_RGB && h.bitCount == 24 && dw == sw && dh == sh &&
        !mirrorX && !mirrorY && target.covered.empty() && !surface.indexed &&
        TheScreen().bitsPerPixel != 16) {
        bool changed = false;
        DrawUnscaled24(h, r, Unscaled{x0, y0, sl, sb, sh, left, right, top, bottom}, source,
                       surface, &changed);
        if (changed && &surface == &TheScreen().surface) ScreenChanged();
        return lines;
    }

    // Stretched from a whole block, likewise.
    if (r.rop == SRCCOPY && h.compression == BI_RGB && h.bitCount == 24 && !r.band && !mirrorX &&
        !mirrorY && target.covered.empty() && !surface.indexed && TheScreen().bitsPerPixel != 16 &&
        bitsSize >= h.Stride() * uint64_t(h.height)) {
        bool changed = false;
        DrawStretched24(h, Stretched{x0, y0, sl, sb, sw, sh, dw, dh, left, right, top, bottom},
                        source, surface, &changed);
        if (changed && &surface == &TheScreen().surface) ScreenChanged();
        return lines;
    }

    // Source column of each visible destination column.
    std::vector<int64_t> column(size_t(right - left));
    int64_t minX = INT64_MAX, maxX = INT64_MIN;
    for (int64_t x = left; x < right; ++x) {
        int64_t u = (x - x0) * sw / dw;
        if (mirrorX) u = sw - 1 - u;
        int64_t sx = sl + u;
        column[size_t(x - left)] = sx;
        if (sx >= 0 && sx < h.width) {
            minX = std::min(minX, sx);
            maxX = std::max(maxX, sx);
        }
    }
    if (minX > maxX) return lines;
    std::vector<uint32_t> row(size_t(maxX - minX + 1));
    std::vector<uint8_t> rowSet(row.size());
    const uint32_t all = surface.indexed ? 0xFF : 0xFFFFFF;
    const uint32_t white = surface.indexed ? 0xFF : TrueColourPixel(0xFFFFFF);
    int64_t decodedRow = -1;
    bool changed = false;
    for (int64_t y = top; y < bottom; ++y) {
        int64_t v = (y - y0) * sh / dh;  // 0 at the top of the source rectangle
        if (mirrorY) v = sh - 1 - v;
        int64_t stored = h.topDown ? sb + v : sb + sh - 1 - v;
        if (r.band) {
            stored -= r.startScan;
            if (stored < 0 || stored >= int64_t(r.scanLines)) continue;
        }
        if (stored < 0 || stored >= h.height) continue;
        if (stored != decodedRow) {
            source.Row(stored, minX, maxX + 1, row.data(), rowSet.data());
            decodedRow = stored;
        }
        size_t base = size_t(y) * size_t(surface.width);
        for (int64_t x = left; x < right; ++x) {
            int64_t sx = column[size_t(x - left)];
            if (sx < minX || sx > maxX || !rowSet[size_t(sx - minX)]) continue;
            if (!target.covered.empty() && target.Covered(x, y)) continue;
            uint32_t pixel = row[size_t(sx - minX)];
            size_t at = base + size_t(x);
            if (surface.indexed) {
                surface.indices[at] = uint8_t(
                    r.rop == SRCCOPY ? pixel
                                     : ApplyRop(r.rop, surface.indices[at], pixel, all, white));
            } else {
                surface.colours[at] = r.rop == SRCCOPY
                                          ? pixel
                                          : ApplyRop(r.rop, surface.colours[at], pixel, all, white);
            }
            changed = true;
        }
    }
    if (changed && &surface == &TheScreen().surface) ScreenChanged();
    return lines;
}

}  // namespace winhost::gdi

using namespace winhost::gdi;

extern "C" {

// The API passes no lengths, so both block sizes are derived from the header. An unusable header
// makes them 0, and DrawDibBounded then refuses the request.
int WINAPI StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                         int ySrc, int srcWidth, int srcHeight, const VOID* bits,
                         const BITMAPINFO* info, UINT colourUse, DWORD rop) {
    DibRequest request;
    request.xDest = xDest;
    request.yDest = yDest;
    request.destWidth = destWidth;
    request.destHeight = destHeight;
    request.xSrc = xSrc;
    request.ySrc = ySrc;
    request.srcWidth = srcWidth;
    request.srcHeight = srcHeight;
    request.colourUse = colourUse;
    request.rop = rop;
    return DrawDibBounded(dc, request, info, DibInfoSize(info, colourUse), bits, DibBitsSize(info));
}

int WINAPI SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc,
                             int ySrc, UINT startScan, UINT scanLines, const VOID* bits,
                             const BITMAPINFO* info, UINT colourUse) {
    // A larger value would turn negative as an int and be taken for a mirrored extent.
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return 0;
    DibRequest request;
    request.xDest = xDest;
    request.yDest = yDest;
    // Source and destination share one size, so nothing is scaled and 8-bit pictures can take the
    // fast path.
    request.destWidth = request.srcWidth = int(width);
    request.destHeight = request.srcHeight = int(height);
    request.xSrc = xSrc;
    request.ySrc = ySrc;
    request.colourUse = colourUse;
    // Tells DrawDibBounded that the bits begin at row startScan and hold scanLines rows.
    request.band = true;
    request.startScan = startScan;
    request.scanLines = scanLines;
    size_t bitsSize = DibBitsSize(info);
    BITMAPINFOHEADER header{};
    if (info) std::memcpy(&header, info, sizeof header);  // the caller's block may be unaligned
    if (info && header.biCompression == BI_RGB && header.biSize >= 40) {
        // The block holds only the band's scan lines.
        uint64_t stride =
            ((uint64_t(header.biWidth > 0 ? header.biWidth : 0) * header.biBitCount + 31) / 32) * 4;
        // A picture 100 wide at 8 bits has a stride of 100, so a band of 20 lines counts as 2000
        // bytes. The smaller of the two sizes wins, so a scanLines value beyond the picture's
        // height does not extend what may be read.
        bitsSize = size_t(std::min<uint64_t>(stride * scanLines, bitsSize));
    }
    return DrawDibBounded(dc, request, info, DibInfoSize(info, colourUse), bits, bitsSize);
}

}  // extern "C"
