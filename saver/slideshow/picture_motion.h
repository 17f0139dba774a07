// Pan and zoom: in a front-end run with Motion on, each picture drifts and zooms slowly across
// its time on the screen. The picture is fitted once at the largest size its zoom reaches;
// each frame of a timer then draws a moving view of it into the picture's place, so that the
// view at the largest zoom is drawn at its own size and the whole picture at the smallest.
#pragma once

#include <cstdint>

#include <win/windows.h>

class Slide;

// 25 frames a second: slow drifts look smooth, and a frame of 1920x1080 stays well within
// the time between frames on a computer without a graphics processor.
constexpr UINT kMotionTimer = 2;
constexpr UINT kMotionFrameMs = 40;

// One picture's way: the zoom at its start and its end (1 shows the whole picture in its
// place), and where the view stands in the room the zoom leaves around it (0 the left or top
// edge, 1 the right or bottom one).
struct MotionPath {
    float zoomFrom, zoomTo;
    float xFrom, xTo;
    float yFrom, yTo;
};

// The part of the fitted picture a frame shows, counted from its top left.
struct MotionView {
    int32_t left, top, width, height;
};

// The largest zoom a setting reaches (1 with Motion off).
float LargestZoom(int16_t motion);
// A picture's way, from a number of its own (its name's): landscapes zoom in or out towards
// one of eight directions, portraits start zoomed in on their upper third, where faces are,
// and drift down and out from there.
MotionPath PlanMotion(int16_t motion, bool portrait, uint32_t seed);
uint32_t MotionSeed(const char* fileName);
// The view at `progress` (0 to 1) of a picture fitted at `width` x `height` for `largest`.
MotionView ViewAt(const MotionPath& path, int32_t width, int32_t height, float largest,
                  float progress);

// True when this run's pictures move: a front-end run, fitted to the screen, Motion on.
bool MotionWanted();
// The slide just shown moves from now until it leaves; the frames come from the motion timer.
// A notice along the foot of the screen, when not null, stays over it.
void StartMotion(HWND window, Slide* slide, uint32_t from, uint32_t until, const char* notice);
// No slide moves any more (it leaves the screen, or the show ends).
void StopMotion(HWND window);
// One frame of the moving slide, from the motion timer.
void MotionFrame(HWND window);
