#include "desktop/sdl_desktop.h"

#include <winhost/clock.h>
#include <winhost/input.h>
#include <winhost/process_end.h>
#include <winhost/screen.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "desktop/display_connection.h"

namespace winhost {
namespace {

// How long a program may take to end by itself once its display is gone.
constexpr uint64_t kLostDisplayGraceMs = 5000;

}  // namespace

bool ScreenToTexture(SDL_Texture* texture, std::vector<uint32_t>& frame, int width, int height,
                     bool whole) {
    ScreenView screen = Screen();
    if (screen.width != width || screen.height != height) return false;
    // Only the band of rows that differ from the frame shown last is converted and sent: a
    // wipe's step or a line of text touches a few rows of the screen.
    const size_t w = size_t(width);
    std::vector<uint32_t> row(screen.palette ? w : 0);
    int first = whole ? 0 : height, last = whole ? height - 1 : -1;
    for (int y = 0; y < height; ++y) {
        uint32_t* shown = frame.data() + size_t(y) * w;
        const uint32_t* now = screen.colours + size_t(y) * w;
        if (screen.palette) {
            IndicesToRgb(screen.indices + size_t(y) * w, screen.hardwarePalette, row.data(), w);
            now = row.data();
        }
        if (!whole && std::memcmp(shown, now, w * sizeof(uint32_t)) == 0) continue;
        std::memcpy(shown, now, w * sizeof(uint32_t));
        first = std::min(first, y);
        last = y;
    }
    if (first > last) return true;
    SDL_Rect band{0, first, width, last - first + 1};
    SDL_UpdateTexture(texture, &band, frame.data() + size_t(first) * w, width * 4);
    return true;
}

namespace {

// True when the renderer draws through OpenGL on a rasteriser in software (no GPU): then
// every frame costs the processor more than SDL's own software renderer.
bool GlInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    const unsigned kGlRenderer = 0x1F01;
    const char* name = reinterpret_cast<const char*>(getString(kGlRenderer));
    if (!name) return false;
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (std::strstr(name, software)) return true;
    return false;
}

// A machine without a render node has no GPU: whatever GL it has rasterises in software, and
// loading it only to find that out starts its threads for nothing.
bool HasRenderNode() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

}  // namespace

SDL_Renderer* MakeScreenRenderer(SDL_Window* window, bool softwareOnly) {
    SDL_Renderer* renderer = nullptr;
    if (!softwareOnly && HasRenderNode()) {
        renderer = SDL_CreateRenderer(window, -1, 0);
        if (renderer && GlInSoftware(renderer)) {
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        }
    }
    if (!renderer) {
        // Frames go to the window as images, without a GL driver behind them.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer && !softwareOnly) {
        // A Wayland window has no framebuffer of its own to draw into: SDL's software
        // renderer needs GL under it there, even when that GL rasterises in software.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    }
    return renderer;
}

SdlDesktop::~SdlDesktop() {
    if (ConnectionLost()) return;  // nothing of it is left to destroy
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(0) == 0) SDL_Quit();  // nothing else uses SDL: let it go entirely
}

bool SdlDesktop::StartVideo() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoStarted_ = true;
    ScreenView screen = Screen();
    width_ = screen.width;
    height_ = screen.height;
    return true;
}

bool SdlDesktop::AttachWindow(SDL_Window* window, bool softwareOnly) {
    window_ = window;
    if (!window_) return false;
    WatchConnection(window_);
    renderer_ = MakeScreenRenderer(window_, softwareOnly);
    if (!renderer_) return false;
    SDL_RenderSetLogicalSize(renderer_, width_, height_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 width_, height_);
    if (!texture_) return false;
    frame_.resize(size_t(width_) * height_);
    return true;
}

bool SdlDesktop::Wait(uint64_t deadlineMs) {
    while (true) {
        if (Pump()) return true;
        uint64_t now = ClockNow();
        if (DisplayLost()) {
            // The windows were told to close; a program that does not end is ended.
            if (now >= lostAt_ + kLostDisplayGraceMs) {
                std::fprintf(stderr, "winhost: the program did not end without its display\n");
                EndProcessNow(kNoWindowExitStatus);
            }
            if (deadlineMs != UINT64_MAX && now >= deadlineMs) return false;
            SDL_Delay(Uint32(std::min<uint64_t>(
                deadlineMs == UINT64_MAX ? frameMs_ : deadlineMs - now, frameMs_)));
            continue;
        }
        Show(false);
        if (deadlineMs != UINT64_MAX && now >= deadlineMs) return false;
        if (ClockIsVirtual()) {
            // A scripted run in a window: time jumps, the window only shows it.
            ClockAdvanceTo(deadlineMs == UINT64_MAX ? now + frameMs_
                                                    : std::min(deadlineMs, now + frameMs_));
            continue;
        }
        uint64_t wait =
            deadlineMs == UINT64_MAX ? frameMs_ : std::min<uint64_t>(deadlineMs - now, frameMs_);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, int(std::max<uint64_t>(wait, 1))) && Handle(event))
            return true;
    }
}

void SdlDesktop::Poll() {
    Pump();
    Show(false);
}

void SdlDesktop::Present() {
    if (ScreenGeneration() != shownGeneration_) Show(true);
}

bool SdlDesktop::Pump() {
    bool input = false;
    SDL_Event event;
    while (!ConnectionLost() && SDL_PollEvent(&event)) input |= Handle(event);
    if (ConnectionLost() && !DisplayLost()) {
        // Closed as when the windows' owner closes them: the program's own end runs.
        lostAt_ = ClockNow() + 1;
        InjectCloseAll();
        return true;
    }
    return input;
}

void SdlDesktop::Show(bool force) {
    if (ConnectionLost()) return;
    uint64_t now = SDL_GetTicks64();
    if (!force && now - shownAt_ < frameMs_) return;  // the program polls far more often
    shownAt_ = now;
    BeforeFrame();
    DrawFrame(force);
}

void SdlDesktop::DrawFrame(bool force) {
    uint64_t generation = ScreenGeneration();
    if (!force && generation == shownGeneration_) return;
    if (!ScreenToTexture(texture_, frame_, width_, height_, !textureFilled_)) return;
    textureFilled_ = true;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    shownGeneration_ = generation;
}

}  // namespace winhost
