#include "slideshow/picture_motion.h"

#include <algorithm>
#include <cmath>

#include "common/millisecond_clock.h"
#include "common/saver_globals.h"
#include "settings/settings.h"
#include "slideshow/clock_overlay.h"
#include "slideshow/display.h"
#include "slideshow/foot_notice.h"
#include "slideshow/slide.h"
#include "slideshow/slide_scheduler.h"

namespace {

// The slide that moves, and its time on the screen.
struct Moving {
    Slide* slide = nullptr;
    uint32_t from = 0;
    uint32_t until = 0;
    bool timer = false;
    bool ended = false;  // its last frame is drawn: nothing changes until it leaves
    const char* notice = nullptr;
} moving;

// The eight directions a landscape moves in: the corners and the middles of the sides.
constexpr float kTowards[8][2] = {{1.0f, 0.5f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, 1.0f},
                                  {0.0f, 0.5f}, {0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}};

uint32_t Mixed(uint32_t value) {
    value ^= value >> 16;
    value *= 0x7FEB352Du;
    value ^= value >> 15;
    value *= 0x846CA68Bu;
    value ^= value >> 16;
    return value;
}

// Where the view stands, between the edges, when its middle is on a third of the height.
float OnUpperThird(float zoom) {
    const float shown = 1.0f / zoom;
    const float room = 1.0f - shown;
    if (room <= 0.0f) return 0.0f;
    return std::clamp((1.0f / 3.0f - shown / 2.0f) / room, 0.0f, 1.0f);
}

int32_t Rounded(float value) {
    return static_cast<int32_t>(std::lround(value));
}

}  // namespace

float LargestZoom(int16_t motion) {
    switch (motion) {
        case MotionGentle:
            return 1.10f;
        case MotionLively:
            return 1.25f;
        default:
            return 1.0f;
    }
}

MotionPath PlanMotion(int16_t motion, bool portrait, uint32_t seed) {
    const float largest = LargestZoom(motion);
    if (largest <= 1.0f) return {1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f};
    // Lively never shows the whole picture, so that its pan has room all the way.
    const float smallest = motion == MotionLively ? 1.06f : 1.0f;
    const uint32_t mixed = Mixed(seed);
    if (portrait) {
        // Closest on the upper third first, a little to one side, then out and down.
        const float side = (mixed & 1) != 0 ? 0.3f : 0.7f;
        return {largest, smallest, side, 1.0f - side, OnUpperThird(largest), 0.5f};
    }
    const float* towards = kTowards[mixed % 8];
    // Lively crosses the picture: it starts on the far side of where it goes.
    const float fromX = motion == MotionLively ? 1.0f - towards[0] : 0.5f;
    const float fromY = motion == MotionLively ? 1.0f - towards[1] : 0.5f;
    if ((mixed >> 3 & 1) != 0)  // in, towards the side
        return {smallest, largest, fromX, towards[0], fromY, towards[1]};
    // out, from the far side: the view travels the same way
    return {largest, smallest, 1.0f - towards[0], 1.0f - fromX, 1.0f - towards[1], 1.0f - fromY};
}

uint32_t MotionSeed(const char* fileName) {
    uint32_t hash = 2166136261u;
    for (const char* c = fileName; c != nullptr && *c != '\0'; ++c)
        hash = (hash ^ static_cast<uint8_t>(*c)) * 16777619u;
    return hash;
}

MotionView ViewAt(const MotionPath& path, int32_t width, int32_t height, float largest,
                  float progress) {
    const float p = std::clamp(progress, 0.0f, 1.0f);
    const float zoom = std::clamp(path.zoomFrom + (path.zoomTo - path.zoomFrom) * p, 1.0f,
                                  std::max(largest, 1.0f));
    const float x = path.xFrom + (path.xTo - path.xFrom) * p;
    const float y = path.yFrom + (path.yTo - path.yFrom) * p;
    MotionView view;
    view.width = std::clamp(Rounded(static_cast<float>(width) / zoom), 1, std::max(width, 1));
    view.height = std::clamp(Rounded(static_cast<float>(height) / zoom), 1, std::max(height, 1));
    view.left = std::clamp(Rounded(x * static_cast<float>(width - view.width)), 0,
                           std::max(width - view.width, 0));
    view.top = std::clamp(Rounded(y * static_cast<float>(height - view.height)), 0,
                          std::max(height - view.height, 0));
    return view;
}

bool MotionWanted() {
    return frontEndFolders != nullptr && theSettings != nullptr && theSettings->FitToScreen &&
           theSettings->more.motion != MotionOff && theScheduler != nullptr &&
           theScheduler->paletteSize <= 0;
}

void StartMotion(HWND window, Slide* slide, uint32_t from, uint32_t until, const char* notice) {
    if (slide == nullptr || !slide->moves) return;
    moving.slide = slide;
    moving.notice = notice;
    moving.from = from;
    moving.until = until;
    moving.ended = false;
    if (!moving.timer) moving.timer = SetTimer(window, kMotionTimer, kMotionFrameMs, nullptr) != 0;
    // The first step at once: Show's last wait already took a frame's time.
    MotionFrame(window);
}

void StopMotion(HWND window) {
    if (moving.timer && window != nullptr) KillTimer(window, kMotionTimer);
    moving = Moving();
}

void MotionFrame(HWND window) {
    if (moving.slide == nullptr || moving.ended) return;
    const uint32_t now = MillisecondClock();
    const uint32_t length = moving.until - moving.from;
    const uint32_t gone = now - moving.from;
    const float progress = length == 0 || gone >= length
                               ? 1.0f
                               : static_cast<float>(gone) / static_cast<float>(length);
    DrawMotionFrame(*moving.slide, window, progress);
    // The notice and the clock stand over the picture.
    if (moving.notice != nullptr) DrawFootNotice(window, moving.notice);
    DrawClock(window, true);
    moving.ended = progress >= 1.0f;
}
