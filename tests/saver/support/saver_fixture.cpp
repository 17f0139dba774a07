/*
 * Runs the slideshow by hand on a test machine with a virtual clock and a plain full-screen
 * window. The constructor prepares the machine, the saver's globals and the window; Start then
 * puts settings, finder and scheduler into global pointers. Ticks and slot queries go through the
 * scheduler, so Start must come before them.
 */
#include "saver_fixture.h"

#include <fstream>

#include <winhost/module_registry.h>

namespace saver_test {

namespace {

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

std::string MachineIni(int width, int height, bool palette) {
    return "[machine]\nwindows = C:\\WINDOWS\n\n[screen]\nwidth = " + std::to_string(width) +
           "\nheight = " + std::to_string(height) +
           (palette ? "\nbits = 8\npalette = yes\n" : "\nbits = 32\n") +
           "\n[drive C]\npath = drive_c\nkind = fixed\n";
}

SlideshowFixture::SlideshowFixture(const std::string& machineIni)
    : machine(std::make_unique<winhost::testing::TestMachine>(machineIni)) {
    winhost::ClockSetVirtual(true);
    lstrcpy(saverSection, kSaverSection);
    saverInstance = winhost::ProgramInstance();
    inputPending = 0;
    WNDCLASS windowClass = {};
    windowClass.lpfnWndProc = PlainWindowProc;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = "SlideshowTestWindow";
    RegisterClass(&windowClass);
    window = CreateWindowEx(WS_EX_TOPMOST, "SlideshowTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0,
                            GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                            nullptr, nullptr, nullptr);
    SetFocus(window);
}

SlideshowFixture::~SlideshowFixture() {
    // The scheduler goes first, in reverse order of creation. The pointers are nulled because they
    // outlive the fixture, and Start would otherwise take deleted settings for existing ones. The
    // machine is a member, so it lasts until this body is done.
    delete theScheduler;
    theScheduler = nullptr;
    delete theFinder;
    theFinder = nullptr;
    delete theSettings;
    theSettings = nullptr;
    if (window != nullptr) DestroyWindow(window);
    inputPending = 0;
}

std::string SlideshowFixture::AddPicture(const std::string& name, const BmpPicture& picture) {
    machine->WriteFile("drive_c/PICS/" + name, BmpFile(picture));
    return "C:\\PICS\\" + name;
}

void SlideshowFixture::Start(std::vector<std::string> files, bool repeat) {
    // Settings a test made beforehand are kept, and the destructor deletes them as well.
    if (theSettings == nullptr) theSettings = new Settings;
    finder = new GivenPictures(std::move(files), repeat);
    theFinder = finder;
    theScheduler = new SlideScheduler(window);
}

void SlideshowFixture::TickAfter(uint32_t ms) {
    Advance(ms);
    theScheduler->Tick(window);
    // Input a test flagged for this tick must not carry over into the next one.
    inputPending = 0;
}

int16_t SlideshowFixture::Occupied() const {
    int16_t count = 0;
    for (Slide* slide : theScheduler->slots) count += slide != nullptr;
    return count;
}

Slide* SlideshowFixture::ShowingSlide() const {
    // With several slides showing, the one in the lowest slot is returned.
    for (Slide* slide : theScheduler->slots)
        if (slide != nullptr && slide->state == SlideShowing) return slide;
    return nullptr;
}

}  // namespace saver_test
