// The loss of the X connection: Xlib's own handling prints a line and exits at once, from
// inside whatever call noticed it; the exit handlers then talk to the dead server again.
// Here the loss is only recorded, and the desktop ends the program through its windows.
#include "desktop/display_connection.h"

#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>

namespace winhost {
namespace {

std::atomic<bool> lost{false};

#if defined(SDL_VIDEO_DRIVER_X11)
int ReportLoss(Display* display) {
    if (!lost.exchange(true))
        std::fprintf(stderr, "winhost: the connection to display %s was lost; the program ends\n",
                     DisplayString(display));
    return 0;
}

// Returning keeps the process: Xlib answers every later call on the display at once.
void KeepRunning(Display*, void*) {
    lost = true;
}
#endif

}  // namespace

void WatchConnection([[maybe_unused]] SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XSetIOErrorHandler(ReportLoss);
    XSetIOErrorExitHandler(info.info.x11.display, KeepRunning, nullptr);
#endif
}

bool ConnectionLost() {
    return lost;
}

}  // namespace winhost
