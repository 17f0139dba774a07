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
__attribute__((weak)) HWND WINAPI GetWindow(HWND window, UINT command);
__attribute__((weak)) HWND WINAPI GetParent(HWND window);
__attribute__((weak)) BOOL WINAPI IsWindowVisible(HWND window);
__attribute__((weak)) LONG WINAPI GetWindowLong(HWND window, int index);
}

namespace {
constexpr UINT kPreviousWindow = 3;   // GW_HWNDPREV: the next window up the z-order
constexpr int kStyle = -16;           // GWL_STYLE
constexpr DWORD kChild = 0x40000000;         // WS_CHILD
constexpr DWORD kClipSiblings = 0x04000000;  // WS_CLIPSIBLINGS
}  // namespace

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

void WindowsAbove(HWND window, const RECT& area, std::vector<RECT>* covered) {
    covered->clear();
    if (!window || !GetWindow || !GetParent || !IsWindowVisible || !GetWindowRect || !GetWindowLong)
        return;
    for (int depth = 0; window && depth < 64; ++depth) {
        DWORD style = DWORD(GetWindowLong(window, kStyle));
        // Top-level windows always clip each other; a child only with WS_CLIPSIBLINGS (a
        // dialog's group box and the buttons inside it overlap, and all of them draw).
        bool clipSiblings = !(style & kChild) || (style & kClipSiblings);
        int count = 0;
        for (HWND above = clipSiblings ? GetWindow(window, kPreviousWindow) : nullptr;
             above && count < 4096; above = GetWindow(above, kPreviousWindow), ++count) {
            RECT r{};
            if (!IsWindowVisible(above) || !GetWindowRect(above, &r)) continue;
            if (r.right <= area.left || r.left >= area.right || r.bottom <= area.top ||
                r.top >= area.bottom)
                continue;
            covered->push_back(r);
        }
        if (!(style & kChild)) break;
        window = GetParent(window);
    }
}

}  // namespace winhost::gdi
