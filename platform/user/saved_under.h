// What the drawing area tells the dialog manager about pixels under an open modal dialog.
#pragma once

#include <win/windef.h>

namespace winhost::dialogs {

// A window is about to draw into (or read) `screenArea` while windows lie above it: a
// modal dialog over that area drops the pixels it kept, since they are out of date now,
// and the windows below repaint the place when it closes.
void NoteDrawingBeneath(HWND window, const RECT& screenArea);

}  // namespace winhost::dialogs
