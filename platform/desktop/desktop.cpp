// Which desktop shows the machine (WINHOST_DESKTOP=window|headless, else a window on the
// display that is set), and what a desktop a person sees does where desktops differ.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <winhost/clock.h>
#include <winhost/desktop.h>

#include "desktop/current_desktop.h"
#include "desktop/sdl_audio.h"

namespace winhost {
namespace {

std::unique_ptr<Desktop>& Slot() {
    static std::unique_ptr<Desktop> desktop;
    return desktop;
}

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
    // Over ssh or from a service there is no display: a run nobody sees is asked for by
    // name, never fallen into.
    std::fprintf(stderr,
                 "winhost: cannot open display: DISPLAY is not set "
                 "(WINHOST_DESKTOP=headless runs without one)\n");
    std::fflush(nullptr);
    std::_Exit(kNoDisplayExitStatus);
}

}  // namespace

// A desktop a person sees: the person gives the input and answers what the program asks,
// and sound is played aloud.
bool Desktop::PlayScript(Script&) {
    return false;
}

void Desktop::AnswerDialog(HWND, const std::string&) {}

int Desktop::AnswerMessageBox(const std::string&, const std::vector<MessageBoxButton>&) {
    return 0;
}

FileDialogAnswer Desktop::AnswerFileDialog(bool, const std::string&) {
    return {};
}

std::optional<bool> Desktop::AnswerHelp(bool) {
    return std::nullopt;
}

bool Desktop::PlaySound(const SoundSamples& sound, bool loop) {
    return StartSdlAudio(sound, loop);
}

void Desktop::StopSound() {
    StopSdlAudio();
}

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
