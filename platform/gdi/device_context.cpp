// Device contexts: getting and releasing them, their attributes, what they draw on, and how
// a colour becomes a pixel there.
#include <win/gdi.h>
#include <win/user.h>
#include <winhost/machine.h>

#include <unordered_map>
#include <vector>

#include "gdi/drawing_beneath.h"
#include "gdi/objects.h"
#include "gdi/screen_state.h"

namespace winhost::gdi {
namespace {

// Live contexts and their SaveDC stacks, both keyed by handle value. Whoever erases a context must
// erase its stack too.
struct DcTable {
    std::unordered_map<uintptr_t, DeviceContext> contexts;
    std::unordered_map<uintptr_t, std::vector<DeviceContext>> saved;
};

DcTable& TheDcs() {
    static DcTable* table = new DcTable;  // outlives every static that resets the machine
    return *table;
}

// A reset empties the table but keeps the table object, so handles from before it are simply no
// longer found.
ResetHook forgetDcs([] { TheDcs() = DcTable{}; });

DeviceContext DefaultContext() {
    DeviceContext dc;
    dc.brush = StockObject(WHITE_BRUSH);
    dc.pen = StockObject(BLACK_PEN);
    dc.font = StockObject(SYSTEM_FONT);
    dc.palette = StockObject(DEFAULT_PALETTE);
    return dc;
}

HDC NewDc(DeviceContext dc) {
    uintptr_t handle = NewHandleValue();
    TheDcs().contexts[handle] = std::move(dc);
    return reinterpret_cast<HDC>(handle);
}

// Constant-initialised, so that a listener registered while winhost loads is kept whatever
// the order the files are initialised in.
DrawingBeneathListener drawingBeneath = nullptr;

}  // namespace

// There is one listener: a later call replaces the earlier one, and null turns the notice off.
void ListenForDrawingBeneath(DrawingBeneathListener listener) {
    drawingBeneath = listener;
}

// The pointer leads into the map. It survives other contexts being added or removed, but not the
// erasing of this one.
DeviceContext* FindDc(HDC dc) {
    auto& contexts = TheDcs().contexts;
    auto found = contexts.find(reinterpret_cast<uintptr_t>(dc));
    return found == contexts.end() ? nullptr : &found->second;
}

namespace {

// The clip area is kept in the context's own coordinates and has to be moved to the surface's
// before the two are intersected. With the origin at (100, 200), an area of (10, 10, 50, 50)
// becomes (110, 210, 150, 250).
void NarrowToClip(const DeviceContext& dc, Target* target) {
    if (!dc.clipped) return;
    RECT area = dc.clipArea;
    OffsetRect(&area, target->originX, target->originY);
    if (!IntersectRect(&target->clip, &target->clip, &area)) SetRectEmpty(&target->clip);
}

}  // namespace

// Works out where drawing through `dc` lands: the surface, the origin to add to the context's
// coordinates, and the clip in surface coordinates. It fails when a memory context's bitmap no
// longer exists or the window has no area. With `source` set, the context's own clip area is left
// out, as it limits only what is drawn. Pass a fresh Target.
bool TargetOf(DeviceContext& dc, Target* target, bool source) {
    if (dc.memory) {
        GdiObject* bitmap = FindObject(dc.bitmap, GdiObject::Kind::Bitmap);
        if (!bitmap) return false;
        target->surface = &bitmap->bitmap;
        target->originX = target->originY = 0;
        target->clip = RECT{0, 0, target->surface->width, target->surface->height};
        if (!source) NarrowToClip(dc, target);
        return true;
    }
    Surface& screen = TheScreen().surface;
    RECT area{};
    if (!WindowArea(dc.window, dc.wholeWindow, &area)) return false;
    target->surface = &screen;
    target->originX = area.left;
    target->originY = area.top;
    // Only the clip is cut to the screen; the origin stays where the window is. A window from -20
    // to 300 gets a clip from 0 to 300, and its column 20 still lands on screen column 0.
    target->clip = RECT{area.left < 0 ? 0 : area.left, area.top < 0 ? 0 : area.top,
                        area.right > screen.width ? screen.width : area.right,
                        area.bottom > screen.height ? screen.height : area.bottom};
    if (!source) NarrowToClip(dc, target);
    // This comes after the narrowing, so that only windows over the part that can be drawn on are
    // looked for.
    WindowsAbove(dc.window, target->clip, &target->covered);
    if (!target->covered.empty() && drawingBeneath) drawingBeneath(dc.window, target->clip);
    return true;
}

// A palette deleted while selected is replaced by the default one, and the context remembers that.
// SelectedPalette relies on this when it uses the object without a null test.
HGDIOBJ SelectedPaletteHandle(DeviceContext& dc) {
    if (FindObject(dc.palette, GdiObject::Kind::Palette)) return dc.palette;
    dc.palette = StockObject(DEFAULT_PALETTE);
    return dc.palette;
}

LogicalPalette& SelectedPalette(DeviceContext& dc) {
    return FindObject(SelectedPaletteHandle(dc))->palette;
}

// On an indexed surface an entry's own slot comes first, then the slot a PC_EXPLICIT entry names,
// and last the slot nearest in colour.
uint32_t PalettePixel(const LogicalPalette& palette, unsigned entry, bool indexed) {
    if (entry >= palette.entries.size()) return 0;  // black on either kind of screen
    const PALETTEENTRY& e = palette.entries[entry];
    uint32_t rgb = (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
    if (!indexed) return TrueColourPixel(rgb);
    if (entry < palette.slot.size() && palette.slot[entry] >= 0)
        return uint32_t(palette.slot[entry]);
    // Such an entry holds a slot number instead of a colour; the mask keeps it within the 256
    // slots, so peRed 5 means slot 5.
    if (e.peFlags & PC_EXPLICIT) return (e.peRed | (e.peGreen << 8)) & 0xFF;
    return NearestSlot(rgb);
}

// The top byte of a COLORREF says how to read the rest: 0x01000005 is entry 5 of the selected
// palette, 0x020000FF is red matched through that palette, and others are taken as plain RGB.
uint32_t DevicePixel(DeviceContext& dc, COLORREF colour) {
    Target target;
    // Without a target the screen's pixel format decides, so the caller still gets a usable value.
    bool indexed = TargetOf(dc, &target) ? target.surface->indexed : TheScreen().surface.indexed;
    uint32_t rgb = RgbOf(colour & 0xFFFFFF);
    switch (colour >> 24) {
        case 0x01:
            return PalettePixel(SelectedPalette(dc), colour & 0xFFFF, indexed);
        case 0x02:
            if (indexed) {
                LogicalPalette& palette = SelectedPalette(dc);
                // Matching against the logical palette first lets the colour use the slot that
                // palette entry already has.
                UINT entry = GetNearestPaletteIndex(
                    static_cast<HPALETTE>(SelectedPaletteHandle(dc)), colour & 0xFFFFFF);
                return PalettePixel(palette, entry, true);
            }
            return TrueColourPixel(rgb);
        default:
            return indexed ? NearestSlot(rgb) : TrueColourPixel(rgb);
    }
}

uint32_t PixelRgb(const Surface& surface, uint32_t pixel) {
    return surface.indexed ? TheScreen().hardware[pixel & 0xFF] : pixel;
}

// False means a hollow brush: nothing is to be painted and `colour` is left untouched.
bool BrushColour(DeviceContext& dc, HBRUSH given, COLORREF* colour) {
    uintptr_t value = reinterpret_cast<uintptr_t>(given);
    // Small values are no handles but a system colour index plus one, as window classes give them:
    // 6 stands for COLOR_WINDOW, which is 5.
    if (value >= 1 && value <= 31) {
        int index = int(value) - 1;
        *colour = COLORREF(GetSysColor(index));
        return true;
    }
    // A null `given` means the context's selected brush; a brush that no longer exists counts as
    // white.
    const GdiObject* brush = FindObject(given ? given : dc.brush, GdiObject::Kind::Brush);
    if (!brush) brush = FindObject(StockObject(WHITE_BRUSH));
    if (brush->hollow) return false;
    *colour = brush->colour;
    return true;
}

// Follows BrushColour's rules, with black standing in for a deleted pen. `width` too is written
// only on success.
bool PenColour(DeviceContext& dc, COLORREF* colour, int* width) {
    const GdiObject* pen = FindObject(dc.pen, GdiObject::Kind::Pen);
    if (!pen) pen = FindObject(StockObject(BLACK_PEN));
    if (pen->hollow) return false;
    *colour = pen->colour;
    *width = pen->penWidth;
    return true;
}

}  // namespace winhost::gdi

using namespace winhost::gdi;

extern "C" {

HDC WINAPI GetDC(HWND window) {
    RECT area;
    // The area serves only to check the window. TargetOf asks for it again at each use, so the
    // context follows a window that moves.
    if (!WindowArea(window, false, &area)) return nullptr;
    DeviceContext dc = DefaultContext();
    dc.window = window;
    return NewDc(std::move(dc));
}

HDC WINAPI GetWindowDC(HWND window) {
    RECT area;
    if (!WindowArea(window, true, &area)) return nullptr;
    DeviceContext dc = DefaultContext();
    dc.window = window;
    dc.wholeWindow = true;
    return NewDc(std::move(dc));
}

int WINAPI ReleaseDC(HWND, HDC dc) {
    DeviceContext* context = FindDc(dc);
    // Memory contexts are refused here, since their default bitmap has to be freed by DeleteDC.
    if (!context || context->memory) return 0;
    TheDcs().saved.erase(reinterpret_cast<uintptr_t>(dc));
    TheDcs().contexts.erase(reinterpret_cast<uintptr_t>(dc));
    return 1;
}

HDC WINAPI CreateCompatibleDC(HDC dc) {
    // Null is allowed and stands for the screen. A given context is only checked to exist; the new
    // one takes nothing from it.
    if (dc && !FindDc(dc)) return nullptr;
    DeviceContext memory = DefaultContext();
    memory.memory = true;
    auto bitmap = std::make_unique<GdiObject>();
    bitmap->kind = GdiObject::Kind::Bitmap;
    bitmap->bitmap.Resize(1, 1, TheScreen().surface.indexed);
    // The 1 by 1 bitmap is remembered twice: `bitmap` changes with SelectObject, while
    // `defaultBitmap` still names it for DeleteDC.
    memory.defaultBitmap = memory.bitmap = AddObject(std::move(bitmap));
    return NewDc(std::move(memory));
}

BOOL WINAPI DeleteDC(HDC dc) {
    DeviceContext* context = FindDc(dc);
    if (!context) return FALSE;
    // Only the bitmap made with the context goes; one the caller selected remains the caller's.
    if (context->defaultBitmap) DeleteFromTable(context->defaultBitmap);
    TheDcs().saved.erase(reinterpret_cast<uintptr_t>(dc));
    TheDcs().contexts.erase(reinterpret_cast<uintptr_t>(dc));
    return TRUE;
}

HWND WINAPI WindowFromDC(HDC dc) {
    DeviceContext* context = FindDc(dc);
    return context ? context->window : nullptr;
}

// Pushes a copy of the attributes and returns its level, counted from 1. Objects are saved as
// handles, so one deleted in the meantime does not come back with RestoreDC.
int WINAPI SaveDC(HDC dc) {
    DeviceContext* context = FindDc(dc);
    if (!context) return 0;
    auto& stack = TheDcs().saved[reinterpret_cast<uintptr_t>(dc)];
    stack.push_back(*context);
    return int(stack.size());
}

// Works in the context's coordinates. The result describes the clip area alone, not how much of
// the window is visible.
int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* context = FindDc(dc);
    if (!context) return ERROR;
    RECT given{left, top, right, bottom};
    if (context->clipped) {
        // An area already set can only shrink; RestoreDC can bring back a wider one.
        if (!IntersectRect(&context->clipArea, &context->clipArea, &given))
            SetRectEmpty(&context->clipArea);
    } else {
        context->clipArea = given;
        // An inverted rectangle, such as left 50 and right 10, is stored as the plain empty one.
        if (IsRectEmpty(&given)) SetRectEmpty(&context->clipArea);
        context->clipped = true;
    }
    return IsRectEmpty(&context->clipArea) ? NULLREGION : SIMPLEREGION;
}

// Gives the clip in the context's coordinates: a surface left of 110 with the origin at 100 is
// reported as 10. Windows lying above are not subtracted.
int WINAPI GetClipBox(HDC dc, LPRECT rect) {
    DeviceContext* context = FindDc(dc);
    Target target;
    if (!context || !rect || !TargetOf(*context, &target)) return ERROR;
    *rect = target.clip;
    OffsetRect(rect, -target.originX, -target.originY);
    if (IsRectEmpty(rect)) {
        SetRectEmpty(rect);
        return NULLREGION;
    }
    return SIMPLEREGION;
}

BOOL WINAPI RestoreDC(HDC dc, int saved) {
    DeviceContext* context = FindDc(dc);
    if (!context) return FALSE;
    auto& stack = TheDcs().saved[reinterpret_cast<uintptr_t>(dc)];
    // Negative values count back from the newest: with three levels saved, -1 gives 3 and -3 gives
    // 1. Zero fails the range check below.
    int level = saved < 0 ? int(stack.size()) + saved + 1 : saved;
    if (level < 1 || level > int(stack.size())) return FALSE;
    *context = stack[size_t(level) - 1];
    // The restored level goes as well as those above it: restoring level 2 of 3 leaves one.
    stack.resize(size_t(level) - 1);
    return TRUE;
}

// The answers describe the screen whatever the context draws on, so a memory context gets the same
// ones.
int WINAPI GetDeviceCaps(HDC dc, int index) {
    if (!FindDc(dc)) return 0;
    const ScreenState& screen = TheScreen();
    bool palette = screen.surface.indexed;
    switch (index) {
        case DRIVERVERSION:
            return 0x300;
        case TECHNOLOGY:
            return DT_RASDISPLAY;
        // The physical size in millimetres, where the screen's dots per inch are known; 0
        // says they are not (the logical 96 dots an inch below are no measure of the screen).
        case HORZSIZE:
            // An inch is 254 tenths of a millimetre: 1920 pixels at 96 dots an inch give 1920 *
            // 254 / 960 = 508.
            return screen.dpi > 0 ? screen.surface.width * 254 / (screen.dpi * 10) : 0;
        case VERTSIZE:
            return screen.dpi > 0 ? screen.surface.height * 254 / (screen.dpi * 10) : 0;
        case HORZRES:
            return screen.surface.width;
        case VERTRES:
            return screen.surface.height;
        case BITSPIXEL:
            return screen.bitsPerPixel;
        case PLANES:
            return 1;
        case NUMBRUSHES:
        case NUMPENS:
            return -1;
        case NUMFONTS:
            return 0;
        case NUMCOLORS:
            return palette ? 20 : -1;
        case PDEVICESIZE:
            return 0;
        case CURVECAPS:
        case LINECAPS:
        case POLYGONALCAPS:
            return 0;
        case TEXTCAPS:
            return 0;
        case CLIPCAPS:
            return 1;
        case RASTERCAPS:
            return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV |
                   RC_BIGFONT | RC_STRETCHBLT | RC_STRETCHDIB | (palette ? RC_PALETTE : 0);
        case ASPECTX:
        case ASPECTY:
            return 36;
        case ASPECTXY:
            // The diagonal of a 36 by 36 pixel, rounded.
            return 51;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        case SIZEPALETTE:
            return palette ? 256 : 0;
        case NUMRESERVED:
            // Of the 256 slots, 20 are the system's, which leaves 236 for programs.
            return palette ? 20 : 0;
        case COLORRES:
            return palette ? 18 : 24;
        default:
            return 0;
    }
}

// The object's kind decides which attribute it replaces, and the previous handle is returned so
// that the caller can put it back. Nothing here keeps a selected object alive.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* context = FindDc(dc);
    GdiObject* selected = FindObject(object);
    if (!context || !selected) return nullptr;
    HGDIOBJ previous = nullptr;
    switch (selected->kind) {
        case GdiObject::Kind::Brush:
            previous = context->brush;
            context->brush = object;
            break;
        case GdiObject::Kind::Pen:
            previous = context->pen;
            context->pen = object;
            break;
        case GdiObject::Kind::Font:
            previous = context->font;
            context->font = object;
            break;
        case GdiObject::Kind::Bitmap:
            // A window context draws on the screen and has no bitmap to exchange.
            if (!context->memory) return nullptr;
            previous = context->bitmap;
            context->bitmap = object;
            break;
        case GdiObject::Kind::Palette:
            return nullptr;  // palettes go through SelectPalette
    }
    return previous;
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour) {
    DeviceContext* context = FindDc(dc);
    // Zero would be black, a valid previous colour, so failure needs a value of its own.
    if (!context) return CLR_INVALID;
    COLORREF previous = context->textColour;
    context->textColour = colour;
    return previous;
}

COLORREF WINAPI GetTextColor(HDC dc) {
    DeviceContext* context = FindDc(dc);
    return context ? context->textColour : CLR_INVALID;
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour) {
    DeviceContext* context = FindDc(dc);
    if (!context) return CLR_INVALID;
    COLORREF previous = context->bkColour;
    context->bkColour = colour;
    return previous;
}

COLORREF WINAPI GetBkColor(HDC dc) {
    DeviceContext* context = FindDc(dc);
    return context ? context->bkColour : CLR_INVALID;
}

int WINAPI SetBkMode(HDC dc, int mode) {
    DeviceContext* context = FindDc(dc);
    // Both modes are nonzero, which leaves 0 free to mean failure.
    if (!context || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int previous = context->bkMode;
    context->bkMode = mode;
    return previous;
}

int WINAPI GetBkMode(HDC dc) {
    DeviceContext* context = FindDc(dc);
    return context ? context->bkMode : 0;
}

UINT WINAPI SetTextAlign(HDC dc, UINT align) {
    DeviceContext* context = FindDc(dc);
    // Zero is a valid alignment (left, top, position not updated), so it cannot signal failure
    // here.
    if (!context) return 0xFFFFFFFF;
    UINT previous = context->textAlign;
    context->textAlign = align;
    return previous;
}

UINT WINAPI GetTextAlign(HDC dc) {
    DeviceContext* context = FindDc(dc);
    return context ? context->textAlign : 0xFFFFFFFF;
}

int WINAPI SetROP2(HDC dc, int mode) {
    DeviceContext* context = FindDc(dc);
    // The binary raster operations run from R2_BLACK, 1, to R2_WHITE, 16.
    if (!context || mode < 1 || mode > 16) return 0;
    int previous = context->rop2;
    context->rop2 = mode;
    return previous;
}

}  // extern "C"
