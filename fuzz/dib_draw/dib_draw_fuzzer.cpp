// The input is a drawing request: 12 bytes of parameters, then the header and colour table
// (as long as byte 1 says), then the pixel block. The picture is drawn on a small screen
// with every read bounded by what the input holds.
#include <win/windows.h>
#include <winhost/testing.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "gdi/dib_draw.h"

namespace {

// Deleted by an exit handler registered after the machine's own statics exist, so that it
// goes before them.
winhost::testing::TestMachine* machine = nullptr;
bool machineHasPalette = false;

const char* kPaletteScreen =
    "[screen]\nwidth = 32\nheight = 24\nbits = 8\n\n[drive C]\npath = drive_c\nkind = fixed\n";
const char* kTrueColourScreen =
    "[screen]\nwidth = 32\nheight = 24\nbits = 32\n\n[drive C]\npath = drive_c\nkind = fixed\n";

void UseMachine(bool palette) {
    if (machine && machineHasPalette == palette) return;
    bool first = machine == nullptr;
    delete machine;
    machine = new winhost::testing::TestMachine(palette ? kPaletteScreen : kTrueColourScreen);
    machineHasPalette = palette;
    if (first)
        std::atexit([] {
            delete machine;
            machine = nullptr;
        });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) return 0;
    const uint8_t flags = data[0];
    size_t infoSize = data[1] * 4u;
    auto s8 = [&](int i) { return int(int8_t(data[i])); };
    UseMachine(flags & 1);
    HDC dc = GetDC(nullptr);
    // A realised palette for DIB_PAL_COLORS, with a reserved entry and one beyond the table.
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = 0x300;
    log->palNumEntries = 3;
    log->palPalEntry[0] = PALETTEENTRY{200, 10, 10, 0};
    log->palPalEntry[1] = PALETTEENTRY{10, 200, 10, PC_RESERVED};
    log->palPalEntry[2] = PALETTEENTRY{10, 10, 200, PC_NOCOLLAPSE};
    HPALETTE palette = CreatePalette(log);
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);

    winhost::gdi::DibRequest request;
    request.xDest = s8(2);
    request.yDest = s8(3);
    request.destWidth = s8(4) * 2;
    request.destHeight = s8(5) * 2;
    request.xSrc = s8(6);
    request.ySrc = s8(7);
    request.srcWidth = s8(8) * 4;
    request.srcHeight = s8(9) * 4;
    request.colourUse = (flags & 2) ? DIB_PAL_COLORS : DIB_RGB_COLORS;
    request.rop = (flags & 4) ? SRCINVERT : SRCCOPY;
    if (flags & 8) {
        request.band = true;
        request.startScan = data[10];
        request.scanLines = data[11];
        request.srcWidth = request.destWidth;
        request.srcHeight = request.destHeight;
    }
    const uint8_t* rest = data + 12;
    size_t restSize = size - 12;
    if (infoSize > restSize) infoSize = restSize;
    // Copies, so that a read past either block is a read past its own allocation.
    std::vector<uint8_t> info(rest, rest + infoSize);
    std::vector<uint8_t> bits(rest + infoSize, rest + restSize);
    winhost::gdi::DrawDibBounded(dc, request, info.data(), info.size(), bits.data(), bits.size());
    ReleaseDC(nullptr, dc);
    DeleteObject(palette);
    return 0;
}
