// Pixels, rectangles, lines and block transfers.
#include <win/gdi.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "gdi/objects.h"
#include "gdi/raster_ops.h"
#include "gdi/screen_state.h"

namespace winhost::gdi {
namespace {

// Drawing on a memory context's bitmap leaves the screen's generation alone, so it causes no new
// frame. Drawing functions call this once after their pixels, not for each one.
void Changed(const Target& target) {
    if (target.surface == &TheScreen().surface) ScreenChanged();
}

// The bits a pixel may hold. Inverting without this mask would set bits above an index or in the
// unused top byte of 0x00RRGGBB.
uint32_t Mask(const Surface& s) {
    return s.indexed ? 0xFF : 0xFFFFFF;
}
// On an indexed surface white is index 0xFF, the last static slot, not a colour value.
uint32_t White(const Surface& s) {
    return s.indexed ? 0xFF : TrueColourPixel(0xFFFFFF);
}

// Applies `op` to every visible pixel of a rectangle given in the context's coordinates.
template <typename Op>
bool ForEachPixel(HDC dc, int left, int top, int right, int bottom, Op op) {
    // `op` gets the old pixel and its surface coordinates, not the context's, and returns the new
    // pixel. The result is false only when the context or its target cannot be found; an empty or
    // wholly hidden rectangle still succeeds.
    DeviceContext* context = FindDc(dc);
    Target target;
    if (!context || !TargetOf(*context, &target)) return false;
    // Reversed edges are put in order here, so a caller for whom a reversed rectangle means "draw
    // nothing" has to test for that first.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // The sums are 64-bit because a coordinate near the int limits plus the origin would overflow;
    // after clipping the values fit an int again. With left -5, origin 100 and clip.left 98, l is
    // max(95, 98) = 98.
    int64_t l = std::max<int64_t>(int64_t(left) + target.originX, target.clip.left);
    int64_t r = std::min<int64_t>(int64_t(right) + target.originX, target.clip.right);
    int64_t t = std::max<int64_t>(int64_t(top) + target.originY, target.clip.top);
    int64_t b = std::min<int64_t>(int64_t(bottom) + target.originY, target.clip.bottom);
    Surface& s = *target.surface;
    for (int64_t y = t; y < b; ++y)
        for (int64_t x = l; x < r; ++x) {
            // The loop bounds already keep to the clip, so only the windows above remain to be
            // tested.
            if (!target.covered.empty() && target.Covered(x, y)) continue;
            s.Put(int(x), int(y), op(s.Get(int(x), int(y)), int(x), int(y)));
        }
    if (l < r && t < b) Changed(target);
    return true;
}

// Stores a ready device pixel, so colours must go through DevicePixel first. The context's rop2
// mode plays no part.
bool Fill(HDC dc, int left, int top, int right, int bottom, uint32_t pixel) {
    return ForEachPixel(dc, left, top, right, bottom,
                        [pixel](uint32_t, int, int) { return pixel; });
}

// Passing `dest` as the fallback makes an operation that RasterOp does not list leave the pixel as
// it was.
uint32_t Rop3(DWORD rop, uint32_t dest, uint32_t source, uint32_t all, uint32_t white) {
    return RasterOp(rop, dest, source, all, white, dest);
}

// `pen` must already be a pixel of the surface's format. R2_COPYPEN, the mode a context starts
// with, takes the default branch.
uint32_t Rop2(int mode, uint32_t dest, uint32_t pen, uint32_t all, uint32_t white) {
    switch (mode) {
        case R2_BLACK:
            return 0;
        case R2_WHITE:
            return white;
        case R2_NOT:
            return ~dest & all;
        case R2_XORPEN:
            return (dest ^ pen) & all;
        case R2_NOP:
            return dest;
        default:
            return pen;
    }
}

// One pen pixel at a point of the context, through its drawing mode.
void PenPixel(DeviceContext& context, const Target& target, int x, int y, uint32_t pen, int width) {
    // A pen pixel costs width * width surface pixels, so the cap limits one point of a line to
    // 4096.
    width = std::min(width, 64);
    Surface& s = *target.surface;
    for (int dy = 0; dy < width; ++dy)
        for (int dx = 0; dx < width; ++dx) {
            // Centres the square on the point: width 3 covers offsets -1 to 1, width 2 covers -1
            // and 0, width 1 the point alone.
            int64_t px = int64_t(x) + target.originX + dx - width / 2;
            int64_t py = int64_t(y) + target.originY + dy - width / 2;
            if (!target.Visible(px, py)) continue;
            s.Put(int(px), int(py),
                  Rop2(context.rop2, s.Get(int(px), int(py)), pen, Mask(s), White(s)));
        }
}

}  // namespace
}  // namespace winhost::gdi

using namespace winhost::gdi;

extern "C" {

COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF colour) {
    DeviceContext* context = FindDc(dc);
    Target target;
    if (!context || !TargetOf(*context, &target)) return CLR_INVALID;
    int64_t px = int64_t(x) + target.originX, py = int64_t(y) + target.originY;
    // Outside the clip or under another window nothing is stored, and the caller learns it from
    // CLR_INVALID.
    if (!target.Visible(px, py)) return CLR_INVALID;
    uint32_t pixel = DevicePixel(*context, colour);
    target.surface->Put(int(px), int(py), pixel);
    Changed(target);
    // Returns the colour the surface really holds, which can differ from the one asked for when
    // the surface has fewer colours.
    return ColorrefOf(PixelRgb(*target.surface, pixel));
}

COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
    DeviceContext* context = FindDc(dc);
    Target target;
    if (!context || !TargetOf(*context, &target)) return CLR_INVALID;
    int64_t px = int64_t(x) + target.originX, py = int64_t(y) + target.originY;
    // Only the clip is tested, not the covering windows: a point beneath another window reads
    // whatever the surface holds there.
    if (px < target.clip.left || px >= target.clip.right || py < target.clip.top ||
        py >= target.clip.bottom)
        return CLR_INVALID;
    return ColorrefOf(PixelRgb(*target.surface, target.surface->Get(int(px), int(py))));
}

int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* context = FindDc(dc);
    COLORREF colour;
    if (!context || !rect) return 0;
    // A hollow brush has nothing to paint, which counts as success; 0 is kept for an unknown
    // context or a null rectangle.
    if (!BrushColour(*context, brush, &colour)) return 1;
    // Without this test ForEachPixel would swap reversed edges and paint the rectangle.
    if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
    return Fill(dc, rect->left, rect->top, rect->right, rect->bottom,
                DevicePixel(*context, colour));
}

int WINAPI FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* context = FindDc(dc);
    COLORREF colour;
    if (!context || !rect) return 0;
    if (!BrushColour(*context, brush, &colour)) return 1;
    if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
    uint32_t pixel = DevicePixel(*context, colour);
    const RECT& r = *rect;
    // Four strips one pixel thick, inside the exclusive right and bottom edges: for (10, 10, 20,
    // 15) the last row is 14 and the last column 19. The corners are painted twice, which does no
    // harm because Fill stores a constant.
    Fill(dc, r.left, r.top, r.right, r.top + 1, pixel);
    Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, pixel);
    Fill(dc, r.left, r.top, r.left + 1, r.bottom, pixel);
    Fill(dc, r.right - 1, r.top, r.right, r.bottom, pixel);
    return 1;
}

BOOL WINAPI InvertRect(HDC dc, const RECT* rect) {
    if (!rect) return FALSE;
    DeviceContext* context = FindDc(dc);
    Target target;
    if (!context || !TargetOf(*context, &target)) return FALSE;
    // The target is resolved here only to learn the mask; ForEachPixel resolves it again for the
    // drawing. On an indexed surface 0x0F becomes 0xF0, and a second call brings it back.
    uint32_t all = Mask(*target.surface);
    return ForEachPixel(dc, rect->left, rect->top, rect->right, rect->bottom,
                        [all](uint32_t d, int, int) { return ~d & all; });
}

BOOL WINAPI DrawFocusRect(HDC dc, const RECT* rect) {
    if (!rect) return FALSE;
    DeviceContext* context = FindDc(dc);
    Target target;
    if (!context || !TargetOf(*context, &target)) return FALSE;
    uint32_t all = Mask(*target.surface);
    // A dotted frame drawn with exclusive or, so that drawing it twice removes it.
    auto dotted = [all](uint32_t d, int x, int y) { return ((x + y) & 1) ? d : (~d & all); };
    const RECT& r = *rect;
    if (r.right <= r.left || r.bottom <= r.top) return TRUE;
    // A pixel inverted twice in one call would vanish from the frame, so the sides leave the
    // corners to the top and bottom rows. For (0, 0, 4, 4) rows 0 and 3 span columns 0 to 3, and
    // the sides cover rows 1 and 2. The dots fall where the surface's x + y is even, so erasing
    // needs the same origin as drawing.
    ForEachPixel(dc, r.left, r.top, r.right, r.top + 1, dotted);
    if (r.bottom - 1 > r.top) ForEachPixel(dc, r.left, r.bottom - 1, r.right, r.bottom, dotted);
    ForEachPixel(dc, r.left, r.top + 1, r.left + 1, r.bottom - 1, dotted);
    if (r.right - 1 > r.left)
        ForEachPixel(dc, r.right - 1, r.top + 1, r.right, r.bottom - 1, dotted);
    return TRUE;
}

BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    DeviceContext* context = FindDc(dc);
    Target target;
    if (!context || !TargetOf(*context, &target)) return FALSE;
    COLORREF colour = 0;
    bool hollow = !BrushColour(*context, nullptr, &colour);
    // These two operations need the brush, so a hollow one leaves the destination alone and
    // succeeds. The other accepted operations ignore the pattern, and for them the colour 0 is a
    // mere placeholder.
    if (hollow && (rop == PATCOPY || rop == PATINVERT)) return TRUE;
    uint32_t pattern = DevicePixel(*context, colour);
    uint32_t all = Mask(*target.surface), white = White(*target.surface);
    // Operations that need a source are refused; RasterOp would otherwise take the brush pixel as
    // their source.
    switch (rop) {
        case PATCOPY:
        case PATINVERT:
        case DSTINVERT:
        case BLACKNESS:
        case WHITENESS:
            break;
        default:
            return FALSE;
    }
    // A negative size extends to the left or upwards, as ForEachPixel orders the edges: x 10 with
    // width -4 covers columns 6 to 9.
    return ForEachPixel(dc, x, y, x + width, y + height,
                        [=](uint32_t d, int, int) { return Rop3(rop, d, pattern, all, white); });
}

BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc,
                   DWORD rop) {
    // These operations read no source, so they are handed on before the source context is looked
    // up and work with a null one.
    if (rop == PATCOPY || rop == PATINVERT || rop == DSTINVERT || rop == BLACKNESS ||
        rop == WHITENESS)
        return PatBlt(dest, x, y, width, height, rop);
    DeviceContext* to = FindDc(dest);
    DeviceContext* from = FindDc(source);
    Target toTarget, fromTarget;
    if (!to || !from || !TargetOf(*to, &toTarget) || !TargetOf(*from, &fromTarget, true))
        return FALSE;
    if (width <= 0 || height <= 0) return TRUE;
    Surface& d = *toTarget.surface;
    const Surface& s = *fromTarget.surface;
    // Copy the source first, so that overlapping blocks on one surface come out right.
    std::vector<uint32_t> block(size_t(width) * size_t(height));
    // Marks the block's pixels that lie inside the source. The others leave the destination as it
    // is instead of drawing the block's initial 0: with a source area starting at 0, xSrc -2
    // leaves the first two columns untouched.
    std::vector<uint8_t> present(block.size(), 0);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            int64_t sx = int64_t(xSrc) + i + fromTarget.originX,
                    sy = int64_t(ySrc) + j + fromTarget.originY;
            if (sx < fromTarget.clip.left || sx >= fromTarget.clip.right ||
                sy < fromTarget.clip.top || sy >= fromTarget.clip.bottom)
                continue;
            uint32_t pixel = s.Get(int(sx), int(sy));
            // Converts to the destination's format before the raster operation, which combines raw
            // pixel values. Between two indexed surfaces the index is copied unchanged, with no
            // colour matching; from true colour to indexed, the screen's hardware palette is
            // searched for each pixel.
            if (s.indexed != d.indexed)
                pixel = d.indexed ? NearestSlot(PixelRgb(s, pixel)) : PixelRgb(s, pixel);
            block[size_t(j) * width + i] = pixel;
            present[size_t(j) * width + i] = 1;
        }
    uint32_t all = Mask(d), white = White(d);
    // Set only when a pixel is stored, so a block that is wholly clipped or covered causes no new
    // frame.
    bool changed = false;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            int64_t dx = int64_t(x) + i + toTarget.originX, dy = int64_t(y) + j + toTarget.originY;
            if (!present[size_t(j) * width + i] || !toTarget.Visible(dx, dy)) continue;
            uint32_t pixel = block[size_t(j) * width + i];
            d.Put(int(dx), int(dy), Rop3(rop, d.Get(int(dx), int(dy)), pixel, all, white));
            changed = true;
        }
    if (changed) Changed(toTarget);
    return TRUE;
}

BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* context = FindDc(dc);
    if (!context) return FALSE;
    // The inset arithmetic below needs ordered edges, so they cannot be left for ForEachPixel to
    // swap.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    COLORREF colour;
    int width = 1;
    int inset = 0;
    if (PenColour(*context, &colour, &width)) {
        // The frame lies inside the rectangle, and the cap of half its size, rounded up, keeps a
        // wide pen from reaching past the opposite edge. A 10 by 8 rectangle with a pen 2 wide has
        // inset min(2, 5, 4) = 2 and an interior of 6 by 4.
        inset = std::min({width, (right - left + 1) / 2, (bottom - top + 1) / 2});
        uint32_t pen = DevicePixel(*context, colour);
        Fill(dc, left, top, right, top + inset, pen);
        Fill(dc, left, bottom - inset, right, bottom, pen);
        Fill(dc, left, top + inset, left + inset, bottom - inset, pen);
        Fill(dc, right - inset, top + inset, right, bottom - inset, pen);
    }
    // `colour` is reused for the brush, which is possible because the pen's pixel has been worked
    // out already. With a null pen the inset stayed 0 and the brush fills the whole rectangle.
    if (BrushColour(*context, nullptr, &colour))
        Fill(dc, left + inset, top + inset, right - inset, bottom - inset,
             DevicePixel(*context, colour));
    return TRUE;
}

// Draws nothing; the position, in the context's coordinates, is where the next LineTo begins.
BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    DeviceContext* context = FindDc(dc);
    if (!context) return FALSE;
    if (previous) *previous = context->position;
    context->position = POINT{x, y};
    return TRUE;
}

DWORD WINAPI MoveTo(HDC dc, int x, int y) {
    POINT previous{0, 0};
    if (!MoveToEx(dc, x, y, &previous)) return 0;
    // Packs x into the low 16 bits and y into the high 16, so larger coordinates are cut. A result
    // of 0 can mean failure or a previous position of (0, 0); MoveToEx tells them apart.
    return DWORD(MAKELONG(previous.x, previous.y));
}

BOOL WINAPI LineTo(HDC dc, int x, int y) {
    DeviceContext* context = FindDc(dc);
    Target target;
    if (!context || !TargetOf(*context, &target)) return FALSE;
    COLORREF colour;
    int width = 1;
    POINT from = context->position;
    // The position moves before the pen is examined, so a null pen still advances it, while a
    // context without a target leaves it where it was.
    context->position = POINT{x, y};
    if (!PenColour(*context, &colour, &width)) return TRUE;
    uint32_t pen = DevicePixel(*context, colour);
    // Bresenham, leaving out the end point as Windows does.
    int64_t x0 = from.x, y0 = from.y, dx = std::llabs(int64_t(x) - x0),
            dy = -std::llabs(int64_t(y) - y0);
    int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
    int64_t error = dx + dy;
    // Lines far longer than any screen stop after 2^22 pixels rather than hang.
    const int64_t steps = std::min<int64_t>(std::max(dx, -dy), int64_t(1) << 22);
    // From (0, 0) to (3, 1), dx is 3, dy is -1 and the error starts at 2: the points drawn are (0,
    // 0), (1, 0) and (2, 1). Leaving out the end lets the next LineTo draw it as its first point.
    // A line of no length draws nothing.
    for (int64_t step = 0; step < steps && (x0 != x || y0 != y); ++step) {
        PenPixel(*context, target, int(x0), int(y0), pen, width);
        // Both tests must use the error from before this step; when both hold, x and y move
        // together and the step is diagonal.
        int64_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
    Changed(target);
    return TRUE;
}

}  // extern "C"
