// The window desktop: an SDL2 window of the machine's screen size shows the framebuffer
// (through the hardware palette on a palette device, converted again whenever the palette
// changes), and real keys, mouse moves and buttons become the machine's input. The window
// goes full screen while a program window covers the whole screen, as a saver's does.
#include <win/user.h>
#include <winhost/clock.h>
#include <winhost/desktop.h>
#include <winhost/input.h>
#include <winhost/process_end.h>
#include <winhost/screen.h>

#include "desktop/display_connection.h"
#include "desktop/monitor_shows.h"
#include "desktop/sdl_desktop.h"
#include "desktop/window_desktop_checks.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace winhost {
namespace {

constexpr uint64_t kFrameMs = 15;       // at most one frame in this time while the program draws
constexpr uint64_t kIdleFrameMs = 100;  // how long a wait sleeps when the screen is shown
// With the display gone, how long the program has to end through its windows before the
// process ends without it (a program that answers no WM_CLOSE, or waits in a dialog).
constexpr uint64_t kLostDisplayGraceMs = 5000;

unsigned VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return unsigned('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return unsigned('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + unsigned(key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 0x61 + unsigned(key - SDLK_KP_1);
    switch (key) {
        case SDLK_KP_0:
            return 0x60;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return 0x0D;
        case SDLK_ESCAPE:
            return 0x1B;
        case SDLK_BACKSPACE:
            return 0x08;
        case SDLK_TAB:
            return 0x09;
        case SDLK_SPACE:
            return 0x20;
        case SDLK_PAGEUP:
            return 0x21;
        case SDLK_PAGEDOWN:
            return 0x22;
        case SDLK_END:
            return 0x23;
        case SDLK_HOME:
            return 0x24;
        case SDLK_LEFT:
            return 0x25;
        case SDLK_UP:
            return 0x26;
        case SDLK_RIGHT:
            return 0x27;
        case SDLK_DOWN:
            return 0x28;
        case SDLK_PRINTSCREEN:
            return 0x2C;
        case SDLK_INSERT:
            return 0x2D;
        case SDLK_DELETE:
            return 0x2E;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return 0x10;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return 0x11;
        case SDLK_LALT:
        case SDLK_RALT:
            return 0x12;
        case SDLK_PAUSE:
            return 0x13;
        case SDLK_CAPSLOCK:
            return 0x14;
        case SDLK_KP_MULTIPLY:
            return 0x6A;
        case SDLK_KP_PLUS:
            return 0x6B;
        case SDLK_KP_MINUS:
            return 0x6D;
        case SDLK_KP_PERIOD:
            return 0x6E;
        case SDLK_KP_DIVIDE:
            return 0x6F;
        case SDLK_NUMLOCKCLEAR:
            return 0x90;
        case SDLK_SCROLLLOCK:
            return 0x91;
        case SDLK_SEMICOLON:
            return 0xBA;
        case SDLK_EQUALS:
            return 0xBB;
        case SDLK_COMMA:
            return 0xBC;
        case SDLK_MINUS:
            return 0xBD;
        case SDLK_PERIOD:
            return 0xBE;
        case SDLK_SLASH:
            return 0xBF;
        case SDLK_BACKQUOTE:
            return 0xC0;
        case SDLK_LEFTBRACKET:
            return 0xDB;
        case SDLK_BACKSLASH:
            return 0xDC;
        case SDLK_RIGHTBRACKET:
            return 0xDD;
        case SDLK_QUOTE:
            return 0xDE;
        default:
            return 0;
    }
}

int ButtonNumber(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

class WindowDesktop : public Desktop {
  public:
    ~WindowDesktop() override {
        if (ConnectionLost()) return;  // nothing of it is left to destroy
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) {
            Withdraw();
            SDL_DestroyWindow(window_);
        }
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_WasInit(0) == 0) SDL_Quit();  // nothing else uses SDL: let it go entirely
    }

    bool Open() {
        ChooseVideoDriver();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return Fail(std::string("the video system does not start (") + SDL_GetError() + ")");
        videoStarted_ = true;
        if (!ShowsOnScreen()) return false;
        ScreenView screen = Screen();
        width_ = screen.width;
        height_ = screen.height;
        // On the monitor the run was given: where the window system puts a new window (a
        // Wayland compositor places it on the output of its display), else at its corner.
        int x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED;
        if (const PlacedMonitor* monitor = MonitorOfThisRun()) {
            x = monitor->wholeDisplay ? int(SDL_WINDOWPOS_UNDEFINED_DISPLAY(monitor->display))
                                      : monitor->x;
            y = monitor->wholeDisplay ? int(SDL_WINDOWPOS_UNDEFINED_DISPLAY(monitor->display))
                                      : monitor->y;
        }
        window_ =
            SDL_CreateWindow(ProgramTitle().c_str(), x, y, width_, height_, SDL_WINDOW_HIDDEN);
        if (!window_) return Fail(std::string("no window can be made (") + SDL_GetError() + ")");
        WatchConnection(window_);
        renderer_ = MakeScreenRenderer(window_, false);
        if (!renderer_) return Fail(RendererFailure(window_));
        SDL_RenderSetLogicalSize(renderer_, width_, height_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     width_, height_);
        if (!texture_)
            return Fail(std::string("the screen cannot be drawn (") + SDL_GetError() + ")");
        SDL_ShowCursor(SDL_DISABLE);
        frame_.resize(size_t(width_) * height_);
        Show(true);
        return true;
    }

    bool Wait(uint64_t deadlineMs) override {
        while (true) {
            if (Pump()) return true;
            if (ConnectionLost()) return SleepWithoutDisplay(deadlineMs);
            Show(false);
            uint64_t now = ClockNow();
            if (deadlineMs != UINT64_MAX && now >= deadlineMs) return false;
            if (ClockIsVirtual()) {
                // A scripted run in a window: time jumps, the window only shows it.
                ClockAdvanceTo(deadlineMs == UINT64_MAX ? now + kFrameMs
                                                        : std::min(deadlineMs, now + kFrameMs));
                continue;
            }
            // A frame not yet shown is shown within kFrameMs; with nothing left to show
            // the window sleeps longer, until input or the deadline.
            uint64_t frame = ScreenGeneration() == shownGeneration_ ? kIdleFrameMs : kFrameMs;
            uint64_t wait =
                deadlineMs == UINT64_MAX ? frame : std::min<uint64_t>(deadlineMs - now, frame);
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, int(std::max<uint64_t>(wait, 1))) && Handle(event))
                return true;
        }
    }

    void Poll() override {
        Pump();
        Show(false);
    }

    // The program asked: show what changed now, without waiting for the next frame.
    void Present() override {
        if (ScreenGeneration() != shownGeneration_) Show(true);
    }

  private:
    // The display is gone: every window was asked to close; the program's waits sleep
    // until it has ended, and a program still running after the grace time is ended.
    bool SleepWithoutDisplay(uint64_t deadlineMs) {
        uint64_t now = ClockNow();
        if (now >= lostAt_ + kLostDisplayGraceMs) {
            std::fprintf(stderr, "winhost: the program did not end without its display\n");
            EndProcessNow(kNoWindowExitStatus);
        }
        if (deadlineMs != UINT64_MAX && now >= deadlineMs) return false;
        uint64_t wait = deadlineMs == UINT64_MAX ? kIdleFrameMs : deadlineMs - now;
        SDL_Delay(Uint32(std::min(wait, kIdleFrameMs)));
        return false;
    }

    // Takes the window off the screen at once. Left mapped, SDL would first take a
    // full-screen window out of full screen and wait up to 100 ms for a window manager to
    // answer, which with none never comes: the program's end would wait for it.
    void Withdraw() {
#if defined(SDL_VIDEO_DRIVER_X11)
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!mapped_ || !SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11)
            return;
        XUnmapWindow(info.info.x11.display, info.info.x11.window);
        XSync(info.info.x11.display, False);
#endif
    }

    // Handles every waiting event; true when one of them was input for the machine.
    bool Pump() {
        bool input = false;
        SDL_Event event;
        while (!ConnectionLost() && SDL_PollEvent(&event)) input |= Handle(event);
        // The show on another monitor ended (touched there): this one ends with it.
        if (OtherMonitorShowEnded()) {
            InjectCloseAll();
            input = true;
        }
        if (ConnectionLost() && !closeAsked_) {
            closeAsked_ = true;
            // Closed as when the person closes the window: the program's own end runs.
            lostAt_ = ClockNow();
            InjectCloseAll();
            return true;
        }
        return input;
    }

    bool Handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                InjectCloseAll();
                return true;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    InjectCloseAll();
                    return true;
                }
                // Shown, moved, resized or uncovered: draw the frame again.
                Show(true);
                return false;
            case SDL_MOUSEMOTION:
                // The first report only tells where the pointer already is: the machine's
                // cursor goes there without a mouse message, as on a screen where the pointer
                // stands still, so a saver does not take the window's appearing for a move.
                if (!pointerKnown_) {
                    pointerKnown_ = true;
                    SetCursorPos(event.motion.x + shown_.left, event.motion.y + shown_.top);
                    return false;
                }
                InjectMouseMove(event.motion.x + shown_.left, event.motion.y + shown_.top);
                return true;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int button = ButtonNumber(event.button.button);
                if (button < 0) return false;
                InjectButton(button, event.type == SDL_MOUSEBUTTONDOWN,
                             event.button.x + shown_.left, event.button.y + shown_.top);
                return true;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                unsigned key = VirtualKey(event.key.keysym.sym);
                if (!key) return false;
                InjectKey(key, event.type == SDL_KEYDOWN);
                return true;
            }
            case SDL_TEXTINPUT: {
                // Characters without a key of their own (accented letters): ANSI from UTF-8.
                const unsigned char* text = reinterpret_cast<const unsigned char*>(event.text.text);
                bool sent = false;
                for (size_t i = 0; text[i]; ++i) {
                    unsigned c = text[i];
                    if (c < 0x80) continue;  // keys already made these
                    if ((c & 0xE0) == 0xC0 && text[i + 1]) {
                        unsigned code = ((c & 0x1F) << 6) | (text[i + 1] & 0x3F);
                        ++i;
                        if (code < 0x100) {
                            InjectChar(static_cast<unsigned char>(code));
                            sent = true;
                        }
                    }
                }
                return sent;
            }
            default:
                return false;
        }
    }

    // Shows the framebuffer when it changed (at most once a frame unless forced).
    void Show(bool force) {
        if (ConnectionLost()) return;
        uint64_t now = SDL_GetTicks64();
        if (!force && now - shownAt_ < kFrameMs) return;  // the program polls far more often
        shownAt_ = now;
        UpdateGeometry();
        bool cursor = winhost::CursorVisible();
        if (cursor != cursorShown_) {
            SDL_ShowCursor(cursor ? SDL_ENABLE : SDL_DISABLE);
            cursorShown_ = cursor;
        }
        uint64_t generation = ScreenGeneration();
        if (!force && generation == shownGeneration_) return;
        if (!ScreenToTexture(texture_, frame_, width_, height_, !textureFilled_)) return;
        textureFilled_ = true;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_Rect source{shown_.left, shown_.top, shown_.right - shown_.left,
                        shown_.bottom - shown_.top};
        SDL_RenderCopy(renderer_, texture_, &source, nullptr);
        SDL_RenderPresent(renderer_);
        shownGeneration_ = generation;
        LogFrame();
    }

    // With WINHOST_FRAME_LOG, each frame shown is a line of that file: the monotonic clock in
    // microseconds when it went to the screen, for benchmarks of smooth motion.
    void LogFrame() {
        if (!frameLogAsked_) {
            frameLogAsked_ = true;
            const char* path = std::getenv("WINHOST_FRAME_LOG");
            if (path != nullptr && *path != '\0') frameLog_ = std::fopen(path, "w");
        }
        if (frameLog_ == nullptr) return;
        const uint64_t ticks = SDL_GetPerformanceCounter();
        const uint64_t frequency = SDL_GetPerformanceFrequency();
        std::fprintf(frameLog_, "%llu\n",
                     static_cast<unsigned long long>(ticks / frequency * 1000000 +
                                                     ticks % frequency * 1000000 / frequency));
        std::fflush(frameLog_);
    }

    // The window shows the part of the screen that the program's windows take: the whole
    // screen, full screen, while one of them covers it (a saver); else their own area, as a
    // window of that size centred on the display (a dialog run alone). It is mapped only
    // once a program window shows, so a program that ends before showing one maps none.
    void UpdateGeometry() {
        ShownArea area = ProgramArea(width_, height_);
        if (area.empty) return;  // keeps what it showed, between one window and the next
        if (!mapped_) {
            SDL_ShowWindow(window_);
            mapped_ = true;
        } else if (area.wholeScreen == fullScreen_ && EqualRect(&area.rect, &shown_)) {
            return;
        }
        shown_ = area.rect;
        fullScreen_ = area.wholeScreen;
        int width = shown_.right - shown_.left, height = shown_.bottom - shown_.top;
        SDL_RenderSetLogicalSize(renderer_, width, height);
        SDL_SetWindowTitle(window_, ProgramTitle().c_str());
        // Without a window manager the full-screen state alone does nothing: place the
        // window over the whole display first (SDL ignores sizes once it is full screen).
        SDL_Rect bounds{0, 0, width_, height_};
        int display = SDL_GetWindowDisplayIndex(window_);
        const PlacedMonitor* monitor = MonitorOfThisRun();
        if (fullScreen_ && monitor && !monitor->wholeDisplay) {
            // One of several monitors of one display: the video system's full screen would
            // take the whole display, so the window is placed over the monitor, borderless.
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, monitor->x, monitor->y);
            SDL_SetWindowSize(window_, monitor->width, monitor->height);
            SDL_SetWindowAlwaysOnTop(window_, SDL_TRUE);
        } else if (fullScreen_) {
            if (monitor) display = monitor->display;
            if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) == 0) {
                SDL_SetWindowBordered(window_, SDL_FALSE);
                SDL_SetWindowPosition(window_, bounds.x, bounds.y);
                SDL_SetWindowSize(window_, bounds.w, bounds.h);
            }
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            SDL_SetWindowFullscreen(window_, 0);
            SDL_SetWindowBordered(window_, SDL_TRUE);
            SDL_SetWindowSize(window_, width, height);
            SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
        shownGeneration_ = ~uint64_t(0);
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> frame_;
    bool textureFilled_ = false;  // once the texture holds a whole frame
    uint64_t shownGeneration_ = ~uint64_t(0);
    uint64_t shownAt_ = 0;
    bool fullScreen_ = false;
    bool mapped_ = false;
    RECT shown_{};  // the part of the machine's screen the window shows
    bool cursorShown_ = false;
    bool pointerKnown_ = false;  // a pointer position has come from the window system
    bool videoStarted_ = false;
    bool closeAsked_ = false;  // the display's loss has closed the program's windows
    uint64_t lostAt_ = 0;      // when the display's loss was seen
    bool frameLogAsked_ = false;
    std::FILE* frameLog_ = nullptr;  // left open to the end: the process's exit closes it
};

}  // namespace

std::unique_ptr<Desktop> MakeWindowDesktop() {
    auto desktop = std::make_unique<WindowDesktop>();
    if (!desktop->Open()) return nullptr;
    return desktop;
}

const std::string& WindowDesktopFailure() {
    return LastWindowFailure();
}

}  // namespace winhost
