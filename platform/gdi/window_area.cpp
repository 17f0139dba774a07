// Where a window is on the screen, and which windows cover it, asked of the user area
// through its public calls.
#include <win/user.h>

#include "gdi/objects.h"
#include "gdi/screen_state.h"

namespace winhost::gdi {

bool WindowArea(HWND window, bool wholeWindow, RECT* onScreen) {
    const Surface& screen = TheScreen().surface;
    if (!window) {  // the whole screen
        *onScreen = RECT{0, 0, screen.width, screen.height};
        return true;
    }
    if (!IsWindow(window)) return false;
    if (wholeWindow) return GetWindowRect(window, onScreen) != 0;
    RECT client{};
    POINT origin{0, 0};
    if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin)) return false;
    *onScreen = RECT{origin.x, origin.y, origin.x + (client.right - client.left),
                     origin.y + (client.bottom - client.top)};
    return true;
}

void WindowsAbove(HWND window, const RECT& area, std::vector<RECT>* covered) {
    covered->clear();
    if (!window) return;
    for (int depth = 0; window && depth < 64; ++depth) {
        DWORD style = DWORD(GetWindowLong(window, GWL_STYLE));
        // Top-level windows always clip each other; a child only with WS_CLIPSIBLINGS (a
        // dialog's group box and the buttons inside it overlap, and all of them draw).
        bool clipSiblings = !(style & WS_CHILD) || (style & WS_CLIPSIBLINGS);
        int count = 0;
        for (HWND above = clipSiblings ? GetWindow(window, GW_HWNDPREV) : nullptr;
             above && count < 4096; above = GetWindow(above, GW_HWNDPREV), ++count) {
            RECT r{};
            if (!IsWindowVisible(above) || !GetWindowRect(above, &r)) continue;
            if (r.right <= area.left || r.left >= area.right || r.bottom <= area.top ||
                r.top >= area.bottom)
                continue;
            covered->push_back(r);
        }
        if (!(style & WS_CHILD)) break;
        window = GetParent(window);
    }
}

}  // namespace winhost::gdi
