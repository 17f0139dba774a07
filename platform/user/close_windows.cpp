// The user closes the program's windows (the script's quit, or the display gone): WM_CLOSE
// to each visible, enabled top-level window, once for each window, as a person closes what
// can be closed. A window that a dialog keeps disabled is closed when it can be.
#include <algorithm>
#include <vector>

#include <winhost/input.h>
#include <winhost/machine.h>

#include "user/window_table.h"

namespace winhost {
namespace {

std::vector<HWND>& Closed() {
    static std::vector<HWND> closed;  // windows closed so already
    return closed;
}

ResetHook forgetClosed([] { Closed().clear(); });

}  // namespace

int InjectCloseAll() {
    using namespace winhost::user;
    std::vector<HWND>& closed = Closed();
    int count = 0;
    for (HWND handle : std::vector<HWND>(UserState().topLevels)) {
        Window* w = W(handle);
        if (!w || w->foreign || w->destroying || !(w->style & WS_VISIBLE) ||
            (w->style & WS_DISABLED))
            continue;
        if (std::find(closed.begin(), closed.end(), handle) != closed.end()) continue;
        closed.push_back(handle);
        Post(handle, WM_CLOSE, 0, 0);
        ++count;
    }
    return count;
}

}  // namespace winhost
