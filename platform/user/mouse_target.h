// The window a mouse event reaches, and the hit-test code it answered.
#pragma once

#include <win/user.h>

namespace winhost::user {

struct MouseTarget {
    HWND window = nullptr;
    LRESULT hit = HTNOWHERE;
};

// Asks WM_NCHITTEST of the windows under the point, as input routing does.
MouseTarget MouseTargetAt(POINT point);

// The window under the point by rectangles and styles alone, running no window procedure
// (for the desktop, which looks while the program draws).
HWND TopWindowAt(POINT point);

// A press on a disabled top-level window: the enabled window it owns (its dialog) becomes
// active, as Windows brings forward the popup that disabled its owner.
void ActivateEnabledPopup(HWND disabled);

}  // namespace winhost::user
