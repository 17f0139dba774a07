// The desktop of a saver run by another program: the framebuffer is shown in an X window
// that program owns (the screen-saver daemon's, a settings dialog's preview), or in a small
// window of its own, scaled to fit with its proportions kept. Input is never taken from the
// window: the daemon owns unblanking and locking. The owner ends the show with SIGTERM (or a
// person with SIGINT); both close the program's windows, so that the program tears down as
// when it is closed and its settings are written.
#include <win/user.h>
#include <winhost/clock.h>
#include <winhost/desktop.h>
#include <winhost/host_run.h>
#include <winhost/input.h>
#include <winhost/machine.h>
#include <winhost/screen.h>

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "desktop/monitor_shows.h"
#include "desktop/sdl_desktop.h"

// Last: Xlib's macros (None, Bool, Status) are for the two calls at the end of the file only.
#include <X11/Xlib.h>

namespace winhost {
namespace {

constexpr uint64_t kFrameMs = 40;
constexpr int kSmallestScreenWidth = 640;  // narrower windows show a whole screen scaled  // the
                                           // show changes slowly; a frame each 40 ms is plenty

volatile std::sig_atomic_t endRequested = 0;

void RequestEnd(int) {
    endRequested = 1;
}

void CatchEndSignals() {
    struct sigaction action {};
    action.sa_handler = RequestEnd;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

class ForeignWindowDesktop : public SdlDesktop {
  public:
    ForeignWindowDesktop() : SdlDesktop(kFrameMs) {}

    bool Open(unsigned long windowId, const std::string& title) {
        // The end signals are the front-end's to turn into a close, not SDL's.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        // A screen saver's window must not keep the screen saver away.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // Frames go to the window as X images, without loading a GL driver for them.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        CatchEndSignals();
        if (!StartVideo()) return false;
        SDL_Window* window = nullptr;
        if (windowId != 0) {
            window =
                SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<uintptr_t>(windowId)));
        } else {
            // A window of its own: half the screen's width, at least 320 pixels.
            int w = std::max(320, width_ / 2);
            int h = std::max(1, w * height_ / std::max(1, width_));
            window =
                SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w,
                                 h, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
        }
        // Another program's window may have any visual: the software renderer draws into
        // whatever it is.
        if (!AttachWindow(window, true)) return false;
        Show(true);
        return true;
    }

  private:
    // True once the show is to end: the windows have been told to close.
    bool Pump() override {
        bool ended = SdlDesktop::Pump();
        if (DisplayLost()) closing_ = true;  // the windows were told to close
        // The show on another monitor ended: this one ends with it.
        if ((endRequested || OtherMonitorShowEnded()) && !closing_) {
            closing_ = true;
            InjectCloseAll();
            ended = true;
        }
        return ended;
    }

    bool Handle(const SDL_Event& event) override {
        switch (event.type) {
            case SDL_QUIT:
                if (closing_) return false;
                closing_ = true;
                InjectCloseAll();
                return true;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE && !closing_) {
                    closing_ = true;
                    InjectCloseAll();
                    return true;
                }
                ForgetShownFrame();
                return false;
            default:
                // Keys and the pointer belong to the window's owner.
                return false;
        }
    }

    bool closing_ = false;
};

// X errors (a window id that names no window) are answers here, not the end of the program.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

std::unique_ptr<Desktop> MakeForeignWindowDesktop(unsigned long windowId,
                                                  const std::string& title) {
    auto desktop = std::make_unique<ForeignWindowDesktop>();
    if (!desktop->Open(windowId, title)) {
        std::fprintf(stderr, "winhost: %s\n", SDL_GetError());
        return nullptr;
    }
    return desktop;
}

bool ForeignWindowSize(unsigned long windowId, int* width, int* height) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    auto previous = XSetErrorHandler(IgnoreXError);
    XWindowAttributes attributes{};
    bool found = XGetWindowAttributes(display, static_cast<Window>(windowId), &attributes) != 0 &&
                 attributes.width > 0 && attributes.height > 0;
    if (found) {
        *width = attributes.width;
        *height = attributes.height;
    }
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return found;
}

// The root window is drawn on a monitor at a time: a window of the show's own over the
// monitor's part of it, below every other window as the root is, so that each monitor's show
// draws only there. Its connection stays open for the life of the process, and the window
// with it. 0 when it cannot be made.
unsigned long WindowOverMonitor(unsigned long rootId, const PlacedMonitor& monitor) {
    static Display* display = XOpenDisplay(nullptr);
    if (!display || static_cast<Window>(rootId) != DefaultRootWindow(display)) return 0;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    Window window =
        XCreateWindow(display, static_cast<Window>(rootId), monitor.x, monitor.y,
                      unsigned(monitor.width), unsigned(monitor.height), 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    if (!window) return 0;
    XMapWindow(display, window);
    XLowerWindow(display, window);
    XSync(display, False);
    return static_cast<unsigned long>(window);
}

bool ShowInForeignWindow(unsigned long windowId, bool scaled, const std::string& title,
                         std::string* problem) {
    if (const PlacedMonitor* monitor = MonitorOfThisRun(); monitor && windowId != 0) {
        if (unsigned long own = WindowOverMonitor(windowId, *monitor)) windowId = own;
    }
    // A window the size of a screen is the screen; a smaller one shows a whole screen
    // scaled down.
    int width = 0, height = 0;
    if (windowId != 0 && !scaled && ForeignWindowSize(windowId, &width, &height) &&
        width >= kSmallestScreenWidth) {
        MutableConfig().screen.width = width;
        MutableConfig().screen.height = height;
    }
    auto desktop = MakeForeignWindowDesktop(windowId, title);
    if (!desktop) {
        char line[80];
        std::snprintf(line, sizeof line, "the window 0x%lx cannot be drawn in", windowId);
        *problem = line;
        return false;
    }
    SetDesktop(std::move(desktop));
    return true;
}

bool RootWindowId(unsigned long* windowId) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    *windowId = static_cast<unsigned long>(DefaultRootWindow(display));
    XCloseDisplay(display);
    return true;
}

}  // namespace winhost
