// What the three loader fuzz targets share: a small machine made once, the input written as a
// picture file on its drive C with the type's first bytes in place, a slide made from it, and
// the decoded picture drawn on the small screen as the display draws it, so that no header
// value can make either the loader or the drawing reach outside a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <vector>

#include <win/windows.h>
#include <winhost/testing.h>

#include "slideshow/slide.h"

namespace slide_fuzzing {

inline constexpr char kSmallScreen[] =
    "[machine]\nwindows = C:\\WINDOWS\nmemory = 64M\n\n"
    "[screen]\nwidth = 64\nheight = 48\nbits = 8\npalette = yes\n\n"
    "[drive C]\npath = drive_c\nkind = fixed\n";

inline void LoadAndDraw(const uint8_t* data, size_t size, const uint8_t* signature,
                        size_t signatureSize) {
    static winhost::testing::TestMachine* machine =
        new winhost::testing::TestMachine(kSmallScreen);
    std::vector<uint8_t> file(data, data + size);
    for (size_t i = 0; i < signatureSize && i < file.size(); ++i) file[i] = signature[i];
    {
        std::ofstream out(machine->driveC() / "fuzz.pic", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    Slide slide("C:\\FUZZ.PIC");
    if (slide.state != SlideReady) return;
    const BITMAPINFOHEADER& h = slide.info->bmiHeader;
    HDC dc = GetDC(nullptr);
    BYTE* bits = slide.LockBits();
    // Centred at its own size, as the display places an unscaled picture.
    int left = (64 - static_cast<int16_t>(h.biWidth)) / 2;
    int top = (48 - static_cast<int16_t>(h.biHeight)) / 2;
    StretchDIBits(dc, left, top, h.biWidth, h.biHeight, 0, 0, h.biWidth, h.biHeight, bits,
                  slide.info, DIB_RGB_COLORS, SRCCOPY);
    slide.UnlockBits();
    ReleaseDC(nullptr, dc);
}

}  // namespace slide_fuzzing
