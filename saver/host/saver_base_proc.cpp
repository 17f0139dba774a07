// The saver window's default handling: the cursor stays hidden, and any key, button,
// deactivation or mouse movement of more than three pixels runs the close path.
#include <win/windows.h>

#include "host/close_path.h"
#include "host/lumisca.h"
#include "password/password.h"

int16_t closeCheckActive = 0;
int16_t mouseOriginSet = 0;
SaverPoint mouseOrigin = {0, 0};

namespace {

// The close decision. Returns true when the triggering message is swallowed (a decision is
// already under way or made); otherwise the message goes on to the default handling.
bool RunClosePath(HWND window, bool fromMouseMove) {
    // Input during the password prompt, or after the close was decided, is swallowed.
    if (closeCheckActive) return true;
    closeCheckActive = 1;
    if (AskPasswordToClose(saverWindow)) {
        PostMessage(window, WM_CLOSE, 0, 0);
        return false;
    }
    closeCheckActive = 0;
    SetFocus(window);
    // A refused close that a mouse movement started measures from a new origin.
    if (fromMouseMove) mouseOriginSet = 0;
    return false;
}

bool MouseMoved(HWND window, bool fromMouseMove) {
    POINT cursor;
    GetCursorPos(&cursor);
    if (!mouseOriginSet) {
        mouseOrigin.x = static_cast<int16_t>(cursor.x);
        mouseOrigin.y = static_cast<int16_t>(cursor.y);
        mouseOriginSet = 1;
        return false;
    }
    int16_t dx = static_cast<int16_t>(cursor.x - mouseOrigin.x);
    int16_t dy = static_cast<int16_t>(cursor.y - mouseOrigin.y);
    if (dx < 0) dx = static_cast<int16_t>(-dx);
    if (dy < 0) dy = static_cast<int16_t>(-dy);
    if (dx + dy > 3) return RunClosePath(window, fromMouseMove);
    return false;
}

// One pixel right of and above the press, or left of and above it when both coordinates
// were clamped at a screen corner.
void NudgeCursor() {
    POINT pressed;
    GetCursorPos(&pressed);
    POINT target = {pressed.x + 1, pressed.y + 1};
    SetCursorPos(target.x, target.y);
    POINT reached;
    GetCursorPos(&reached);
    if (reached.x != target.x && reached.y != target.y) target.x -= 2;
    target.y -= 2;
    SetCursorPos(target.x, target.y);
}

}  // namespace

LRESULT SaverBaseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            PostQuitMessage(0);
            break;
        case WM_SETCURSOR:
            SetCursor(nullptr);
            break;
        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
            if (wParam == 0 && MouseMoved(window, false)) return 0;
            break;
        case WM_MOUSEMOVE:
            if (MouseMoved(window, true)) return 0;
            break;
        case WM_NCACTIVATE:
            // Refuses the deactivation unless a close decision is under way.
            if (wParam == 0 && !closeCheckActive) return 0;
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (RunClosePath(window, false)) return 0;
            break;
        case WM_SYSCOMMAND:
            // Neither another saver nor the system menu's Close.
            if (wParam == SC_SCREENSAVE || wParam == SC_CLOSE) return 0;
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            NudgeCursor();
            if (RunClosePath(window, false)) return 0;
            break;
        default:
            break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}
