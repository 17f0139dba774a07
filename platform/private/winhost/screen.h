// The machine's screen: a framebuffer of 8-bit indices into a 256-entry hardware palette
// (a palette device) or of 32-bit colours. Owned by the gdi area.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#pragma GCC visibility push(default)  // winhost/visibility.h

namespace winhost {

struct ScreenView {
    int width = 0;
    int height = 0;
    bool palette = false;               // pixels are indices into `hardwarePalette`
    const uint8_t* indices = nullptr;   // palette device: width * height bytes, top row first
    const uint32_t* colours = nullptr;  // true colour: 0x00RRGGBB, width * height, top row first
    const uint32_t* hardwarePalette = nullptr;  // 256 entries 0x00RRGGBB
};

ScreenView Screen();

// The screen as 0x00RRGGBB pixels, top row first (palette devices through the hardware palette).
std::vector<uint32_t> ScreenRgb();

// Converts `pixelCount` palette indices to 0x00RRGGBB through a 256-entry palette (what a
// window shows for a palette device; benchmarked).
void IndicesToRgb(const uint8_t* indices, const uint32_t* palette, uint32_t* out,
                  size_t pixelCount);

// Writes the whole screen to a PNG file; false when it cannot be written.
bool WriteScreenPng(const std::filesystem::path& file);

// Counts every change of the framebuffer or of the hardware palette, so that a window
// showing the screen knows when to show it again.
uint64_t ScreenGeneration();

}  // namespace winhost

#pragma GCC visibility pop
