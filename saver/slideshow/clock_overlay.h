// The clock a front-end run may show in the screen's lower right corner: the time, or the
// time and the date, over the picture with a shadow. It moves a few pixels every minute,
// so that it never stands long enough on one spot to mark the screen.
#pragma once

#include <win/windows.h>

// Draws the clock when its minute has changed or `screenChanged` says the screen beneath
// it was painted anew; the pixels it covered are put back first. Nothing when the settings
// ask for no clock.
void DrawClock(HWND window, bool screenChanged);
// Lets go of the pixels kept from under the clock.
void ForgetClock();
