// The screen of the machine as the gdi area keeps it: the framebuffer, the hardware
// palette and who owns each of its slots.
#pragma once

#include <array>
#include <cstdint>

#include "gdi/surface.h"

namespace winhost::gdi {

enum class SlotUse : uint8_t {
    Static,    // one of the 20 static colours (only black and white with SYSPAL_NOSTATIC)
    Free,      // may be taken by the next realised palette
    Shared,    // realised by a palette; other palettes may match its colour
    Reserved,  // realised for a PC_RESERVED entry: animated, matched by nobody else
};

struct ScreenState {
    Surface surface;
    int bitsPerPixel = 32;
    std::array<uint32_t, 256> hardware{};  // 0x00RRGGBB
    std::array<SlotUse, 256> use{};
    std::array<uintptr_t, 256> owner{};  // the palette that realised the slot, or 0
    unsigned systemPaletteUse = 1;       // SYSPAL_STATIC
    uint64_t generation = 0;
    int dpi = 0;  // the physical screen's dots per inch; 0 when unknown
};

// The screen, made from the machine's configuration on first use.
ScreenState& TheScreen();

// The framebuffer or the hardware palette changed.
inline void ScreenChanged() {
    ++TheScreen().generation;
}

// The 20 static colours: slots 0 to 9 and 246 to 255.
bool IsStaticSlot(int slot);
uint32_t StaticColour(int slot);

// The hardware slot nearest to an 0x00RRGGBB colour among the slots a drawing may use:
// static, and realised without PC_RESERVED. Ties go to the lowest slot.
uint8_t NearestSlot(uint32_t rgb);
// The same for many colours at once (a picture's colour table): the slots a drawing may use
// are gathered once.
void NearestSlots(const uint32_t* rgb, uint8_t* slots, size_t count);

// An 0x00RRGGBB colour as the screen stores it (16 bits per pixel loses the low bits).
uint32_t TrueColourPixel(uint32_t rgb);

// Windows' COLORREF (0x00BBGGRR) and our 0x00RRGGBB.
inline uint32_t RgbOf(uint32_t colorref) {
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}
inline uint32_t ColorrefOf(uint32_t rgb) {
    return RgbOf(rgb);
}

}  // namespace winhost::gdi
