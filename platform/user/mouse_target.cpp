// Which window a mouse event at a screen point reaches, found as Windows finds it: the
// top-level windows from the top of the z-order, then down through the children whose
// rectangles hold the point. Each candidate is asked WM_NCHITTEST; one that answers
// HTTRANSPARENT (a group box, a static frame, enabled or not) lets the point through to
// the next window beneath it in the same parent. A disabled child takes no input: its
// parent gets it.
#include "user/mouse_target.h"

#include "user/window_table.h"

namespace winhost::user {
namespace {

LRESULT AskHitTest(HWND window, POINT point) {
    return Send(window, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
}

// Below a window that took the point with `hit`, the child (or deeper) that takes it.
MouseTarget Descend(HWND window, LRESULT hit, POINT point, bool ask) {
    for (int depth = 0; depth < 64; ++depth) {
        Window* at = W(window);
        if (!at || hit != HTCLIENT || (at->style & WS_DISABLED)) break;
        RECT client = ScreenClientRect(*at);
        if (!PtInRect(&client, point)) break;
        HWND deeper = nullptr;
        LRESULT deeperHit = HTCLIENT;
        std::vector<HWND> children = at->children;  // a hit test may change the list
        for (HWND child : children) {
            Window* c = W(child);
            if (!c || !(c->style & WS_VISIBLE)) continue;
            RECT r = ScreenWindowRect(*c);
            if (!PtInRect(&r, point)) continue;
            LRESULT h = ask ? AskHitTest(child, point) : HTCLIENT;
            if (!W(child) || h == HTTRANSPARENT) continue;
            // A disabled control takes no input: the parent keeps the point. (A disabled
            // group box still lets it through to the controls it frames.)
            if (c->style & WS_DISABLED) break;
            deeper = child;
            deeperHit = h;
            break;
        }
        if (!deeper) break;
        window = deeper;
        hit = deeperHit;
    }
    return MouseTarget{window, hit};
}

MouseTarget Find(POINT point, bool ask) {
    std::vector<HWND> tops = UserState().topLevels;
    for (HWND handle : tops) {
        Window* w = W(handle);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        RECT r = ScreenWindowRect(*w);
        if (!PtInRect(&r, point)) continue;
        // Another program's window and a disabled one are not asked: neither answers here.
        if (w->foreign) return MouseTarget{handle, HTCLIENT};
        if (w->style & WS_DISABLED) return MouseTarget{handle, HTERROR};
        LRESULT hit = ask ? AskHitTest(handle, point) : HTCLIENT;
        if (!W(handle) || hit == HTTRANSPARENT) continue;
        return Descend(handle, hit, point, ask);
    }
    return MouseTarget{};
}

}  // namespace

MouseTarget MouseTargetAt(POINT point) {
    return Find(point, true);
}

HWND TopWindowAt(POINT point) {
    return Find(point, false).window;
}

// A press on a window disabled behind a dialog brings that dialog forward instead.
void ActivateEnabledPopup(HWND disabled) {
    std::vector<HWND> tops = UserState().topLevels;
    for (HWND handle : tops) {
        Window* w = W(handle);
        if (!w || w->owner != disabled || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED))
            continue;
        ActivateWindow(handle, WA_CLICKACTIVE, false);
        return;
    }
}

}  // namespace winhost::user
