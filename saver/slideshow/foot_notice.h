// A one-line notice along the foot of the screen, over whatever the show draws there (a
// picture, the idle pattern): what a front-end run has to tell the person.
#pragma once

#include <win/windows.h>

void DrawFootNotice(HWND window, const char* text);
