/*
 * Seeds a chain of ten points, spread over the screen or on a circle, and steps each towards the
 * one before it. Point 0 never moves, so the others close in on it. A second run in black repeats
 * the same steps from a copy of the starting positions.
 */
#include "slideshow/converging_points.h"

#include <cmath>
#include <cstdint>

#include "common/saver_globals.h"
#include "slideshow/slide_scheduler.h"

namespace {

constexpr int kPoints = 10;

struct Point {
    double x, y;
};

const COLORREF kColours[kPoints] = {
    RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(255, 255, 0),
    RGB(0, 255, 255),   RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 0, 255),   RGB(255, 255, 0),
};

// Only the two ends are compared, on each axis separately.
bool HaveMet(const Point* chain) {
    return std::fabs(chain[9].x - chain[0].x) <= 1.0 && std::fabs(chain[9].y - chain[0].y) <= 1.0;
}

// Runs the chase on one chain until it meets or input arrives; `black` erases.
void Chase(HDC dc, Point* chain, bool black) {
    while (!HaveMet(chain)) {
        for (int i = 0; i < kPoints; ++i)
            SetPixel(dc, static_cast<int>(chain[i].x), static_cast<int>(chain[i].y),
                     black ? RGB(0, 0, 0) : kColours[i]);
        // Each point moves one pixel towards its predecessor, the last point first.
        for (int i = kPoints - 1; i >= 1; --i) {
            double d = std::hypot(chain[i].x - chain[i - 1].x, chain[i].y - chain[i - 1].y);
            // Keeps coincident points from dividing by zero; a point closer than one pixel lands
            // exactly on its predecessor.
            if (d < 1.0) d = 1.0;
            chain[i].x += (chain[i - 1].x - chain[i].x) / d;
            chain[i].y += (chain[i - 1].y - chain[i].y) / d;
        }
        // The low word reports only input that arrived since the queue was last checked.
        inputPending = LOWORD(GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON));
        if (inputPending) return;
    }
}

}  // namespace

void ConvergingPoints(HWND window) {
    HDC dc = GetDC(window);
    const int32_t width = theScheduler->screenWidth;
    const int32_t height = theScheduler->screenHeight;

    Point drawing[kPoints];
    if (rand() % 2) {
        for (Point& p : drawing) {
            int32_t r1 = rand();
            int32_t r2 = rand();
            // Scales in integers: width 640 and r1 16384 give 320.
            p.x = static_cast<double>(width * r1 / 32767);
            p.y = static_cast<double>(height * r2 / 32767);
        }
    } else {
        for (Point& p : drawing) {
            double theta = 36.0 * (rand() % 10);
            p.x = height * std::cos(theta) * 0.45 + width / 2;
            // At height 480 the radius is 216, so y stays within 24 to 456.
            p.y = height * std::sin(theta) * 0.45 + height / 2;
        }
    }
    // Must be copied before the first chase, which moves the points in place.
    Point erasing[kPoints];
    for (int i = 0; i < kPoints; ++i) erasing[i] = drawing[i];

    Chase(dc, drawing, false);
    Chase(dc, erasing, true);
    ReleaseDC(window, dc);
}
