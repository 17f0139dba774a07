// Window positions: the window and client rectangles, the mapping between a window's
// coordinates and the screen's, the frame around the client area, moving, sizing and the
// z-order of top-level windows.
#include "user/mouse_target.h"
#include "user/window_table.h"

namespace winhost::user {

// The handle must not be in the list yet, or it would stand there twice; SetWindowPos takes it out
// first.
void InsertTopLevel(Window& w) {
    auto& order = UserState().topLevels;
    // A new window goes to the top of its band: top-most windows above all others.
    auto at = order.begin();
    // Skips the leading run of top-most windows. With T1, T2, A in the list, a normal window lands
    // between T2 and A, while a top-most one goes in front of T1.
    if (!w.topmost)
        while (at != order.end() && W(*at) && W(*at)->topmost) ++at;
    order.insert(at, w.handle);
}

// The client rectangle after the window procedure's WM_NCCALCSIZE.
void CalcClient(Window& w) {
    // The procedure gets the window rectangle moved to 0,0, so its answer is already relative to
    // the window's corner, as Window::client requires.
    RECT r{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
    NCCALCSIZE_PARAMS params{};
    params.rgrc[0] = r;
    // With wParam FALSE the message carries a single RECT, which the procedure shrinks in place.
    Send(w.handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&params.rgrc[0]));
    Window* again = W(w.handle);
    if (!again) return;
    RECT c = params.rgrc[0];
    // A frame larger than the window would turn the rectangle inside out. It collapses to zero
    // width or height instead, so sizes computed from it are not negative.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    again->client = c;
}

// Works with ClientOrigin by mutual recursion up the parents, ending at a window without one. For
// a parent at 100,50 with its client area at 4,23, a child at 10,10 has its origin at 114,83.
POINT WindowOrigin(const Window& w) {
    POINT p{w.rect.left, w.rect.top};
    if (w.parent)
        if (Window* parent = W(w.parent)) {
            POINT o = ClientOrigin(*parent);
            p.x += o.x;
            p.y += o.y;
        }
    return p;
}

POINT ClientOrigin(const Window& w) {
    POINT p = WindowOrigin(w);
    p.x += w.client.left;
    p.y += w.client.top;
    return p;
}

// The position comes from the parent chain but the size from rect, since moving between coordinate
// systems does not change the size.
RECT ScreenWindowRect(const Window& w) {
    POINT o = WindowOrigin(w);
    return RECT{o.x, o.y, o.x + (w.rect.right - w.rect.left), o.y + (w.rect.bottom - w.rect.top)};
}

RECT ScreenClientRect(const Window& w) {
    POINT o = ClientOrigin(w);
    return RECT{o.x, o.y, o.x + (w.client.right - w.client.left),
                o.y + (w.client.bottom - w.client.top)};
}

// Windows 3.1 frames: a thick frame, else a dialog frame (WS_DLGFRAME without WS_BORDER, or
// the modal-frame extended style), else a one-pixel border; the caption below the frame's
// top edge, then the menu bar.
RECT DefaultClientRect(const RECT& r, DWORD style, DWORD exStyle, bool menu) {
    RECT c = r;
    int frameX = 0, frameY = 0;
    // The tests run from the thickest frame down and one frame at most is applied, so
    // WS_THICKFRAME wins over the dialog and border bits.
    if (style & WS_THICKFRAME) {
        frameX = GetSystemMetrics(SM_CXFRAME);
        frameY = GetSystemMetrics(SM_CYFRAME);
    } else if (((style & WS_DLGFRAME) && !(style & WS_BORDER)) || (exStyle & WS_EX_DLGMODALFRAME)) {
        frameX = GetSystemMetrics(SM_CXDLGFRAME);
        frameY = GetSystemMetrics(SM_CYDLGFRAME);
    } else if (style & WS_BORDER) {
        // A plain WS_CAPTION window comes here, because that style sets WS_BORDER and WS_DLGFRAME
        // together and so fails the dialog test.
        frameX = GetSystemMetrics(SM_CXBORDER);
        frameY = GetSystemMetrics(SM_CYBORDER);
    }
    c.left += frameX;
    c.right -= frameX;
    c.top += frameY;
    c.bottom -= frameY;
    // WS_CAPTION is two bits, so both must be compared; a plain nonzero test would give a caption
    // to any bordered window. One border height is taken off: metrics of 20 and 1 add 19.
    if ((style & WS_CAPTION) == WS_CAPTION)
        c.top += GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER);
    // A child window has no menu bar, whatever the caller passes.
    if (menu && !(style & WS_CHILD)) c.top += GetSystemMetrics(SM_CYMENU);
    if (style & WS_VSCROLL) c.right -= GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) c.bottom -= GetSystemMetrics(SM_CYHSCROLL);
    // A window smaller than its frame, caption and bars gets an empty client area rather than a
    // negative one.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

}  // namespace winhost::user

using namespace winhost::user;

extern "C" {

// The point is in the parent's client coordinates. The result is null outside the client area and
// the parent itself where no child is hit.
HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point) {
    Window* p = W(parent);
    if (!p) return nullptr;
    RECT client{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
    if (!PtInRect(&client, point)) return nullptr;
    POINT screen = point;
    ClientToScreen(parent, &screen);
    // The list runs from the top of the z-order, so the first hit is the child in front. Direct
    // children are tested, hidden ones included, but not their own children.
    for (HWND child : p->children) {
        Window* c = W(child);
        if (!c) continue;
        RECT r = ScreenWindowRect(*c);
        if (PtInRect(&r, screen)) return child;
    }
    return parent;
}

// The window that a mouse event at the point would reach (see mouse_target.cpp).
HWND WINAPI WindowFromPoint(POINT point) {
    return MouseTargetAt(point).window;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
    Window* w = W(window);
    if (!w || !rect) return FALSE;
    *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
    Window* w = W(window);
    if (!w || !rect) return FALSE;
    *rect = ScreenWindowRect(*w);
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND window, LPPOINT point) {
    Window* w = W(window);
    if (!w || !point) return FALSE;
    POINT o = ClientOrigin(*w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND window, LPPOINT point) {
    Window* w = W(window);
    if (!w || !point) return FALSE;
    POINT o = ClientOrigin(*w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    // A handle without a window keeps the origin 0,0, which makes that side screen coordinates.
    POINT a{0, 0}, b{0, 0};
    if (Window* f = W(from)) a = ClientOrigin(*f);
    if (Window* t = W(to)) b = ClientOrigin(*t);
    // From a client area at 100,50 to one at 30,20, every point shifts by 70,30.
    LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The shift is returned with x in the low word and y in the high word, even when points is
    // null and nothing was moved.
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    // The frame is what DefaultClientRect takes away from a large rectangle.
    RECT big{0, 0, 10000, 10000};
    // Scroll bar styles are masked out because this call leaves no room for them. The rectangle is
    // large enough that the clamping in DefaultClientRect does not come into play.
    RECT c = DefaultClientRect(big, style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, menu != 0);
    // Turns a wanted client rectangle into the window rectangle around it. With a frame of 4,
    // c.left is 4 and c.right 9996, so both sides grow by 4.
    rect->left -= c.left;
    rect->top -= c.top;
    rect->right += big.right - c.right;
    rect->bottom += big.bottom - c.bottom;
    return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
    return AdjustWindowRectEx(rect, style, menu, 0);
}

BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = W(window);
    if (!w || w->foreign) return FALSE;
    WINDOWPOS pos{window, insertAfter, x, y, cx, cy, flags};
    // Filling in the present values gives the procedure a complete WINDOWPOS, and makes the
    // comparison below see no move or no new size.
    if (flags & SWP_NOMOVE) {
        pos.x = w->rect.left;
        pos.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        pos.cx = w->rect.right - w->rect.left;
        pos.cy = w->rect.bottom - w->rect.top;
    }
    if (pos.cx < 0) pos.cx = 0;
    if (pos.cy < 0) pos.cy = 0;
    Send(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    // The procedure may have destroyed the window, so the pointer is fetched again after each
    // message before it is used.
    if (!(w = W(window))) return FALSE;
    // Compared after the message, because the procedure may have changed the position or size in
    // pos.
    bool moved = pos.x != w->rect.left || pos.y != w->rect.top;
    bool sized = pos.cx != w->rect.right - w->rect.left || pos.cy != w->rect.bottom - w->rect.top;
    if (moved || sized) {
        w->rect = RECT{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
        // Must follow the new rect, since the client area is worked out from it, and come before
        // the repaint, which needs the new client area.
        CalcClient(*w);
        if (!(w = W(window))) return FALSE;
        if (!(flags & SWP_NOREDRAW)) InvalidateWindow(*w, nullptr, true, true);
    }
    if (!(flags & SWP_NOZORDER) && !w->parent) {
        State& state = UserState();
        // The band is settled before the reinsertion below, because InsertTopLevel reads topmost
        // to choose the place.
        if (insertAfter == HWND_TOPMOST) {
            w->exStyle |= WS_EX_TOPMOST;
            w->topmost = true;
        } else if (insertAfter == HWND_NOTOPMOST) {
            w->exStyle &= ~WS_EX_TOPMOST;
            w->topmost = false;
        }
        // Taken out first so that the handle stands in the list once.
        EraseFrom(state.topLevels, window);
        if (insertAfter == HWND_BOTTOM)
            state.topLevels.push_back(window);
        else
            InsertTopLevel(*w);
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (flags & SWP_HIDEWINDOW)
        ShowWindow(window, SW_HIDE);
    else if (!(flags & SWP_NOACTIVATE) && !W(window)->parent)
        ActivateWindow(window, WA_ACTIVE, false);
    // Showing or activating runs window procedures that may destroy the window. The position had
    // been applied by then, so the call still succeeds.
    if (!W(window)) return TRUE;
    if (moved || sized || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)))
        Send(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    // The null insertAfter has no effect, because SWP_NOZORDER skips the z-order step.
    // SWP_NOACTIVATE keeps a move from changing the active window.
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL WINAPI BringWindowToTop(HWND window) {
    // The zeros are ignored under SWP_NOMOVE and SWP_NOSIZE. Without SWP_NOACTIVATE, a top-level
    // window is also activated.
    return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

}  // extern "C"
