// A program's full-screen show drawn scaled into another program's window: the preview the
// Display settings ask a screen saver for ("/p HWND"). The program opens its window hidden
// and draws as usual; the layer gives that window's GetDC a picture of the screen's size and
// shows it, scaled, in a window of its own inside the given one.
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// From now on, drawing into this program's windows of class `windowClass` goes to the
// preview shown in `parent`. When `parent` goes, the program's window is sent WM_CLOSE (or
// the program's message loop is ended, when no such window exists yet). FALSE, and nothing
// changed, when `parent` is no window or the picture cannot be made.
BOOL WINAPI win16_PreviewInto(HWND parent, LPCSTR windowClass);

// GetDC and ReleaseDC, which hand out the preview's picture for the previewed window and
// pass every other window on to the system.
HDC WINAPI win16_GetDC(HWND window);
int WINAPI win16_ReleaseDC(HWND window, HDC dc);

#ifdef __cplusplus
}
#endif

#define GetDC win16_GetDC
#define ReleaseDC win16_ReleaseDC
