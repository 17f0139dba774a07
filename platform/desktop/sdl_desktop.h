// What the SDL desktops share: the framebuffer shown in an SDL window through a streaming
// texture (through the hardware palette on a palette device), scaled over the window with
// its proportions kept, and the wait that pumps events and shows a frame at a time until
// input or the deadline (a virtual clock jumps instead).
#pragma once

#include <winhost/desktop.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace winhost {

// Puts the machine's screen, as colours, into `frame` (the frame shown last) and the
// streaming `texture` (both the screen's size): only the rows that changed since, or all of
// them when `whole`; false when the screen is no longer that size.
bool ScreenToTexture(SDL_Texture* texture, std::vector<uint32_t>& frame, int width, int height,
                     bool whole);

// The renderer the screen is shown with: SDL's first choice unless that is OpenGL on a
// rasteriser in software, or `softwareOnly`; then SDL's software renderer, drawing into the
// window's own framebuffer.
SDL_Renderer* MakeScreenRenderer(SDL_Window* window, bool softwareOnly);

class SdlDesktop : public Desktop {
  public:
    explicit SdlDesktop(uint64_t frameMs) : frameMs_(frameMs) {}
    ~SdlDesktop() override;

    bool Wait(uint64_t deadlineMs) override;
    void Poll() override;
    // The program asked: show what changed now, without waiting for the next frame.
    void Present() override;

  protected:
    // Starts SDL's video; false when it cannot be.
    bool StartVideo();
    // Takes the window (and destroys it at the end) and makes its renderer and texture for
    // the machine's screen; `softwareOnly` for windows of other programs, whose visual may
    // be anything.
    bool AttachWindow(SDL_Window* window, bool softwareOnly);
    // True once the window system's connection broke: the windows have been told to close
    // and nothing more is asked of SDL.
    bool DisplayLost() const { return lostAt_ != 0; }

    // Handles every waiting event; true when one of them was input for the machine.
    virtual bool Pump();
    // Handles one event; true when it was input for the machine.
    virtual bool Handle(const SDL_Event& event) = 0;
    // Shows the framebuffer when it changed, at most once a frame unless forced.
    void Show(bool force);
    // What a desktop does once a frame before the framebuffer is drawn.
    virtual void BeforeFrame() {}
    // Draws the framebuffer into the window when it changed since it was last drawn (or
    // always when forced).
    void DrawFrame(bool force);
    // The next DrawFrame draws whatever the generation.
    void ForgetShownFrame() { shownGeneration_ = ~uint64_t(0); }

    SDL_Window* window_ = nullptr;
    int width_ = 0, height_ = 0;

  private:
    const uint64_t frameMs_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<uint32_t> frame_;
    bool textureFilled_ = false;
    uint64_t shownGeneration_ = ~uint64_t(0);
    uint64_t shownAt_ = 0;
    bool videoStarted_ = false;
    uint64_t lostAt_ = 0;  // when the connection was seen broken (+1, so that 0 is never)
};

}  // namespace winhost
