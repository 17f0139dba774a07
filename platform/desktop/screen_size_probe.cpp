// The real screen's size for the machine read off the computer: the window desktop asks the
// window system, once a display is there and no headless run is asked for. Registered when
// the library loads, before any machine is built.
#include <winhost/machine.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace winhost {
namespace {

bool DisplayThere() {
    const char* desktop = std::getenv("WINHOST_DESKTOP");
    if (desktop && std::strcmp(desktop, "headless") == 0) return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

bool DesktopScreenSize(int* width, int* height) {
    if (!DisplayThere() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_DisplayMode mode{};
    bool found = SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0;
    if (found) {
        *width = mode.w;
        *height = mode.h;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return found;
}

// The first display's vertical dots per inch, as the window system reports its physical size.
bool DesktopScreenDpi(int* dpi) {
    if (!DisplayThere() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    float vertical = 0;
    bool found = SDL_GetDisplayDPI(0, nullptr, nullptr, &vertical) == 0 && vertical >= 20.0f &&
                 vertical <= 2000.0f;
    if (found) *dpi = static_cast<int>(vertical + 0.5f);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return found;
}

[[maybe_unused]] const ScreenDpiProbe registeredDpi = [] {
    SetScreenDpiProbe(DesktopScreenDpi);
    return DesktopScreenDpi;
}();

[[maybe_unused]] const ScreenSizeProbe registered = [] {
    SetScreenSizeProbe(DesktopScreenSize);
    return DesktopScreenSize;
}();

}  // namespace
}  // namespace winhost
