// Small machines for the drawing tests: a screen of a given size and depth, and pictures
// built byte by byte.
#pragma once

#include <win/windows.h>
#include <winhost/screen.h>
#include <winhost/testing.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gdi_test {

// Gives drawing tests their raw material: the settings text for a machine, packed bitmap and
// palette blocks in the layout GDI expects, and ways to read the screen back. The blocks live in
// byte vectors because the Windows structures declare a single trailing entry while the real
// tables vary in length; the typed accessors are views into those vectors and last only as long as
// the storage is neither resized nor destroyed. The screen readers ask for a fresh view on each
// call, so a test can draw, read, change the palette and read again.
inline std::string ScreenIni(int width, int height, int bits, bool wave = true) {
    return "[machine]\nwindows = C:\\WINDOWS\nwave = " + std::string(wave ? "yes" : "no") +
           "\n\n[screen]\nwidth = " + std::to_string(width) +
           "\nheight = " + std::to_string(height) + "\nbits = " + std::to_string(bits) +
           "\n\n[drive C]\npath = drive_c\nkind = fixed\n";
}

// A BITMAPINFO with its colour table (RGBQUADs, or 16-bit indices for DIB_PAL_COLORS).
struct Dib {
    // The header with its table directly behind it, in one block, as the GDI calls take it.
    std::vector<uint8_t> info;
    std::vector<uint8_t> bits;
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
    BITMAPINFOHEADER& Header() { return *reinterpret_cast<BITMAPINFOHEADER*>(info.data()); }
};

// The pixel bytes are taken as they are, so the caller supplies rows padded to four bytes and, for
// a positive height, the bottom row first.
inline Dib MakeDib(int width, int height, int bitCount, const std::vector<uint32_t>& rgbColours,
                   std::vector<uint8_t> bits, DWORD compression = BI_RGB) {
    Dib dib;
    dib.info.resize(sizeof(BITMAPINFOHEADER) + 4 * rgbColours.size());
    BITMAPINFOHEADER& h = dib.Header();
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = WORD(bitCount);
    h.biCompression = compression;
    h.biSizeImage = DWORD(bits.size());
    h.biClrUsed = DWORD(rgbColours.size());
    for (size_t i = 0; i < rgbColours.size(); ++i) {
        // RGBQUAD stores blue first: 0xC8A028 becomes the bytes 28 A0 C8 00.
        uint8_t* q = dib.info.data() + sizeof(BITMAPINFOHEADER) + 4 * i;
        q[0] = uint8_t(rgbColours[i]);        // blue
        q[1] = uint8_t(rgbColours[i] >> 8);   // green
        q[2] = uint8_t(rgbColours[i] >> 16);  // red
        q[3] = 0;
    }
    dib.bits = std::move(bits);
    return dib;
}

// The same header with 16-bit palette indices in place of the colours (DIB_PAL_COLORS).
inline Dib WithIndices(const Dib& dib, const std::vector<uint16_t>& indices) {
    Dib out;
    // Only the header is copied; the old four-byte colours must go, since the two-byte indices
    // start at the same offset.
    out.info.assign(dib.info.begin(), dib.info.begin() + sizeof(BITMAPINFOHEADER));
    out.info.resize(sizeof(BITMAPINFOHEADER) + 2 * indices.size());
    std::memcpy(out.info.data() + sizeof(BITMAPINFOHEADER), indices.data(), 2 * indices.size());
    // The table may have a new length, so the count in the header has to follow it.
    out.Header().biClrUsed = DWORD(indices.size());
    out.bits = dib.bits;
    return out;
}

// The screen's pixels as 0x00RRGGBB, and a pixel of it.
inline uint32_t ScreenPixel(int x, int y) {
    winhost::ScreenView view = winhost::Screen();
    // On a palette device the stored index is looked up at the time of the call, so the result can
    // change after a palette animation although the index did not.
    uint32_t pixel = view.palette ? view.hardwarePalette[view.indices[size_t(y) * view.width + x]]
                                  : view.colours[size_t(y) * view.width + x];
    return pixel;
}

// For palette screens only; the value is the stored slot number, before any colour lookup.
inline uint8_t ScreenIndex(int x, int y) {
    winhost::ScreenView view = winhost::Screen();
    return view.indices[size_t(y) * view.width + x];
}

inline std::vector<uint8_t> ScreenIndices() {
    winhost::ScreenView view = winhost::Screen();
    // Copies the indices out, so that a later state of the screen can be compared with this one.
    return std::vector<uint8_t>(view.indices, view.indices + size_t(view.width) * view.height);
}

// A LOGPALETTE of n entries with one flag.
struct Palette {
    std::vector<uint8_t> block;
    LOGPALETTE* Log() { return reinterpret_cast<LOGPALETTE*>(block.data()); }
};

inline Palette MakePalette(const std::vector<uint32_t>& rgbColours, BYTE flags) {
    Palette p;
    // Room for the header and at least n entries; the entry declared inside LOGPALETTE comes on
    // top, so the block is also valid for an empty list.
    p.block.resize(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (rgbColours.size() + 1));
    p.Log()->palVersion = 0x300;
    p.Log()->palNumEntries = WORD(rgbColours.size());
    for (size_t i = 0; i < rgbColours.size(); ++i)
        p.Log()->palPalEntry[i] = PALETTEENTRY{BYTE(rgbColours[i] >> 16), BYTE(rgbColours[i] >> 8),
                                               BYTE(rgbColours[i]), flags};
    return p;
}

}  // namespace gdi_test
