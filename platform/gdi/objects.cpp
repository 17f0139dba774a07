// The table of brushes, pens, fonts, palettes and bitmaps, the stock objects, and the calls
// that make, select and delete them.
#include <win/gdi.h>
#include <winhost/machine.h>

#include <cstring>
#include <unordered_map>

#include "gdi/objects.h"
#include "gdi/screen_state.h"

namespace winhost::gdi {
namespace {

// Stock objects have fixed handles below the ones the table gives out.
constexpr uintptr_t kStockBase = 0x1000;
// Valid indices run from 0 to 17, so stock handles lie between 0x1000 and 0x1044, clear of the
// first table handle at 0x2000. StockObject and FindObject both take their range check from this
// count.
constexpr int kStockCount = 18;
constexpr uintptr_t kFirstHandle = 0x2000;

// Owns every object, stock and created alike, under its handle value. Pointers given out by
// FindObject borrow from here and die with the entry.
struct Table {
    std::unordered_map<uintptr_t, std::unique_ptr<GdiObject>> objects;
    uintptr_t next = kFirstHandle;
};

Table& TheTable() {
    static Table* table = new Table;  // outlives every static that resets the machine
    return *table;
}

// Swapping in a fresh table destroys all objects at once. Stock objects are built again on their
// next use, and handle numbering restarts at 0x2000.
ResetHook forgetObjects([] { TheTable() = Table{}; });

std::unique_ptr<GdiObject> MakeBrush(COLORREF colour, bool hollow) {
    auto brush = std::make_unique<GdiObject>();
    brush->kind = GdiObject::Kind::Brush;
    brush->colour = colour;
    brush->hollow = hollow;
    return brush;
}

std::unique_ptr<GdiObject> MakePen(int style, int width, COLORREF colour) {
    auto pen = std::make_unique<GdiObject>();
    pen->kind = GdiObject::Kind::Pen;
    pen->penStyle = style;
    // Widths of zero or below become 1, and GetObject later reports that stored width, not the one
    // asked for.
    pen->penWidth = width < 1 ? 1 : width;
    pen->colour = colour;
    pen->hollow = style == PS_NULL;
    return pen;
}

std::unique_ptr<GdiObject> MakeStockFont(LONG height, LONG weight, BYTE pitch, const char* face) {
    auto font = std::make_unique<GdiObject>();
    font->kind = GdiObject::Kind::Font;
    font->font.lfHeight = height;
    font->font.lfWeight = weight;
    font->font.lfPitchAndFamily = pitch;
    // The copy stops one byte short of the array. That last byte is still zero from the member's
    // initialiser, so the name stays terminated even when it is cut.
    std::strncpy(font->font.lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

std::unique_ptr<GdiObject> MakeStock(int which) {
    switch (which) {
        case WHITE_BRUSH:
            return MakeBrush(RGB(255, 255, 255), false);
        case LTGRAY_BRUSH:
            return MakeBrush(RGB(192, 192, 192), false);
        case GRAY_BRUSH:
            return MakeBrush(RGB(128, 128, 128), false);
        case DKGRAY_BRUSH:
            return MakeBrush(RGB(64, 64, 64), false);
        case BLACK_BRUSH:
            return MakeBrush(RGB(0, 0, 0), false);
        case NULL_BRUSH:
            return MakeBrush(0, true);
        case WHITE_PEN:
            return MakePen(PS_SOLID, 1, RGB(255, 255, 255));
        case BLACK_PEN:
            return MakePen(PS_SOLID, 1, RGB(0, 0, 0));
        case NULL_PEN:
            return MakePen(PS_NULL, 1, 0);
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case SYSTEM_FIXED_FONT:
            return MakeStockFont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier");
        case ANSI_VAR_FONT:
            return MakeStockFont(13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT:
            return MakeStockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
        case DEFAULT_GUI_FONT:
            // A negative height asks for a character height of 11, where the positive heights
            // above are cell heights.
            return MakeStockFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
        case DEFAULT_PALETTE: {
            auto palette = std::make_unique<GdiObject>();
            palette->kind = GdiObject::Kind::Palette;
            for (int i = 0; i < 20; ++i) {
                // The 20 static colours sit at both ends of the hardware palette: i = 9 gives slot
                // 9, i = 10 gives 246 and i = 19 gives 255.
                int slot = i < 10 ? i : 236 + i;
                uint32_t rgb = StaticColour(slot);
                palette->palette.entries.push_back(
                    PALETTEENTRY{BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb), 0});
                palette->palette.slot.push_back(slot);
            }
            // Its slots are fixed from the start. RealizePalette returns early for stock palettes,
            // so this mapping never goes through Realise.
            palette->palette.realised = true;
            return palette;
        }
        // An index inside the range but without a case ends here, and StockObject then returns
        // null without storing anything.
        default:
            return nullptr;
    }
}

}  // namespace

// Values go up in steps of 4 (0x2000, 0x2004, ...) and are not reused before a reset, so a stale
// handle finds nothing instead of a newer object.
uintptr_t NewHandleValue() {
    Table& table = TheTable();
    uintptr_t handle = table.next;
    table.next += 4;
    return handle;
}

// Takes ownership. The map holds pointers, so objects found earlier stay where they are when it
// grows.
HGDIOBJ AddObject(std::unique_ptr<GdiObject> object) {
    uintptr_t handle = NewHandleValue();
    TheTable().objects[handle] = std::move(object);
    return reinterpret_cast<HGDIOBJ>(handle);
}

// Builds the object on first request and returns the same handle from then on. Index 7, for
// example, gives 0x1000 + 28 = 0x101C.
HGDIOBJ StockObject(int which) {
    if (which < 0 || which >= kStockCount) return nullptr;
    Table& table = TheTable();
    uintptr_t handle = kStockBase + uintptr_t(which) * 4;
    auto found = table.objects.find(handle);
    if (found == table.objects.end()) {
        auto object = MakeStock(which);
        if (!object) return nullptr;
        // This flag is what stops DeleteFromTable from erasing the object and the palette calls
        // from editing it.
        object->stock = true;
        table.objects[handle] = std::move(object);
    }
    return reinterpret_cast<HGDIOBJ>(handle);
}

// Null and unknown handles give null. The returned pointer is borrowed and holds only until the
// object is deleted or the table reset.
GdiObject* FindObject(HGDIOBJ handle) {
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    // A stock handle may arrive before anyone has asked for the object, for instance after a
    // reset, so it is built here first. A value such as 0x1002 fails the multiple-of-4 test and is
    // simply looked up.
    if (value >= kStockBase && value < kStockBase + kStockCount * 4 && value % 4 == 0)
        StockObject(int((value - kStockBase) / 4));
    Table& table = TheTable();
    auto found = table.objects.find(value);
    return found == table.objects.end() ? nullptr : found->second.get();
}

// An object of another kind counts as not found, so callers need just one null check.
GdiObject* FindObject(HGDIOBJ handle, GdiObject::Kind kind) {
    GdiObject* object = FindObject(handle);
    return object && object->kind == kind ? object : nullptr;
}

bool DeleteFromTable(HGDIOBJ handle) {
    Table& table = TheTable();
    auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (found == table.objects.end()) return false;
    if (found->second->stock) return true;  // stock objects are never deleted
    // Hardware slots record their owner by handle value. They must be given back before the entry
    // goes, or they would stay taken in the name of a palette that no longer exists.
    if (found->second->kind == GdiObject::Kind::Palette)
        ReleasePaletteSlots(reinterpret_cast<uintptr_t>(handle));
    table.objects.erase(found);
    return true;
}

}  // namespace winhost::gdi

using namespace winhost::gdi;

extern "C" {

HGDIOBJ WINAPI GetStockObject(int object) {
    return StockObject(object);
}

HBRUSH WINAPI CreateSolidBrush(COLORREF colour) {
    return static_cast<HBRUSH>(AddObject(MakeBrush(colour, false)));
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) return nullptr;
    // Only BS_NULL makes a hollow brush; any other style becomes a solid brush of lbColor.
    return static_cast<HBRUSH>(AddObject(MakeBrush(brush->lbColor, brush->lbStyle == BS_NULL)));
}

HPEN WINAPI CreatePen(int style, int width, COLORREF colour) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return nullptr;
    return static_cast<HPEN>(AddObject(MakePen(style, width, colour)));
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* pen) {
    if (!pen) return nullptr;
    // Only the x part of lopnWidth counts. Going through CreatePen applies the same style check
    // and minimum width.
    return CreatePen(int(pen->lopnStyle), int(pen->lopnWidth.x), pen->lopnColor);
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height) {
    // The context only has to exist, since the pixel format comes from the screen. The limit keeps
    // the largest bitmap at 16384 * 16384 * 4 bytes, which is 1 GiB, and a zero size passes.
    if (!FindDc(dc) || width < 0 || height < 0 || width > 16384 || height > 16384) return nullptr;
    auto bitmap = std::make_unique<GdiObject>();
    bitmap->kind = GdiObject::Kind::Bitmap;
    bitmap->bitmap.Resize(width, height, TheScreen().surface.indexed);
    return static_cast<HBITMAP>(AddObject(std::move(bitmap)));
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    return DeleteFromTable(object) ? TRUE : FALSE;
}

int WINAPI GetObject(HGDIOBJ handle, int size, LPVOID buffer) {
    GdiObject* object = FindObject(handle);
    if (!object || size < 0) return 0;
    // Returns the number of bytes written, cut to the caller's size, so a size of 4 yields the
    // first 4 bytes of the structure. With a null buffer it returns the full size needed.
    auto copy = [&](const void* from, int bytes) {
        if (!buffer) return bytes;
        int n = size < bytes ? size : bytes;
        std::memcpy(buffer, from, size_t(n));
        return n;
    };
    switch (object->kind) {
        case GdiObject::Kind::Brush: {
            LOGBRUSH brush{object->hollow ? UINT(BS_NULL) : UINT(BS_SOLID), object->colour, 0};
            return copy(&brush, sizeof brush);
        }
        case GdiObject::Kind::Pen: {
            LOGPEN pen{UINT(object->penStyle), POINT{object->penWidth, 0}, object->colour};
            return copy(&pen, sizeof pen);
        }
        case GdiObject::Kind::Font:
            return copy(&object->font, sizeof object->font);
        case GdiObject::Kind::Palette: {
            // A palette reports just its entry count, as a two-byte WORD.
            WORD count = WORD(object->palette.entries.size());
            return copy(&count, sizeof count);
        }
        case GdiObject::Kind::Bitmap: {
            const Surface& s = object->bitmap;
            // The row size follows the format: a bitmap 10 pixels wide reports 10 bytes at 8 bits
            // a pixel, or 40 at 32. The bits pointer stays null, so programs get no direct access
            // to the pixels.
            BITMAP bitmap{0,        s.width,
                          s.height, s.width * (s.indexed ? 1 : 4),
                          1,        WORD(s.indexed ? 8 : 32),
                          nullptr};
            return copy(&bitmap, sizeof bitmap);
        }
    }
    return 0;
}

}  // extern "C"
