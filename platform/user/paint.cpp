// The update region of each window (kept as one rectangle), WM_PAINT and BeginPaint.
#include <win/gdi.h>

#include "user/window_table.h"

namespace winhost::user {
namespace {

// The result has its corner at 0,0, which is the coordinate system `update` is kept in. A client
// of (100, 50, 300, 200) gives (0, 0, 200, 150).
RECT WholeClient(const Window& w) {
    return RECT{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
}

// A window waiting for WM_PAINT, parents before their children, top-level windows in
// z-order.
HWND Candidate(HWND handle, HWND filter) {
    Window* w = W(handle);
    // A hidden window ends the search for its whole subtree, so a pending child below it keeps its
    // flag but is not found until the parent is visible.
    if (!w || !(w->style & WS_VISIBLE) || w->foreign) return nullptr;
    if (w->needsPaint && FilterMatches(filter, handle)) return handle;
    for (HWND child : w->children)
        if (HWND found = Candidate(child, filter)) return found;
    return nullptr;
}

}  // namespace

void InvalidateWindow(Window& w, const RECT* clientRect, bool erase, bool children) {
    RECT whole = WholeClient(w);
    RECT add = whole;
    // A null rectangle means the whole client area. One that lies outside it marks nothing, here
    // or in the children.
    if (clientRect && !IntersectRect(&add, clientRect, &whole)) return;
    if (IsRectEmpty(&add)) return;
    // `update` has meaning only while `needsPaint` is set. Merging gives the bounding box: (0, 0,
    // 10, 10) with (90, 90, 100, 100) becomes (0, 0, 100, 100).
    if (w.needsPaint)
        UnionRect(&w.update, &w.update, &add);
    else
        w.update = add;
    // Must run before the flag is set, so that only the change from clean to pending is reported.
    if (!w.needsPaint) NoteArrived(QS_PAINT);
    w.needsPaint = true;
    // An erase request sticks: a later call without `erase` does not cancel it.
    w.needsErase = w.needsErase || erase;
    // Children are part of their parent's picture unless it clips them.
    if (!children || (w.style & WS_CLIPCHILDREN)) return;
    // The area goes to screen coordinates and then into each child's own. With the origin at (100,
    // 100), (10, 10, 50, 50) becomes (110, 110, 150, 150); a child client at (130, 120, 200, 200)
    // gets (0, 0, 20, 30).
    POINT origin = ClientOrigin(w);
    for (HWND child : w.children) {
        Window* c = W(child);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        RECT area = add;
        OffsetRect(&area, origin.x, origin.y);
        RECT cr = ScreenClientRect(*c);
        RECT overlap;
        if (!IntersectRect(&overlap, &area, &cr)) continue;
        OffsetRect(&overlap, -cr.left, -cr.top);
        InvalidateWindow(*c, &overlap, erase, true);
    }
}

HWND PaintCandidate(HWND filter) {
    for (HWND handle : UserState().topLevels)
        if (HWND found = Candidate(handle, filter)) return found;
    return nullptr;
}

bool AnyPaintPending(HWND filter) {
    return PaintCandidate(filter) != nullptr;
}

}  // namespace winhost::user

using namespace winhost::user;

extern "C" {

BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    if (!window) {
        // With no window given, `rect` is ignored and each top-level window that is not foreign is
        // invalidated whole.
        for (HWND handle : UserState().topLevels)
            if (Window* w = W(handle); w && !w->foreign) InvalidateWindow(*w, nullptr, erase, true);
        return TRUE;
    }
    Window* w = W(window);
    if (!w) return FALSE;
    InvalidateWindow(*w, rect, erase != 0, true);
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND window, const RECT* rect) {
    Window* w = W(window);
    if (!w) return FALSE;
    if (!rect) {
        w->needsPaint = false;
        w->needsErase = false;
        return TRUE;
    }
    // One rectangle stands for the region: validating all of it ends the painting.
    RECT both;
    UnionRect(&both, rect, &w->update);
    // The union equals `rect` only if `rect` covers the update. For an update of (10, 10, 50, 50),
    // (0, 0, 60, 60) ends it, while (10, 10, 50, 30) leaves all of it pending.
    if (EqualRect(&both, rect)) {
        w->needsPaint = false;
        w->needsErase = false;
    }
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase) {
    Window* w = W(window);
    if (!w) return FALSE;
    if (rect) {
        if (w->needsPaint)
            *rect = w->update;
        else
            SetRectEmpty(rect);
    }
    if (erase && w->needsPaint && w->needsErase) {
        HDC dc = GetDC(window);
        IntersectClipRect(dc, w->update.left, w->update.top, w->update.right, w->update.bottom);
        w->needsErase = !SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        ReleaseDC(window, dc);
    }
    return w->needsPaint ? TRUE : FALSE;
}

BOOL WINAPI UpdateWindow(HWND window) {
    Window* w = W(window);
    if (!w) return FALSE;
    if (w->needsPaint && IsVisibleUp(*w)) SendMessageA(window, WM_PAINT, 0, 0);
    // The WM_PAINT handler may have destroyed the window, so the handle is looked up again before
    // its children are read.
    if (!(w = W(window))) return TRUE;
    // Iterates over a copy because painting can change the list; a child destroyed meanwhile fails
    // its own lookup.
    std::vector<HWND> children = w->children;
    for (HWND child : children) UpdateWindow(child);
    return TRUE;
}

BOOL WINAPI RedrawWindow(HWND window, const RECT* update, HRGN, UINT flags) {
    Window* w = W(window);
    if (!w) return FALSE;
    // Invalidation comes before the update, so one call with both flags paints the new area at
    // once.
    if (flags & RDW_INVALIDATE)
        InvalidateWindow(*w, update, (flags & RDW_ERASE) != 0, !(flags & RDW_NOCHILDREN));
    if (flags & RDW_VALIDATE) ValidateRect(window, update);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(window);
    return TRUE;
}

HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    Window* w = W(window);
    if (!w || !paint) return nullptr;
    *paint = PAINTSTRUCT{};
    paint->rcPaint = w->needsPaint ? w->update : RECT{0, 0, 0, 0};
    bool erase = w->needsPaint && w->needsErase;
    // Cleared before any message is sent, so an invalidation made while erasing or painting marks
    // the window anew instead of being lost.
    w->needsPaint = false;
    w->needsErase = false;
    // As on Windows, the context paints only what was invalid: the erase and the painting
    // leave the rest of the window as it is.
    HDC dc = GetDC(window);
    // With nothing pending, `rcPaint` is empty and the clip lets no drawing through.
    IntersectClipRect(dc, paint->rcPaint.left, paint->rcPaint.top, paint->rcPaint.right,
                      paint->rcPaint.bottom);
    paint->hdc = dc;
    paint->fErase = TRUE;
    // `fErase` ends up TRUE only when the handler answered zero, which leaves the background to
    // the painting code.
    if (erase)
        paint->fErase =
            SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    else
        paint->fErase = FALSE;
    return dc;
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (!paint) return FALSE;
    // Only the context is released; the update state was already settled in BeginPaint.
    if (paint->hdc) ReleaseDC(window, paint->hdc);
    return TRUE;
}

}  // extern "C"
