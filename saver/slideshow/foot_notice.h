// A one-line notice along the foot of the screen, over whatever the show draws there (a
// picture, the idle pattern): what a front-end run has to tell the person.
#pragma once

#include <win/windows.h>

void DrawFootNotice(HWND window, const char* text);

// In a front-end run, the notice that no picture of the person's folders can be shown, beside
// whatever the screen shows; the first time, the same line on standard error. Nothing in a
// classic run.
void SayNothingToShow(HWND window);
