/*
 * Layers the grey face, the outer frame and the inset edge of a button.
 */
#include "control_list_paint.h"

namespace winhost::controls {

void ButtonFace(HDC dc, const RECT& box, bool pressed) {
    Fill(dc, box, kFace);
    Frame(dc, box, kFrame);
    Raised(dc, RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, 1, pressed);
}

}  // namespace winhost::controls
