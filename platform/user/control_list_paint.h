// What the list box and the combo box draw alike: the raised grey buttons (the scroll bar's
// arrows and thumb, the combo's drop-down button) and the colour of an item's text.
#pragma once

#include <win/windef.h>

#include "control_common.h"

namespace winhost::controls {

// A grey button face with a black frame and a one-pixel raised (or pressed) edge inside it.
void ButtonFace(HDC dc, const RECT& box, bool pressed);

// An item's text: white on the selection, else black, or grey when the control is disabled.
constexpr COLORREF ItemTextColour(bool highlighted, bool enabled) {
    return highlighted ? kSelectionText : (enabled ? kText : kGreyText);
}

}  // namespace winhost::controls
