// The slide-level fuzz run, for Photo CD packs, whose size and fit settings the slide applies
// and the display then reads: a small screen with the saver's window, settings and
// scheduler; the input written as a picture file on drive C with the type's first bytes in
// place; a slide made from it; and, when it loads, the slide shown and taken
// off again by the saver's own display code, so that no header value can make the loader,
// the palette and fade code or the drawing reach outside a block, overflow or hang.
//
// The input's first byte, which the type's signature then overwrites, chooses how the
// picture is shown:
//   bits 0-1  the screen: 8 bits with a palette, 16, 24 or 32 bits
//   bit 2     transitions (the wipes) on
//   bit 3     fit to screen on, as after a Photo CD picture
//   bits 4-5  the screen width the fit table is read for: 640, 800, 1024 or 1280
//   bit 6     which wipe comes next
//   bit 7     black and white (Photo CD packs)
// and, for Photo CD packs, the second byte's low two bits the size setting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <win/windows.h>
#include <winhost/clock.h>
#include <winhost/module_registry.h>
#include <winhost/testing.h>

#include "common/saver_globals.h"
#include "imaging/photo_cd_loader.h"
#include "settings/settings.h"
#include "slideshow/slide.h"
#include "slideshow/slide_scheduler.h"

// The system's font library keeps a cache for the life of the process, which the leak
// checker would otherwise report at exit of every replay.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace slide_fuzzing {

inline std::string ScreenIni(int kind) {
    static const char* const kBits[] = {"8\npalette = yes", "16", "24", "32"};
    return std::string("[machine]\nwindows = C:\\WINDOWS\nmemory = 64M\n\n") +
           "[screen]\nwidth = 64\nheight = 48\nbits = " + kBits[kind] + "\n\n" +
           "[drive C]\npath = drive_c\nkind = fixed\n";
}

// One machine at a time; a new screen kind replaces it.
struct Stage {
    std::unique_ptr<winhost::testing::TestMachine> machine;
    HWND window = nullptr;
    int kind = -1;

    void Use(int screenKind) {
        if (kind == screenKind) return;
        Close();
        machine = std::make_unique<winhost::testing::TestMachine>(ScreenIni(screenKind));
        kind = screenKind;
        // Wipes and fades wait on the clock: virtual time makes the waits end at once.
        winhost::ClockSetVirtual(true);
        saverInstance = winhost::ProgramInstance();
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "FuzzStage";
        RegisterClassA(&windowClass);
        window = CreateWindowA("FuzzStage", "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr,
                               nullptr, nullptr, nullptr);
        theSettings = new Settings;
        theScheduler = new SlideScheduler(window);
        PreparePhotoCdCallback(saverInstance);
    }
    void Close() {
        delete theScheduler;
        theScheduler = nullptr;
        delete theSettings;
        theSettings = nullptr;
        if (window != nullptr) DestroyWindow(window);
        window = nullptr;
        machine.reset();
    }
};

inline void LoadAndDraw(const uint8_t* data, size_t size, const uint8_t* signature,
                        size_t signatureSize, const char* name = "FUZZ.PIC") {
    static Stage* stage = new Stage;
    const uint8_t choice = size > 0 ? data[0] : 0;
    const uint8_t sizeChoice = size > 1 ? data[1] : 0;
    stage->Use(choice & 3);

    Settings* settings = theSettings;
    settings->Transitions = (choice & 4) != 0;
    settings->FitToScreen = (choice & 8) != 0;
    settings->nextWipe = (choice & 64) != 0 ? 2 : 1;
    settings->Blackandwhite = (choice & 128) != 0;
    settings->ViewMode = kViewModeBoth;
    static const int16_t kSizes[] = {kPcdSize512, kPcdSize256, kPcdSize128, kPcdSize512};
    settings->PcdSizeMode = kSizes[sizeChoice & 3];
    // The fit table has a row per screen width; the screen itself stays small so that each
    // run is quick, and the drawing is clipped to it.
    static const int16_t kFitWidths[] = {640, 800, 1024, 1280};
    theScheduler->screenWidth = (choice & 8) != 0 ? kFitWidths[(choice >> 4) & 3] : 64;
    settings->photoCdPicture = 0;
    inputPending = 0;

    std::vector<uint8_t> file(data, data + size);
    for (size_t i = 0; i < signatureSize && i < file.size(); ++i) file[i] = signature[i];
    {
        std::ofstream out(stage->machine->driveC() / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    Slide slide((std::string("C:\\") + name).c_str());
    if (slide.state != SlideReady) return;
    // A bitmap, GIF or PCX shown with the fit setting is shown as it would be after a
    // Photo CD picture.
    if ((choice & 8) != 0) settings->photoCdPicture = 1;
    slide.state = SlideShowing;
    slide.Show(stage->window);
    slide.state = SlideRemoved;
    slide.Remove(stage->window);
}

}  // namespace slide_fuzzing
