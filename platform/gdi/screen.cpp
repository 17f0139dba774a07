// The framebuffer and the hardware palette of the machine's screen.
#include <winhost/machine.h>
#include <winhost/screen.h>

#include <algorithm>
#include <memory>

#include "gdi/screen_state.h"

namespace winhost::gdi {
namespace {

// The static colours in hardware order: the first ten, then the last ten.
constexpr uint32_t kFirstStatic[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                       0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
// Indexed by slot - 246, so the order is fixed by the hardware: entry 0 is slot 246 and entry 9,
// white, is slot 255.
constexpr uint32_t kLastStatic[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                      0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The holder lives on the heap and is made on the first call, so it can be used from static
// initialisers and from code that runs while the program exits.
std::unique_ptr<ScreenState>& Current() {
    static auto* current = new std::unique_ptr<ScreenState>;  // never destroyed
    return *current;
}

// Only drops the state; the next TheScreen() builds a new one from the configuration of that
// moment, with its generation back at 0. References and ScreenView pointers taken before the reset
// dangle after it.
ResetHook forgetScreen([] { Current().reset(); });

std::unique_ptr<ScreenState> MakeScreen() {
    auto screen = std::make_unique<ScreenState>();
    const ScreenConfig& config = Config().screen;
    // At least one pixel each way, so the framebuffer is never empty, and at most 8192, which
    // bounds its memory.
    int width = std::clamp(config.width, 1, 8192);
    int height = std::clamp(config.height, 1, 8192);
    // A palette device is 8 bits deep whatever depth is configured. Other depths round up to 16,
    // 24 or 32: 15 becomes 16 and 30 becomes 32.
    bool palette = config.paletteDevice || config.bitsPerPixel <= 8;
    screen->bitsPerPixel = palette ? 8
                                   : (config.bitsPerPixel <= 16   ? 16
                                      : config.bitsPerPixel <= 24 ? 24
                                                                  : 32);
    screen->surface.Resize(width, height, palette);
    screen->dpi = config.dpi;
    // The slots between the static ones start black and Free. The nearest-colour searches skip
    // Free slots, so until a palette is realised they can answer only with static colours.
    for (int slot = 0; slot < 256; ++slot) {
        bool isStatic = IsStaticSlot(slot);
        screen->hardware[slot] = isStatic ? StaticColour(slot) : 0;
        screen->use[slot] = isStatic ? SlotUse::Static : SlotUse::Free;
    }
    return screen;
}

}  // namespace

ScreenState& TheScreen() {
    auto& current = Current();
    if (!current) current = MakeScreen();
    return *current;
}

bool IsStaticSlot(int slot) {
    return slot < 10 || slot >= 246;
}

// Slot 246 gives kLastStatic[0], 0xFFFBF0; slots 10 to 245 give 0. The slot must not be negative,
// as it indexes the first table directly.
uint32_t StaticColour(int slot) {
    if (slot < 10) return kFirstStatic[slot];
    if (slot >= 246 && slot < 256) return kLastStatic[slot - 246];
    return 0;
}

// The squared distance between a hardware colour and the colour (r, g, b).
static long Distance(uint32_t c, int r, int g, int b) {
    // The channels become signed before subtracting, so that a difference may be negative. The
    // largest sum is 3 * 255 * 255 = 195075, which fits a 32-bit long.
    long dr = long((c >> 16) & 0xFF) - r, dg = long((c >> 8) & 0xFF) - g, db = long(c & 0xFF) - b;
    return dr * dr + dg * dg + db * db;
}

// Scans upwards and replaces the best only for a strictly smaller distance, which is what gives
// ties to the lowest slot. With static colours alone, 0xC0C0C8 finds slot 7 (0xC0C0C0) at distance
// 64. If no slot may be used, the answer is 0.
uint8_t NearestSlot(uint32_t rgb) {
    const ScreenState& screen = TheScreen();
    int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    int best = 0;
    long bestDistance = -1;
    for (int slot = 0; slot < 256; ++slot) {
        SlotUse use = screen.use[slot];
        if (use != SlotUse::Static && use != SlotUse::Shared) continue;
        long distance = Distance(screen.hardware[slot], r, g, b);
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = slot;
            if (distance == 0) break;
        }
    }
    return uint8_t(best);
}

// Must choose the same slots as NearestSlot: the usable ones are gathered in ascending order so
// that ties fall the same way. `slots` needs room for `count` bytes.
void NearestSlots(const uint32_t* rgb, uint8_t* slots, size_t count) {
    const ScreenState& screen = TheScreen();
    uint8_t usable[256];
    int usableCount = 0;
    for (int slot = 0; slot < 256; ++slot) {
        SlotUse use = screen.use[slot];
        if (use == SlotUse::Static || use == SlotUse::Shared) usable[usableCount++] = uint8_t(slot);
    }
    for (size_t i = 0; i < count; ++i) {
        int r = (rgb[i] >> 16) & 0xFF, g = (rgb[i] >> 8) & 0xFF, b = rgb[i] & 0xFF;
        int best = 0;
        long bestDistance = -1;
        for (int k = 0; k < usableCount; ++k) {
            long distance = Distance(screen.hardware[usable[k]], r, g, b);
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = usable[k];
                if (distance == 0) break;
            }
        }
        slots[i] = uint8_t(best);
    }
}

uint32_t TrueColourPixel(uint32_t rgb) {
    if (TheScreen().bitsPerPixel != 16) return rgb & 0xFFFFFF;
    // 5-6-5: keep the top bits and repeat them into the low ones, as a 16-bit card shows it.
    uint32_t r = (rgb >> 19) & 0x1F, g = (rgb >> 10) & 0x3F, b = (rgb >> 3) & 0x1F;
    // Repeating the top bits lets full intensity stay full: 31 becomes 248 | 7 = 255, so white
    // remains 0xFFFFFF. 0x123456 gives the fields 2, 13 and 10 and comes back as 0x103452.
    r = (r << 3) | (r >> 2);
    g = (g << 2) | (g >> 4);
    b = (b << 3) | (b >> 2);
    return (r << 16) | (g << 8) | b;
}

}  // namespace winhost::gdi

namespace winhost {

// The view borrows the screen's own buffers, so it shows later drawing too and must not outlive
// the state. Either `indices` or `colours` is set, the other is null; `palette` tells which.
ScreenView Screen() {
    gdi::ScreenState& screen = gdi::TheScreen();
    ScreenView view;
    view.width = screen.surface.width;
    view.height = screen.surface.height;
    view.palette = screen.surface.indexed;
    view.indices = view.palette ? screen.surface.indices.data() : nullptr;
    view.colours = view.palette ? nullptr : screen.surface.colours.data();
    view.hardwarePalette = screen.hardware.data();
    return view;
}

void IndicesToRgb(const uint8_t* indices, const uint32_t* palette, uint32_t* out,
                  size_t pixelCount) {
    for (size_t i = 0; i < pixelCount; ++i) out[i] = palette[indices[i]];
}

// Returns a copy, unlike Screen(), so the caller may keep it while drawing goes on.
std::vector<uint32_t> ScreenRgb() {
    gdi::ScreenState& screen = gdi::TheScreen();
    if (!screen.surface.indexed) return screen.surface.colours;
    std::vector<uint32_t> rgb(screen.surface.indices.size());
    IndicesToRgb(screen.surface.indices.data(), screen.hardware.data(), rgb.data(), rgb.size());
    return rgb;
}

// Callers compare it with the value they last saw, as the desktop's Present() does, to skip frames
// where nothing changed.
uint64_t ScreenGeneration() {
    return gdi::TheScreen().generation;
}

}  // namespace winhost
