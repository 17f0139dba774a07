// Putting a slide on the screen: the fit-to-screen table and the stripe wipe that Show and
// ShowPlain use (Show and Remove themselves are Slide operations, declared in slide.h).
#pragma once

#include <cstdint>

#include <win/windows.h>

class Slide;

constexpr int16_t kWipeStrip = 20;
constexpr int16_t kWipePitch = 40;
constexpr DWORD kWipeStepMs = 40;
constexpr int16_t kPaletteLimit = 254;
constexpr int16_t kFadeStep = 226;

// Where and how large the fit-to-screen table draws a picture of this size.
struct FitPlacement {
    float scale;
    int16_t x;
    int16_t y;
};
FitPlacement FitToScreenPlacement(int16_t screenWidth, int32_t width, int32_t height, int16_t left,
                                  int16_t top);

// The start of the strips that come from the far side: strips at even multiples of 20 come
// from one side, those at odd multiples from the other, and the two sets interleave.
int16_t WipePartnerStart(int16_t length);

// Draws the picture into (x, y, width, height) by the wipe that nextWipe selects and flips
// nextWipe; the last drawing result, or 0 when input stopped it.
// The source is the picture's part from (sourceLeft, sourceBottom), rows counted from the
// bottom, of sourceWidth x sourceHeight, drawn in proportion into the place.
int Wipe(HDC dc, int16_t x, int16_t y, int16_t width, int16_t height, int16_t sourceWidth,
         int16_t sourceHeight, const void* bits, const BITMAPINFO* header, UINT colourUse,
         Slide* slide, int16_t sourceLeft = 0, int16_t sourceBottom = 0);

// One frame of a moving slide: its view at `progress` (0 to 1) of its way, and its caption.
void DrawMotionFrame(Slide& slide, HWND window, float progress);
