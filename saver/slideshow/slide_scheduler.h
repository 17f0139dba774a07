// Paces the slideshow: one picture on screen and the next decoded ahead, in four slots; the
// last-shown history in control.ini; the full-screen notices. Publishes the screen metrics
// that the display and the idle pattern read. Reached through theScheduler.
#pragma once

#include <cstdint>

#include <win/windows.h>

class Slide;

constexpr int kSlotCount = 4;
// The one-shot timer that ends a picture's time when SlideTime is kept; its WM_TIMER is
// a tick like the others.
constexpr UINT kSlideDueTimer = 3;  // the tick is 1, a moving picture's frames 2
constexpr int kMessageBufferSize = 300;

class SlideScheduler {
  public:
    explicit SlideScheduler(HWND window);
    ~SlideScheduler();
    SlideScheduler(const SlideScheduler&) = delete;
    SlideScheduler& operator=(const SlideScheduler&) = delete;

    // One scheduling step; the window's creation runs it once with a null window.
    void Tick(HWND window);
    // Destroys the slot's slide, if any, clears the slot and counts it off.
    void FreeSlot(int16_t index);
    // Puts a ready slide on the screen, and the front-end's notice over the first one (then
    // returned, else null); takes a shown one off.
    const char* ShowSlide(HWND tickWindow, Slide* slide);
    void RemoveSlide(HWND tickWindow, Slide* slide);
    // A full-screen notice: the string with this number, yellow on black, for 5 seconds.
    void ShowMessage(UINT stringId);

    // Fields in declaration order.
    int16_t screenWidth;
    int16_t screenHeight;
    int16_t textHeight;
    int16_t paletteSize;  // 0 without a hardware palette
    int16_t heldCount;
    int16_t showingCount;
    Slide* slots[kSlotCount];
    int16_t messageShown;
    uint32_t* messageUntil;  // heap block: when the notice may be erased
    HWND window;
};

extern SlideScheduler* theScheduler;
