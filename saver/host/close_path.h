// What the saver window's close path remembers between messages: whether a close decision is
// under way, and where the mouse was when it was first seen.
#pragma once

#include <cstdint>

extern int16_t closeCheckActive;
extern int16_t mouseOriginSet;
struct SaverPoint {
    int16_t x;
    int16_t y;
};
extern SaverPoint mouseOrigin;
