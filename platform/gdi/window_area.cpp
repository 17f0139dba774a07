// Where a window is on the screen, asked of the user area through its public calls. They are
// referenced weakly so that drawing on the whole screen works in a build without windows.
#include <win/windef.h>

#include "gdi/objects.h"
#include "gdi/screen_state.h"

extern "C" {
__attribute__((weak)) BOOL WINAPI IsWindow(HWND window);
__attribute__((weak)) BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
__attribute__((weak)) BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
__attribute__((weak)) BOOL WINAPI ClientToScreen(HWND window, LPPOINT point);
}

namespace winhost::gdi {

bool WindowArea(HWND window, bool wholeWindow, RECT* onScreen) {
    const Surface& screen = TheScreen().surface;
    if (!window || !IsWindow || !GetClientRect || !GetWindowRect || !ClientToScreen) {
        *onScreen = RECT{0, 0, screen.width, screen.height};
        return window == nullptr || !IsWindow;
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

}  // namespace winhost::gdi
