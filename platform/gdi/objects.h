// The gdi area's objects and device contexts, behind the handles the programs hold.
#pragma once

#include <win/gdi.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gdi/surface.h"

namespace winhost::gdi {

struct LogicalPalette {
    std::vector<PALETTEENTRY> entries;
    std::vector<int> slot;  // the hardware slot of each entry once realised, -1 before
    bool realised = false;  // its slots are still its own
};

struct GdiObject {
    enum class Kind { Brush, Pen, Font, Palette, Bitmap };
    Kind kind = Kind::Brush;
    bool stock = false;
    COLORREF colour = 0;  // brush, pen
    bool hollow = false;  // a null brush or pen
    int penStyle = PS_SOLID;
    int penWidth = 1;
    LOGFONT font{};          // font
    LogicalPalette palette;  // palette
    Surface bitmap;          // bitmap
};

GdiObject* FindObject(HGDIOBJ handle);
GdiObject* FindObject(HGDIOBJ handle, GdiObject::Kind kind);
HGDIOBJ AddObject(std::unique_ptr<GdiObject> object);
bool DeleteFromTable(HGDIOBJ handle);
HGDIOBJ StockObject(int which);
uintptr_t NewHandleValue();

struct DeviceContext {
    HWND window = nullptr;
    bool wholeWindow = false;  // GetWindowDC
    bool memory = false;       // CreateCompatibleDC: draws on `bitmap`
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ defaultBitmap = nullptr;  // the 1x1 bitmap a memory context starts with
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ palette = nullptr;
    bool paletteBackground = false;
    COLORREF textColour = 0x000000;
    COLORREF bkColour = 0xFFFFFF;
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int rop2 = R2_COPYPEN;
    POINT position{0, 0};
    bool clipped = false;  // drawing stays inside `clipArea`, in the context's coordinates
    RECT clipArea{0, 0, 0, 0};
};

DeviceContext* FindDc(HDC dc);

// Where a context draws: a surface, the offset of the context's (0, 0) on it and the
// rectangle it may change, in surface coordinates (right and bottom exclusive).
struct Target {
    Surface* surface = nullptr;
    int originX = 0;
    int originY = 0;
    RECT clip{0, 0, 0, 0};
    // Windows above the context's window: it draws nothing where they are.
    std::vector<RECT> covered;
    bool Covered(int64_t x, int64_t y) const {
        for (const RECT& r : covered)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
        return false;
    }
    bool Visible(int64_t x, int64_t y) const {
        return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom &&
               (covered.empty() || !Covered(x, y));
    }
};
// `source`: the context is read from (a block copy's source), which its clip does not limit.
bool TargetOf(DeviceContext& dc, Target* target, bool source = false);

// The palette selected in a context (the default palette when none or a deleted one).
LogicalPalette& SelectedPalette(DeviceContext& dc);
HGDIOBJ SelectedPaletteHandle(DeviceContext& dc);

// A COLORREF (RGB, PALETTEINDEX or PALETTERGB) as a pixel of the context's surface.
uint32_t DevicePixel(DeviceContext& dc, COLORREF colour);
// A logical palette entry as a pixel of an indexed or true-colour surface.
uint32_t PalettePixel(const LogicalPalette& palette, unsigned entry, bool indexed);
// A pixel of a surface back as 0x00RRGGBB.
uint32_t PixelRgb(const Surface& surface, uint32_t pixel);

// The colour of a brush (the given one, or the context's when null; a system colour
// number + 1 stands for that colour's brush, as Windows allows); false when hollow.
bool BrushColour(DeviceContext& dc, HBRUSH given, COLORREF* colour);
// The colour and width of the context's pen; false for a null pen.
bool PenColour(DeviceContext& dc, COLORREF* colour, int* width);

// The rectangle of a window on the screen (client area, or the whole window); false when
// the window does not exist.
bool WindowArea(HWND window, bool wholeWindow, RECT* onScreen);
// The screen rectangles of the visible windows above a window (its own siblings above it,
// and those above each parent it has), that overlap `area`.
void WindowsAbove(HWND window, const RECT& area, std::vector<RECT>* covered);

// Palette bookkeeping.
void ReleasePaletteSlots(uintptr_t owner);

}  // namespace winhost::gdi
