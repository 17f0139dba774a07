// DefWindowProc: what Windows does with a message the window procedure passes on.
#include <algorithm>
#include <cstring>

#include <win/gdi.h>

#include "user/window_table.h"

namespace winhost::user {
namespace {

// Supplies the default result for window messages, working on the Window record that W() finds for
// a handle. DefWindowProcA answers from the record, changes it, or sends further messages:
// SC_CLOSE becomes WM_CLOSE, which becomes DestroyWindow. HitTest and EraseBackground do the
// geometry and the painting for WM_NCHITTEST and WM_ERASEBKGND. A message without a case, or a
// handle without a record, yields 0.
LRESULT HitTest(Window& w, POINT screen) {
    RECT r = ScreenWindowRect(w);
    if (!PtInRect(&r, screen)) return HTNOWHERE;
    RECT c = ScreenClientRect(w);
    if (PtInRect(&c, screen)) return HTCLIENT;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a window
    // with just a border has no caption.
    if ((w.style & WS_CAPTION) == WS_CAPTION) {
        int frame = (w.style & WS_THICKFRAME) ? GetSystemMetrics(SM_CYFRAME) : 1;
        // With the window's top at 100, a frame of 4 and a caption metric of 19 this is 122, so
        // rows 104 to 121 belong to the caption.
        int captionBottom = r.top + frame + GetSystemMetrics(SM_CYCAPTION) - 1;
        if (screen.y >= r.top + frame && screen.y < captionBottom) {
            if ((w.style & WS_SYSMENU) && screen.x < r.left + frame + GetSystemMetrics(SM_CXSIZE))
                return HTSYSMENU;
            return HTCAPTION;
        }
        if (w.menu && screen.y >= captionBottom && screen.y < c.top) return HTMENU;
    }
    // The scroll bars lie just outside the client area. The corner where both would meet matches
    // neither test and becomes HTBORDER, like the rest of the frame.
    if ((w.style & WS_VSCROLL) && screen.x >= c.right && screen.y >= c.top && screen.y < c.bottom)
        return HTVSCROLL;
    if ((w.style & WS_HSCROLL) && screen.y >= c.bottom && screen.x >= c.left && screen.x < c.right)
        return HTHSCROLL;
    return HTBORDER;
}

// A class brush may be a system colour index plus one, as Windows allows.
void EraseBackground(Window& w, HDC dc) {
    HBRUSH brush = w.cls->background;
    if (!brush || !dc) return;
    RECT rect{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
    auto value = reinterpret_cast<uintptr_t>(brush);
    // Values this small are colour indices, not handles: COLOR_WINDOW is 5, so a class brush of 6
    // means GetSysColor(5). The brush made for it is deleted here, while a real class brush stays
    // with its class.
    if (value >= 1 && value <= COLOR_BTNHIGHLIGHT + 1) {
        HBRUSH solid = CreateSolidBrush(GetSysColor(static_cast<int>(value - 1)));
        FillRect(dc, &rect, solid);
        DeleteObject(solid);
        return;
    }
    FillRect(dc, &rect, brush);
}

}  // namespace
}  // namespace winhost::user

using namespace winhost::user;

extern "C" {

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(window);
    if (!w) return 0;
    switch (message) {
        // Zero here would make the window's creation fail.
        case WM_NCCREATE:
            return TRUE;
        // The rectangle comes in as the window's and goes out as its client area.
        // NCCALCSIZE_PARAMS starts with that same rectangle, so one cast serves both forms of the
        // message.
        case WM_NCCALCSIZE: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (rect) *rect = DefaultClientRect(*rect, w->style, w->exStyle, w->menu != nullptr);
            return 0;
        }
        // The casts keep the sign: a low word of 0xFFF6 is x = -10, left of the screen's origin,
        // not 65526.
        case WM_NCHITTEST:
            return HitTest(
                *w, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of wParam are reserved for the system, so they are masked off:
            // 0xF063 still means SC_CLOSE, 0xF060.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    // Sent rather than destroying the window at once, so that the program's own
                    // WM_CLOSE handler can ask or refuse.
                    SendMessageA(window, WM_CLOSE, 0, 0);
                    return 0;
                case SC_MINIMIZE:
                    ShowWindow(window, SW_MINIMIZE);
                    return 0;
                case SC_MAXIMIZE:
                    ShowWindow(window, SW_SHOWMAXIMIZED);
                    return 0;
                case SC_RESTORE:
                    ShowWindow(window, SW_RESTORE);
                    return 0;
                default:
                    return 0;
            }
        case WM_NCACTIVATE:
            w->ncActive = wParam != 0;
            return TRUE;
        case WM_ACTIVATE:
            // A nonzero high word means that the window is minimized, and then it does not get the
            // focus.
            if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(window);
            return 0;
        case WM_MOUSEACTIVATE:
            if (w->parent) {
                LRESULT r = SendMessageA(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
                if (r) return r;
            }
            return MA_ACTIVATE;
        case WM_SETCURSOR:
            // A child asks its parent first; in the client area the class cursor is set
            // (none when the class has none, so the program's own SetCursor stays).
            if (w->parent && W(w->parent) && SendMessageA(w->parent, WM_SETCURSOR, wParam, lParam))
                return TRUE;
            if (LOWORD(lParam) == HTCLIENT) {
                if (w->cls->cursor) SetCursor(w->cls->cursor);
                return w->cls->cursor ? TRUE : FALSE;
            }
            // HTERROR is -2 and arrives as the word 0xFFFE; without the signed cast the two would
            // never compare equal.
            if (static_cast<SHORT>(LOWORD(lParam)) != HTERROR)
                SetCursor(LoadCursorA(nullptr, IDC_ARROW));
            return FALSE;
        case WM_ERASEBKGND:
            // Zero reports that the background was not erased, which BeginPaint hands on in
            // fErase.
            if (!w->cls->background) return 0;
            EraseBackground(*w, reinterpret_cast<HDC>(wParam));
            return 1;
        // BeginPaint validates the update region even though nothing is drawn; otherwise WM_PAINT
        // would come again and again.
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
            return 0;
        }
        // A null pointer sets an empty text. Nothing is repainted here, so a control such as
        // StaticProc invalidates itself afterwards.
        case WM_SETTEXT: {
            auto* text = reinterpret_cast<const char*>(lParam);
            w->text = text ? text : "";
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<char*>(lParam);
            if (!buffer || wParam == 0) return 0;
            // wParam counts the terminating zero. For "Static" and wParam 4, n is 3: the buffer
            // gets "Sta" and a zero, and 3 is returned. The check for 0 above keeps the
            // subtraction from wrapping.
            size_t n = std::min(w->text.size(), static_cast<size_t>(wParam - 1));
            std::memcpy(buffer, w->text.data(), n);
            buffer[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        // WM_MOVE and WM_SIZE are sent from here, so a window procedure that keeps this message to
        // itself does not get them from this path.
        case WM_WINDOWPOSCHANGED: {
            auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (!pos) return 0;
            if (!(pos->flags & SWP_NOMOVE))
                SendMessageA(
                    window, WM_MOVE, 0,
                    MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
            // The WM_MOVE handler may have destroyed the window, so the record is looked up again
            // before its size is read.
            if (!(pos->flags & SWP_NOSIZE) && (w = W(window)))
                SendMessageA(
                    window, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
            return 0;
        }
        // Bit 29 of lParam is set while Alt is down. The command goes to the root window, because
        // the focus may be in a child.
        case WM_SYSKEYDOWN:
            // Alt+F4 closes the top-level window, as from its system menu.
            if (wParam == VK_F4 && (lParam & (1L << 29)))
                SendMessageA(RootWindow(window), WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOR: {
            auto dc = reinterpret_cast<HDC>(wParam);
            if (dc) {
                SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
                SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            }
            // A stock brush, so the control that asked has nothing to delete.
            return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
        }
        case WM_CANCELMODE:
            if (GetCapture() == window) ReleaseCapture();
            return 0;
        case WM_QUERYENDSESSION:
        case WM_QUERYOPEN:
            return TRUE;
        default:
            return 0;
    }
}

LRESULT WINAPI DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // extern "C"
