// Drawing under windows that lie above the one drawn into. The window manager learns of it
// (a modal dialog drops the pixels it kept from that place) through a listener it
// registers, so that the drawing area needs to know nothing of dialogs.
#pragma once

#include <win/windef.h>

namespace winhost::gdi {

// `window` is about to draw into (or read) `screenArea` while windows lie above it.
using DrawingBeneathListener = void (*)(HWND window, const RECT& screenArea);

// USER registers its listener once, as winhost is loaded.
void ListenForDrawingBeneath(DrawingBeneathListener listener);

}  // namespace winhost::gdi
