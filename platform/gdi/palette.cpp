// Logical palettes and the hardware palette: realising a palette takes hardware slots for
// its entries (its own slots for PC_RESERVED ones, which AnimatePalette may then change on
// screen at once), and the system palette use decides whether the static colours stay.
#include <win/gdi.h>

#include <algorithm>

#include "gdi/objects.h"
#include "gdi/screen_state.h"

namespace winhost::gdi {
namespace {

// CreatePalette and ResizePalette both enforce this, which also keeps the count within the WORD
// that GetObject returns.
constexpr size_t kMaxPaletteEntries = 1024;

// Packs an entry as 0x00RRGGBB, the layout of the hardware table, so the two compare directly: red
// 255, green 128, blue 0 gives 0xFF8000. The flags are dropped.
uint32_t EntryRgb(const PALETTEENTRY& e) {
    return (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
}

// Clearing the flag makes the palette's next realisation map it afresh. The lookup by handle lets
// an owner that no longer names a palette pass without effect.
void ForgetOwner(uintptr_t owner) {
    if (GdiObject* palette = FindObject(reinterpret_cast<HGDIOBJ>(owner), GdiObject::Kind::Palette))
        palette->palette.realised = false;
}

// Takes the lowest free slot, or gives -1 when all 256 are in use.
int TakeFreeSlot(ScreenState& screen) {
    for (int slot = 0; slot < 256; ++slot)
        if (screen.use[slot] == SlotUse::Free) return slot;
    return -1;
}

// Reserved slots are left out because AnimatePalette may change their colour at any time, which
// would recolour every entry sharing them.
int MatchingSlot(const ScreenState& screen, uint32_t rgb) {
    for (int slot = 0; slot < 256; ++slot)
        if ((screen.use[slot] == SlotUse::Static || screen.use[slot] == SlotUse::Shared) &&
            screen.hardware[slot] == rgb)
            return slot;
    return -1;
}

// Maps every entry of a palette into the hardware palette; returns how many slots it took.
UINT Realise(uintptr_t handle, LogicalPalette& palette, bool foreground) {
    ScreenState& screen = TheScreen();
    if (foreground) {
        // The foreground palette comes first: every slot another palette holds is free again.
        for (int slot = 0; slot < 256; ++slot) {
            // Static slots and the palette's own are left alone. Each displaced owner is told
            // before its name is wiped from the slot, since afterwards nothing would say whom to
            // tell.
            if ((screen.use[slot] == SlotUse::Shared || screen.use[slot] == SlotUse::Reserved) &&
                screen.owner[slot] != handle) {
                ForgetOwner(screen.owner[slot]);
                screen.use[slot] = SlotUse::Free;
                screen.owner[slot] = 0;
            }
        }
    }
    // This test comes after the loop above, so a palette that is already mapped still pushes the
    // others out when it comes to the foreground. It takes no new slots and returns 0.
    if (palette.realised) return 0;
    // Slots may remain from an earlier mapping, for instance after UnrealizeObject. Freeing them
    // first lets the search below use them again.
    ReleasePaletteSlots(handle);
    UINT taken = 0;
    bool changed = false;
    palette.slot.assign(palette.entries.size(), -1);
    for (size_t i = 0; i < palette.entries.size(); ++i) {
        const PALETTEENTRY& e = palette.entries[i];
        uint32_t rgb = EntryRgb(e);
        int slot = -1;
        if (e.peFlags & PC_EXPLICIT) {
            // An explicit entry names a hardware slot instead of a colour. The mask leaves only
            // the red byte: red 5 and green 1 make 0x105, which becomes slot 5. Nothing is taken
            // or written.
            slot = (e.peRed | (e.peGreen << 8)) & 0xFF;
        } else {
            // Reserved and no-collapse entries skip the match and ask for a slot of their own even
            // when their colour is already present.
            if (!(e.peFlags & (PC_RESERVED | PC_NOCOLLAPSE))) slot = MatchingSlot(screen, rgb);
            if (slot < 0) {
                slot = TakeFreeSlot(screen);
                if (slot >= 0) {
                    // Marking the slot at once lets later entries match it: two ordinary entries
                    // of the same new colour take one slot, and the second adds nothing to the
                    // count.
                    screen.use[slot] =
                        (e.peFlags & PC_RESERVED) ? SlotUse::Reserved : SlotUse::Shared;
                    screen.owner[slot] = handle;
                    // The comparison has to come before the write below, or a change would never
                    // be seen.
                    changed |= screen.hardware[slot] != rgb;
                    screen.hardware[slot] = rgb;
                    ++taken;
                }
            }
            // With no slot left, the entry borrows the closest colour. It does not own that slot
            // and is not counted.
            if (slot < 0) slot = NearestSlot(rgb);
        }
        palette.slot[i] = slot;
    }
    palette.realised = true;
    if (changed) ScreenChanged();
    return taken;
}

}  // namespace

// Only the bookkeeping changes: the hardware colours stay until another palette writes over them,
// and the palette's own realised flag is left to the caller.
void ReleasePaletteSlots(uintptr_t owner) {
    ScreenState& screen = TheScreen();
    for (int slot = 0; slot < 256; ++slot) {
        if (screen.owner[slot] == owner &&
            (screen.use[slot] == SlotUse::Shared || screen.use[slot] == SlotUse::Reserved)) {
            screen.use[slot] = SlotUse::Free;
            screen.owner[slot] = 0;
        }
    }
}

}  // namespace winhost::gdi

using namespace winhost::gdi;

extern "C" {

HPALETTE WINAPI CreatePalette(const LOGPALETTE* logPalette) {
    if (!logPalette || logPalette->palVersion != 0x300 ||
        logPalette->palNumEntries > kMaxPaletteEntries)
        return nullptr;
    auto palette = std::make_unique<GdiObject>();
    palette->kind = GdiObject::Kind::Palette;
    palette->palette.entries.assign(logPalette->palPalEntry,
                                    logPalette->palPalEntry + logPalette->palNumEntries);
    // No entry has a slot until the palette is realised.
    palette->palette.slot.assign(logPalette->palNumEntries, -1);
    return static_cast<HPALETTE>(AddObject(std::move(palette)));
}

HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground) {
    DeviceContext* context = FindDc(dc);
    if (!context || !FindObject(palette, GdiObject::Kind::Palette)) return nullptr;
    // Read before the context is changed, because this is the handle returned to the caller.
    // Selecting writes nothing to the hardware; that waits for RealizePalette.
    HGDIOBJ previous = SelectedPaletteHandle(*context);
    context->palette = palette;
    context->paletteBackground = forceBackground != 0;
    return static_cast<HPALETTE>(previous);
}

UINT WINAPI RealizePalette(HDC dc) {
    DeviceContext* context = FindDc(dc);
    if (!context) return 0;
    HGDIOBJ handle = SelectedPaletteHandle(*context);
    GdiObject* palette = FindObject(handle);
    // True-colour screens have no slots to hand out, and stock palettes already have theirs, so
    // both report 0 entries changed.
    if (!TheScreen().surface.indexed || palette->stock) return 0;
    // A palette selected as background takes free or matching slots only and does not push others
    // out.
    return Realise(reinterpret_cast<uintptr_t>(handle), palette->palette,
                   !context->paletteBackground);
}

BOOL WINAPI UnrealizeObject(HGDIOBJ object) {
    GdiObject* found = FindObject(object);
    if (!found) return FALSE;
    // Only the flag is cleared. The slots stay taken until the next Realise gives them back and
    // maps every entry again.
    if (found->kind == GdiObject::Kind::Palette && !found->stock) found->palette.realised = false;
    return TRUE;
}

BOOL WINAPI AnimatePalette(HPALETTE handle, UINT start, UINT count, const PALETTEENTRY* entries) {
    GdiObject* palette = FindObject(handle, GdiObject::Kind::Palette);
    if (!palette || !entries || palette->stock) return FALSE;
    LogicalPalette& logical = palette->palette;
    ScreenState& screen = TheScreen();
    uintptr_t owner = reinterpret_cast<uintptr_t>(handle);
    bool changed = false;
    // Widening to size_t keeps a huge start from wrapping round to 0, and a count running past the
    // end is cut there.
    for (UINT i = 0; i < count && size_t(start) + i < logical.entries.size(); ++i) {
        PALETTEENTRY& entry = logical.entries[start + i];
        if (!(entry.peFlags & PC_RESERVED)) continue;  // only reserved entries animate
        // Flags are not copied, so the entry stays reserved and can be animated again.
        entry.peRed = entries[i].peRed;
        entry.peGreen = entries[i].peGreen;
        entry.peBlue = entries[i].peBlue;
        // An unrealised palette still keeps the new colour, which reaches the hardware when it is
        // next realised.
        if (!logical.realised || start + i >= logical.slot.size()) continue;
        int slot = logical.slot[start + i];
        // The recorded slot may be borrowed or may since have gone to another palette, so it is
        // written only while reserved in this palette's name.
        if (slot < 0 || screen.use[slot] != SlotUse::Reserved || screen.owner[slot] != owner)
            continue;
        uint32_t rgb = EntryRgb(entry);
        if (screen.hardware[slot] != rgb) {
            screen.hardware[slot] = rgb;
            changed = true;
        }
    }
    if (changed) ScreenChanged();
    return TRUE;
}

UINT WINAPI GetNearestPaletteIndex(HPALETTE handle, COLORREF colour) {
    GdiObject* palette = FindObject(handle, GdiObject::Kind::Palette);
    if (!palette || palette->palette.entries.empty()) return CLR_INVALID;
    int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    UINT best = 0;
    long bestDistance = -1;
    const auto& entries = palette->palette.entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        long dr = entries[i].peRed - r, dg = entries[i].peGreen - g, db = entries[i].peBlue - b;
        long distance = dr * dr + dg * dg + db * db;
        // Strictly smaller wins, so the first of equals is kept: for red 100, entries with red 90
        // and 110 both score 100 and the earlier index is returned. The starting -1 means nothing
        // has been compared yet.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = UINT(i);
        }
    }
    return best;
}

COLORREF WINAPI GetNearestColor(HDC dc, COLORREF colour) {
    DeviceContext* context = FindDc(dc);
    if (!context) return CLR_INVALID;
    Target target;
    uint32_t pixel = DevicePixel(*context, colour);
    bool indexed =
        TargetOf(*context, &target) ? target.surface->indexed : TheScreen().surface.indexed;
    // On an indexed surface the pixel is a slot number and must be turned into a colour through
    // the hardware table; otherwise it is already RGB. Without a target, the screen's format
    // decides.
    return ColorrefOf(indexed ? TheScreen().hardware[pixel & 0xFF] : pixel);
}

UINT WINAPI GetPaletteEntries(HPALETTE handle, UINT start, UINT count, LPPALETTEENTRY entries) {
    GdiObject* palette = FindObject(handle, GdiObject::Kind::Palette);
    if (!palette) return 0;
    const auto& logical = palette->palette.entries;
    // A null buffer asks for the number of entries.
    if (!entries) return UINT(logical.size());
    UINT copied = 0;
    for (; copied < count && size_t(start) + copied < logical.size(); ++copied)
        entries[copied] = logical[start + copied];
    return copied;
}

UINT WINAPI SetPaletteEntries(HPALETTE handle, UINT start, UINT count,
                              const PALETTEENTRY* entries) {
    GdiObject* palette = FindObject(handle, GdiObject::Kind::Palette);
    if (!palette || palette->stock || !entries) return 0;
    auto& logical = palette->palette.entries;
    UINT set = 0;
    // Flags are replaced along with the colours. The hardware is not touched, and a palette still
    // marked realised keeps its old mapping until UnrealizeObject or a displacement clears the
    // flag.
    for (; set < count && size_t(start) + set < logical.size(); ++set)
        logical[start + set] = entries[set];
    return set;
}

BOOL WINAPI ResizePalette(HPALETTE handle, UINT count) {
    GdiObject* palette = FindObject(handle, GdiObject::Kind::Palette);
    if (!palette || palette->stock || count > kMaxPaletteEntries) return FALSE;
    // Both vectors must keep the same length. New entries are black and have no slot yet.
    palette->palette.entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
    palette->palette.slot.resize(count, -1);
    return TRUE;
}

UINT WINAPI GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY entries) {
    if (!FindDc(dc) || !TheScreen().surface.indexed) return 0;
    if (!entries) return 256;
    const ScreenState& screen = TheScreen();
    UINT copied = 0;
    for (; copied < count && start + copied < 256; ++copied) {
        uint32_t rgb = screen.hardware[start + copied];
        entries[copied] = PALETTEENTRY{BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb), 0};
    }
    return copied;
}

UINT WINAPI SetSystemPaletteUse(HDC dc, UINT use) {
    ScreenState& screen = TheScreen();
    if (!FindDc(dc) || !screen.surface.indexed || (use != SYSPAL_STATIC && use != SYSPAL_NOSTATIC))
        return SYSPAL_ERROR;
    UINT previous = screen.systemPaletteUse;
    screen.systemPaletteUse = use;
    bool changed = false;
    // Black (0) and white (255) stay whatever the use; the other 18 static slots follow it.
    for (int slot = 1; slot < 255; ++slot) {
        if (!IsStaticSlot(slot)) continue;
        if (use == SYSPAL_NOSTATIC) {
            // The old colour stays on screen until a palette takes the slot.
            if (screen.use[slot] == SlotUse::Static) screen.use[slot] = SlotUse::Free;
        } else if (screen.use[slot] != SlotUse::Static) {
            // The palette holding the slot loses it and must be mapped again, so it is told while
            // the owner is still recorded.
            if (screen.owner[slot]) ForgetOwner(screen.owner[slot]);
            screen.use[slot] = SlotUse::Static;
            screen.owner[slot] = 0;
            changed |= screen.hardware[slot] != StaticColour(slot);
            screen.hardware[slot] = StaticColour(slot);
        }
    }
    if (changed) ScreenChanged();
    return previous;
}

UINT WINAPI GetSystemPaletteUse(HDC dc) {
    if (!FindDc(dc) || !TheScreen().surface.indexed) return SYSPAL_ERROR;
    return TheScreen().systemPaletteUse;
}

}  // extern "C"
