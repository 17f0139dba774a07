// Which desktop shows the machine: WINHOST_DESKTOP=window|headless, else a window when a
// display is there and one can be opened, else headless.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <winhost/clock.h>
#include <winhost/desktop.h>
#include <winhost/machine.h>

#include "shell/script_player.h"

namespace winhost {

void ForgetHeadlessRun();

// Until the drawing area links its window desktop, there is none.
__attribute__((weak)) std::unique_ptr<Desktop> MakeWindowDesktop() {
    return nullptr;
}

namespace {

std::unique_ptr<Desktop>& Slot() {
    static std::unique_ptr<Desktop> desktop;
    return desktop;
}

// A reset keeps the desktop object in its slot and only has the headless run forgotten.
ResetHook resetDesktop([] { ForgetHeadlessRun(); });

void OnClock(uint64_t) {
    // Looks in the slot directly, because CurrentDesktop would create a desktop when there is
    // none.
    if (auto& desktop = Slot()) desktop->Poll();
}

std::unique_ptr<Desktop> Choose() {
    const char* wanted = std::getenv("WINHOST_DESKTOP");
    if (wanted && std::strcmp(wanted, "headless") == 0) return MakeHeadlessDesktop();
    bool display = (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                   (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"));
    if (wanted && std::strcmp(wanted, "window") == 0) {
        // An explicit request is tried even when neither display variable is set.
        if (auto window = MakeWindowDesktop()) return window;
        std::fprintf(stderr, "winhost: no window can be opened; running on the headless desktop\n");
        return MakeHeadlessDesktop();
    }
    // An unknown value is reported and then treated as if the variable were unset.
    if (wanted && *wanted)
        std::fprintf(stderr, "winhost: WINHOST_DESKTOP=%s is neither window nor headless\n",
                     wanted);
    if (display)
        if (auto window = MakeWindowDesktop()) return window;
    return MakeHeadlessDesktop();
}

}  // namespace

void ConnectDesktopToClock() {
    ClockSetListener(&OnClock);
}

Desktop& CurrentDesktop() {
    auto& desktop = Slot();
    // The choice is made at first use and kept, so later changes to the environment have no effect
    // while a desktop is in the slot.
    if (!desktop) {
        desktop = Choose();
        ConnectDesktopToClock();
    }
    return *desktop;
}

// Takes ownership and destroys the previous desktop, so references from CurrentDesktop do not
// outlive this call. Passing null makes the next CurrentDesktop choose again.
void SetDesktop(std::unique_ptr<Desktop> desktop) {
    Slot() = std::move(desktop);
    ConnectDesktopToClock();
}

}  // namespace winhost
