// Activation, keyboard focus and mouse capture.
//
// Activating a window of this program, as Windows 3.1 orders it:
//   the window that loses:  WM_NCACTIVATE(FALSE), WM_ACTIVATE(WA_INACTIVE, new)
//   the program, when it was not active: WM_ACTIVATEAPP(TRUE) to each top-level window
//   the window that gains:  WM_NCACTIVATE(TRUE), WM_ACTIVATE(WA_ACTIVE, old), and from
//                           DefWindowProc's WM_ACTIVATE: WM_KILLFOCUS / WM_SETFOCUS
// The user switching to another program: WM_NCACTIVATE(FALSE), WM_ACTIVATE(WA_INACTIVE),
// WM_ACTIVATEAPP(FALSE) to each top-level window, WM_KILLFOCUS.
// A window that answers WM_NCACTIVATE(FALSE) with 0 refuses a change the program asks for;
// what the user does (a click, another program, a window going away) happens anyway.
#include <algorithm>

#include <winhost/testing_user.h>

#include "user/window_table.h"

namespace winhost::user {
namespace {

// Counts the changes of activation, so that one begun while another is being announced
// is not undone when the first goes on.
uint64_t activationChanges = 0;

std::vector<HWND> OwnTopLevels() {
    std::vector<HWND> list;
    for (HWND handle : UserState().topLevels) {
        Window* w = W(handle);
        if (w && !w->foreign) list.push_back(handle);
    }
    return list;
}

void BringToTop(HWND handle) {
    auto& order = UserState().topLevels;
    Window* w = W(handle);
    if (!w) return;
    order.erase(std::remove(order.begin(), order.end(), handle), order.end());
    auto at = order.begin();
    if (!w->topmost)
        while (at != order.end() && W(*at) && W(*at)->topmost) ++at;
    order.insert(at, handle);
}

void SendActivateApp(bool active) {
    for (HWND handle : OwnTopLevels())
        if (W(handle)) Send(handle, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

}  // namespace

bool ActivateWindow(HWND window, int how, bool force) {
    State& state = UserState();
    HWND target = RootWindow(window);
    Window* w = W(target);
    if (!w || w->foreign || w->destroying || target == state.desktop) return false;
    if (state.active == target) return true;
    if ((w->style & WS_DISABLED) && !force) return false;
    HWND old = state.active;
    uint64_t change = ++activationChanges;
    if (old && W(old)) {
        if (!Send(old, WM_NCACTIVATE, FALSE, 0) && !force) return false;
        if (W(old))
            Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0),
                 reinterpret_cast<LPARAM>(target));
        // Handling its deactivation, the window may have activated another one itself
        // (a prompt); that activation stands.
        if (activationChanges != change) return state.active == target;
    }
    if (!W(target)) return false;
    state.active = target;
    BringToTop(target);
    if (!state.appActive) {
        state.appActive = true;
        SendActivateApp(true);
    }
    if (W(target) && state.active == target) Send(target, WM_NCACTIVATE, TRUE, 0);
    if (W(target) && state.active == target)
        Send(target, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(target) ? 1 : 0),
             reinterpret_cast<LPARAM>(old && W(old) ? old : nullptr));
    // A procedure that kept WM_ACTIVATE from DefWindowProc leaves the focus nowhere rather
    // than in a window that is no longer active.
    if (state.focus && RootWindow(state.focus) != state.active) SetFocus(nullptr);
    return true;
}

bool DeactivateApplication(bool force) {
    State& state = UserState();
    HWND old = state.active;
    uint64_t change = ++activationChanges;
    if (old && W(old)) {
        if (!Send(old, WM_NCACTIVATE, FALSE, 0) && !force) return false;
        if (W(old)) Send(old, WM_ACTIVATE, WA_INACTIVE, 0);
        if (activationChanges != change) return true;  // the program took it back
    }
    state.active = nullptr;
    if (state.appActive) {
        state.appActive = false;
        SendActivateApp(false);
    }
    if (HWND focus = state.focus) {
        state.focus = nullptr;
        if (W(focus)) Send(focus, WM_KILLFOCUS, 0, 0);
    }
    return true;
}

void PassActivationOn(Window& dying);

// A window that is hidden or destroyed gives up the capture and the focus; the active
// window gives activation to its owner or to the next window of the program.
void ForgetWindowFocus(HWND window) {
    State& state = UserState();
    if (state.capture && (state.capture == window || IsChild(window, state.capture)))
        state.capture = nullptr;
    Window* w = W(window);
    if (!w) return;
    if (state.active == window) PassActivationOn(*w);
    if (!(w = W(window))) return;
    if (state.focus && (state.focus == window || IsChild(window, state.focus))) {
        HWND parent = w->parent;
        Window* p = W(parent);
        SetFocus(p && !p->destroying && IsVisibleUp(*p) ? parent : nullptr);
    }
}

void PassActivationOn(Window& dying) {
    HWND window = dying.handle;
    Window* w = &dying;
    HWND next = nullptr;
    Window* owner = W(w->owner);
    if (owner && !owner->destroying && (owner->style & WS_VISIBLE) && !(owner->style & WS_DISABLED))
        next = owner->handle;
    if (!next) {
        for (HWND handle : OwnTopLevels()) {
            Window* o = W(handle);
            if (handle == window || o->destroying || !(o->style & WS_VISIBLE) ||
                (o->style & WS_DISABLED) || o->owner == window)
                continue;
            next = handle;
            break;
        }
    }
    if (next)
        ActivateWindow(next, WA_ACTIVE, true);
    else
        DeactivateApplication(true);
}

}  // namespace winhost::user

using namespace winhost::user;

extern "C" {

HWND WINAPI GetActiveWindow(void) {
    return UserState().active;
}

HWND WINAPI SetActiveWindow(HWND window) {
    HWND old = UserState().active;
    if (!W(window)) return nullptr;
    if (!ActivateWindow(window, WA_ACTIVE, false)) return nullptr;
    return old;
}

HWND WINAPI GetForegroundWindow(void) {
    return UserState().active;
}

BOOL WINAPI SetForegroundWindow(HWND window) {
    return ActivateWindow(window, WA_ACTIVE, false) ? TRUE : FALSE;
}

HWND WINAPI GetFocus(void) {
    return UserState().focus;
}

HWND WINAPI SetFocus(HWND window) {
    State& state = UserState();
    HWND before = state.focus;
    if (!window) {
        if (before) {
            state.focus = nullptr;
            if (W(before)) Send(before, WM_KILLFOCUS, 0, 0);
        }
        return before;
    }
    Window* w = W(window);
    if (!w || w->foreign || w->destroying) return nullptr;
    HWND root = RootWindow(window);
    if (root != state.active && !ActivateWindow(root, WA_ACTIVE, false)) return nullptr;
    if (state.focus == window) return before;
    HWND old = state.focus;
    state.focus = window;
    if (old && W(old)) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (W(window) && state.focus == window)
        Send(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return before;
}

HWND WINAPI GetCapture(void) {
    return UserState().capture;
}

HWND WINAPI SetCapture(HWND window) {
    State& state = UserState();
    HWND old = state.capture;
    Window* w = W(window);
    if (w && !w->foreign) state.capture = window;
    return old;
}

BOOL WINAPI ReleaseCapture(void) {
    UserState().capture = nullptr;
    return TRUE;
}

}  // extern "C"
