// Which desktop shows the machine: WINHOST_DESKTOP=window|headless, else a window when a
// display is there and one can be opened, else headless.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <winhost/clock.h>
#include <winhost/desktop.h>
#include <winhost/machine.h>

#include "desktop/script_player.h"

namespace winhost {

void ForgetHeadlessRun();

// Until the drawing area links its window desktop, there is none.
__attribute__((weak)) std::unique_ptr<Desktop> MakeWindowDesktop() {
    return nullptr;
}
__attribute__((weak)) const std::string& WindowDesktopFailure() {
    static const std::string none = "this build has no window desktop";
    return none;
}

namespace {

std::unique_ptr<Desktop>& Slot() {
    static std::unique_ptr<Desktop> desktop;
    return desktop;
}

ResetHook resetDesktop([] { ForgetHeadlessRun(); });

void OnClock(uint64_t) {
    if (auto& desktop = Slot()) desktop->Poll();
}

std::string DisplayName() {
    if (const char* x = std::getenv("DISPLAY"); x && *x) return x;
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) return wayland;
    return "";
}

// A window that cannot be shown must not become an invisible run that never ends: the
// start stops with the display and the reason.
[[noreturn]] void RefuseDisplay(const std::string& display) {
    std::fprintf(stderr, "winhost: cannot open a window on display %s: %s\n",
                 display.empty() ? "(none set)" : display.c_str(), WindowDesktopFailure().c_str());
    std::fflush(nullptr);
    std::_Exit(kNoWindowExitStatus);
}

std::unique_ptr<Desktop> Choose() {
    const char* wanted = std::getenv("WINHOST_DESKTOP");
    if (wanted && std::strcmp(wanted, "headless") == 0) return MakeHeadlessDesktop();
    std::string display = DisplayName();
    if (wanted && std::strcmp(wanted, "window") == 0) {
        if (auto window = MakeWindowDesktop()) return window;
        RefuseDisplay(display);
    }
    if (wanted && *wanted)
        std::fprintf(stderr, "winhost: WINHOST_DESKTOP=%s is neither window nor headless\n",
                     wanted);
    if (!display.empty()) {
        if (auto window = MakeWindowDesktop()) return window;
        RefuseDisplay(display);
    }
    std::fprintf(stderr, "winhost: no display is set; running on the headless desktop\n");
    return MakeHeadlessDesktop();
}

}  // namespace

void ConnectDesktopToClock() {
    ClockSetListener(&OnClock);
}

Desktop& CurrentDesktop() {
    auto& desktop = Slot();
    if (!desktop) {
        desktop = Choose();
        ConnectDesktopToClock();
    }
    return *desktop;
}

void SetDesktop(std::unique_ptr<Desktop> desktop) {
    Slot() = std::move(desktop);
    ConnectDesktopToClock();
}

}  // namespace winhost
