// What the three loader fuzz targets share: a small palette screen with the saver's window,
// settings and scheduler, made once; the input written as a picture file on drive C with the
// type's first bytes in place; a slide made from it; and, when it loads, the slide shown and
// taken off again by the saver's own display code, so that no header value can make the
// loader, the palette and fade code or the drawing reach outside a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <vector>

#include <win/windows.h>
#include <winhost/testing.h>

#include "slideshow/settings.h"
#include "slideshow/slide.h"
#include "slideshow/slide_scheduler.h"

// The system's font library keeps a cache for the life of the process, which the leak
// checker would otherwise report at exit of every replay.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace slide_fuzzing {

inline constexpr char kSmallScreen[] =
    "[machine]\nwindows = C:\\WINDOWS\nmemory = 64M\n\n"
    "[screen]\nwidth = 64\nheight = 48\nbits = 8\npalette = yes\n\n"
    "[drive C]\npath = drive_c\nkind = fixed\n";

struct Stage {
    winhost::testing::TestMachine machine{kSmallScreen};
    HWND window = nullptr;
    Stage() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "FuzzStage";
        RegisterClassA(&windowClass);
        window = CreateWindowA("FuzzStage", "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr,
                               nullptr, nullptr, nullptr);
        theSettings = new Settings;
        theScheduler = new SlideScheduler(window);
    }
};

inline void LoadAndDraw(const uint8_t* data, size_t size, const uint8_t* signature,
                        size_t signatureSize) {
    static Stage* stage = new Stage;
    std::vector<uint8_t> file(data, data + size);
    for (size_t i = 0; i < signatureSize && i < file.size(); ++i) file[i] = signature[i];
    {
        std::ofstream out(stage->machine.driveC() / "fuzz.pic", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    Slide slide("C:\\FUZZ.PIC");
    if (slide.state != SlideReady) return;
    slide.state = SlideShowing;
    slide.Show(stage->window);
    slide.state = SlideRemoved;
    slide.Remove(stage->window);
}

}  // namespace slide_fuzzing
