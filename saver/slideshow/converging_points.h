// The pattern drawn on every tick once no picture source is left: ten coloured points
// chase each other to a meeting, then the same chase in black erases their trails.
#pragma once

#include <win/windows.h>

void ConvergingPoints(HWND window);
