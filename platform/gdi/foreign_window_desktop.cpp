// The desktop of a saver run by another program: the framebuffer is shown in an X window
// that program owns (the screen-saver daemon's, a settings dialog's preview), or in a small
// window of its own, scaled to fit with its proportions kept. Input is never taken from the
// window: the daemon owns unblanking and locking. The owner ends the show with SIGTERM (or a
// person with SIGINT); both close the program's windows, so that the program tears down as
// when it is closed and its settings are written.
#include <win/user.h>
#include <winhost/clock.h>
#include <winhost/desktop.h>
#include <winhost/input.h>
#include <winhost/screen.h>

#include <SDL.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

namespace winhost {
namespace {

constexpr uint64_t kFrameMs = 40;  // the show changes slowly; a frame each 40 ms is plenty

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

class ForeignWindowDesktop : public Desktop {
  public:
    ~ForeignWindowDesktop() override {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_WasInit(0) == 0) SDL_Quit();
    }

    bool Open(unsigned long windowId) {
        // The end signals are the front-end's to turn into a close, not SDL's.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        CatchEndSignals();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        videoStarted_ = true;
        ScreenView screen = Screen();
        width_ = screen.width;
        height_ = screen.height;
        if (windowId != 0) {
            window_ =
                SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<uintptr_t>(windowId)));
        } else {
            // A window of its own: a quarter of the screen, at least 320 pixels wide.
            int w = std::max(320, width_ / 2);
            int h = std::max(1, w * height_ / std::max(1, width_));
            window_ = SDL_CreateWindow("lumisca", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                       w, h, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
        }
        if (!window_) return false;
        // Another program's window may have any visual: the software renderer draws into
        // whatever it is.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) return false;
        SDL_RenderSetLogicalSize(renderer_, width_, height_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     width_, height_);
        if (!texture_) return false;
        frame_.resize(size_t(width_) * height_);
        Show(true);
        return true;
    }

    bool Wait(uint64_t deadlineMs) override {
        while (true) {
            if (Pump()) return true;
            Show(false);
            uint64_t now = ClockNow();
            if (deadlineMs != UINT64_MAX && now >= deadlineMs) return false;
            if (ClockIsVirtual()) {
                ClockAdvanceTo(deadlineMs == UINT64_MAX ? now + kFrameMs
                                                        : std::min(deadlineMs, now + kFrameMs));
                continue;
            }
            uint64_t wait = deadlineMs == UINT64_MAX
                                ? kFrameMs
                                : std::min<uint64_t>(deadlineMs - now, kFrameMs);
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, int(std::max<uint64_t>(wait, 1))) && Handle(event))
                return true;
        }
    }

    void Poll() override {
        Pump();
        Show(false);
    }

    void Present() override {
        if (ScreenGeneration() != shownGeneration_) Show(true);
    }
    bool IsHeadless() const override { return false; }

  private:
    // True once the show is to end: the windows have been told to close.
    bool Pump() {
        bool ended = false;
        SDL_Event event;
        while (SDL_PollEvent(&event)) ended |= Handle(event);
        if (endRequested && !closing_) {
            closing_ = true;
            InjectCloseAll();
            ended = true;
        }
        return ended;
    }

    bool Handle(const SDL_Event& event) {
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
                Show(true);
                return false;
            default:
                // Keys and the pointer belong to the window's owner.
                return false;
        }
    }

    void Show(bool force) {
        uint64_t now = SDL_GetTicks64();
        if (!force && now - shownAt_ < kFrameMs) return;
        shownAt_ = now;
        uint64_t generation = ScreenGeneration();
        if (!force && generation == shownGeneration_) return;
        ScreenView screen = Screen();
        if (screen.width != width_ || screen.height != height_) return;
        if (screen.palette)
            IndicesToRgb(screen.indices, screen.hardwarePalette, frame_.data(), frame_.size());
        else
            std::memcpy(frame_.data(), screen.colours, frame_.size() * sizeof(uint32_t));
        SDL_UpdateTexture(texture_, nullptr, frame_.data(), width_ * 4);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        shownGeneration_ = generation;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> frame_;
    uint64_t shownGeneration_ = ~uint64_t(0);
    uint64_t shownAt_ = 0;
    bool videoStarted_ = false;
    bool closing_ = false;
};

// X errors (a window id that names no window) are answers here, not the end of the program.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

std::unique_ptr<Desktop> MakeForeignWindowDesktop(unsigned long windowId) {
    auto desktop = std::make_unique<ForeignWindowDesktop>();
    if (!desktop->Open(windowId)) {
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

bool RootWindowId(unsigned long* windowId) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    *windowId = static_cast<unsigned long>(DefaultRootWindow(display));
    XCloseDisplay(display);
    return true;
}

}  // namespace winhost
