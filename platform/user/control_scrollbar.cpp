// The SCROLLBAR class (SBS_VERT and SBS_HORZ controls): arrows, page areas and the thumb
// send WM_VSCROLL (WM_HSCROLL) with SB_LINEUP ... SB_THUMBPOSITION and SB_ENDSCROLL to the
// parent; SetScrollRange/SetScrollPos/GetScrollPos work on it (SB_CTL) and keep the values
// of a window's own scroll bars (SB_VERT, SB_HORZ).
#include <algorithm>
#include <map>

#include "control_classes.h"
#include "control_common.h"

namespace winhost::controls {
namespace {

// Serves both maps below. The last three fields matter to scroll bar controls alone, while a
// window's own bars use the range and position.
struct BarState {
    int minimum = 0;
    int maximum = 100;
    int position = 0;
    bool focused = false;
    int pressed = -1;       // the scroll code held down with the mouse, or -1
    bool dragging = false;  // the thumb is being dragged
};

// Entries appear at WM_NCCREATE and go at WM_NCDESTROY. BarOf searches with find, so asking about
// a window that is no scroll bar adds nothing.
std::map<HWND, BarState>& Controls() {
    static std::map<HWND, BarState> states;
    return states;
}

// The scroll bars of ordinary windows (WS_VSCROLL, WS_HSCROLL): only their values.
std::map<std::pair<HWND, int>, BarState>& WindowBars() {
    // The SB_VERT or SB_HORZ code is part of the key, so one window's two bars keep separate
    // values.
    static std::map<std::pair<HWND, int>, BarState> bars;
    return bars;
}

// SBS_HORZ is 0 and cannot be tested for, so a bar without SBS_VERT is horizontal.
bool Vertical(HWND bar) {
    return Style(bar) & SBS_VERT;
}

// Client rectangles, used for both drawing and hit testing. The thumb stays all zero when there is
// no room or no range for one.
struct Parts {
    RECT back, forward, track, thumb;
};

// A vertical bar 16 wide and 132 long has arrows of 16 and a track from 16 to 116. At position 50
// of 0..100 the offset is (100 - 16) * 50 / 100 = 42, so the square thumb lies from 58 to 74.
Parts PartsOf(HWND bar, const BarState& state) {
    RECT r;
    GetClientRect(bar, &r);
    Parts parts{};
    bool vertical = Vertical(bar);
    int length = vertical ? r.bottom - r.top : r.right - r.left;
    int across = vertical ? r.right - r.left : r.bottom - r.top;
    // At most half the length, so the arrows meet but do not overlap: a bar 16 by 20 gets two
    // arrows of 10 and no track.
    int arrow = std::min(across, length / 2);
    if (vertical) {
        parts.back = RECT{r.left, r.top, r.right, r.top + arrow};
        parts.forward = RECT{r.left, r.bottom - arrow, r.right, r.bottom};
        parts.track = RECT{r.left, parts.back.bottom, r.right, parts.forward.top};
    } else {
        parts.back = RECT{r.left, r.top, r.left + arrow, r.bottom};
        parts.forward = RECT{r.right - arrow, r.top, r.right, r.bottom};
        parts.track = RECT{parts.back.right, r.top, parts.forward.left, r.bottom};
    }
    int trackLength =
        vertical ? parts.track.bottom - parts.track.top : parts.track.right - parts.track.left;
    int range = state.maximum - state.minimum;
    // A bar too short for a thumb (the era's spin buttons) has arrows only.
    if (trackLength > arrow && range > 0) {
        // The thumb's own length is taken off the travel, so the maximum position ends it flush
        // with the far arrow. SetPosition keeps the position within the range, and so the thumb
        // within the track.
        int offset = (trackLength - arrow) * (state.position - state.minimum) / range;
        parts.thumb = vertical ? RECT{r.left, parts.track.top + offset, r.right,
                                      parts.track.top + offset + arrow}
                               : RECT{parts.track.left + offset, r.top,
                                      parts.track.left + offset + arrow, r.bottom};
    }
    return parts;
}

// Tells the parent what the user asked for and waits for its answer. The bar does not move its own
// position on mouse or keys: the parent must set it, with SetScrollPos or SBM_SETPOS. The position
// travels in the message's high word, so only its low 16 bits arrive.
void SendScroll(HWND bar, int code, int position) {
    HWND parent = GetParent(bar);
    if (!parent) return;
    SendMessageA(parent, Vertical(bar) ? WM_VSCROLL : WM_HSCROLL,
                 MAKEWPARAM(code, static_cast<WORD>(position)), reinterpret_cast<LPARAM>(bar));
}

// A pressed box gets a sunken edge, and its arrow shifts one pixel right and down.
void DrawArrowBox(HDC dc, const RECT& box, int direction, bool pressed) {
    // direction: 0 up, 1 down, 2 left, 3 right
    Fill(dc, box, kFace);
    Frame(dc, box, kFrame);
    RECT inner{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    Raised(dc, inner, 1, pressed);
    int cx = (box.left + box.right) / 2 + (pressed ? 1 : 0);
    int cy = (box.top + box.bottom) / 2 + (pressed ? 1 : 0);
    // A quarter of the shorter side, never 0: a box of 16 gives 4 lines, 1, 3, 5 and 7 pixels
    // wide.
    int size = std::max(1, std::min<int>(box.right - box.left, box.bottom - box.top) / 4);
    for (int i = 0; i < size; ++i) {
        switch (direction) {
            case 0:
                Fill(dc, RECT{cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1},
                     kFrame);
                break;
            case 1:
                // Mirrors the upward arrow, growing from the tip at the bottom: with size 4 and cy
                // 10 the lines run from 12 up to 9.
                Fill(dc, RECT{cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1},
                     kFrame);
                break;
            case 2:
                Fill(dc, RECT{cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1},
                     kFrame);
                break;
            default:
                Fill(dc, RECT{cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1},
                     kFrame);
                break;
        }
    }
}

// Rebuilds the parts from the current state, so the caller just has to invalidate after a change.
// SB_LINEUP is 0, which is why `pressed` uses -1 for none.
void Draw(HWND bar, HDC dc, const BarState& state) {
    Parts parts = PartsOf(bar, state);
    bool vertical = Vertical(bar);
    Fill(dc, parts.track, kFace);
    // When the arrows fill the bar there is no track to frame.
    if (parts.track.right > parts.track.left && parts.track.bottom > parts.track.top)
        Frame(dc, parts.track, kFrame);
    DrawArrowBox(dc, parts.back, vertical ? 0 : 2, state.pressed == SB_LINEUP);
    DrawArrowBox(dc, parts.forward, vertical ? 1 : 3, state.pressed == SB_LINEDOWN);
    if (parts.thumb.right > parts.thumb.left) {
        Fill(dc, parts.thumb, kFace);
        Frame(dc, parts.thumb, kFrame);
        Raised(dc,
               RECT{parts.thumb.left + 1, parts.thumb.top + 1, parts.thumb.right - 1,
                    parts.thumb.bottom - 1},
               1, false);
    }
}

// The reverse of PartsOf, with the thumb's middle placed under the mouse. In a bar with its track
// from 16 to 116 and a thumb of 16, y 66 gives 66 - 16 - 8 = 42 of 84, so position 50 of 0..100.
int PositionAt(HWND bar, const BarState& state, POINT at) {
    Parts parts = PartsOf(bar, state);
    bool vertical = Vertical(bar);
    int thumb =
        vertical ? parts.thumb.bottom - parts.thumb.top : parts.thumb.right - parts.thumb.left;
    int start = vertical ? parts.track.top : parts.track.left;
    int length =
        (vertical ? parts.track.bottom - parts.track.top : parts.track.right - parts.track.left) -
        thumb;
    // Without room to move the thumb, the position stays and the division below is avoided.
    if (length <= 0) return state.position;
    int offset = (vertical ? at.y : at.x) - start - thumb / 2;
    // A captured mouse can be far outside the bar; it then gives one end of the range.
    offset = std::clamp(offset, 0, length);
    return state.minimum + (state.maximum - state.minimum) * offset / length;
}

// Orders the two ends first, because std::clamp needs the lower one first and callers may set a
// minimum above the maximum.
void SetPosition(BarState& state, int position) {
    state.position = std::clamp(position, std::min(state.minimum, state.maximum),
                                std::max(state.minimum, state.maximum));
}

// Turns mouse and keys into scroll codes for the parent, and answers the SBM_ messages from the
// stored values. Cases that break pass on to DefWindowProcA.
LRESULT CALLBACK ScrollBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            Controls()[bar] = BarState{};
            break;
        case WM_NCDESTROY:
            Controls().erase(bar);
            ForgetControl(bar);
            break;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        // wParam is the new position, clamped to the range; lParam asks for a repaint. The answer
        // is the position before the change.
        case SBM_SETPOS: {
            auto& state = Controls()[bar];
            int old = state.position;
            SetPosition(state, static_cast<int>(wParam));
            if (lParam) InvalidateRect(bar, nullptr, FALSE);
            return old;
        }
        case SBM_GETPOS:
            return Controls()[bar].position;
        case SBM_SETRANGE:
        case SBM_SETRANGEREDRAW: {
            auto& state = Controls()[bar];
            state.minimum = static_cast<int>(wParam);
            state.maximum = static_cast<int>(lParam);
            // A narrower range pulls the position along: 50 becomes 10 when the range turns to
            // 0..10.
            SetPosition(state, state.position);
            if (message == SBM_SETRANGEREDRAW) InvalidateRect(bar, nullptr, FALSE);
            return 0;
        }
        case SBM_GETRANGE: {
            const auto& state = Controls()[bar];
            // Either pointer may be null when the caller wants one end alone.
            if (wParam) *reinterpret_cast<LPINT>(wParam) = state.minimum;
            if (lParam) *reinterpret_cast<LPINT>(lParam) = state.maximum;
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            auto& state = Controls()[bar];
            POINT at{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
            Parts parts = PartsOf(bar, state);
            bool vertical = Vertical(bar);
            // Stays -1 for a press on the thumb, which starts a drag and sends nothing yet.
            int code = -1;
            // The line and page codes have the same values as their left and right counterparts,
            // so one set serves both directions.
            if (PtInRect(&parts.back, at))
                code = SB_LINEUP;
            else if (PtInRect(&parts.forward, at))
                code = SB_LINEDOWN;
            else if (PtInRect(&parts.thumb, at))
                state.dragging = true;
            else if (PtInRect(&parts.track, at))
                code = (vertical ? at.y < parts.thumb.top : at.x < parts.thumb.left) ? SB_PAGEUP
                                                                                     : SB_PAGEDOWN;
            // With the capture, the moves and the release reach the bar even when the mouse has
            // left it; without it a drag could stay unfinished.
            SetCapture(bar);
            // Stored before SendScroll, because the parent's handler runs inside that call and may
            // have the bar repainted.
            state.pressed = code;
            InvalidateRect(bar, nullptr, FALSE);
            if (code >= 0) SendScroll(bar, code, 0);
            return 0;
        }
        case WM_MOUSEMOVE: {
            auto& state = Controls()[bar];
            if (!state.dragging) break;
            POINT at{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
            // Reports where the thumb would be without storing it; the thumb follows when the
            // parent sets the position.
            SendScroll(bar, SB_THUMBTRACK, PositionAt(bar, state, at));
            return 0;
        }
        case WM_LBUTTONUP: {
            auto& state = Controls()[bar];
            // A release that did not begin with a press on this bar is left to DefWindowProcA.
            if (state.pressed < 0 && !state.dragging) break;
            POINT at{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
            bool dragged = state.dragging;
            // The position and the drag flag are read first and the state is reset before the
            // parent is told, so a handler that comes back to the bar finds it at rest.
            int position = PositionAt(bar, state, at);
            state.pressed = -1;
            state.dragging = false;
            ReleaseCapture();
            InvalidateRect(bar, nullptr, FALSE);
            // The final position goes out before SB_ENDSCROLL, which closes a drag and an arrow or
            // page press alike.
            if (dragged) SendScroll(bar, SB_THUMBPOSITION, position);
            SendScroll(bar, SB_ENDSCROLL, 0);
            return 0;
        }
        // Both pairs of arrow keys work whichever way the bar lies, and holding a key repeats the
        // code through the keyboard's own repeat.
        case WM_KEYDOWN: {
            int code = -1;
            switch (wParam) {
                case VK_UP:
                case VK_LEFT:
                    code = SB_LINEUP;
                    break;
                case VK_DOWN:
                case VK_RIGHT:
                    code = SB_LINEDOWN;
                    break;
                case VK_PRIOR:
                    code = SB_PAGEUP;
                    break;
                case VK_NEXT:
                    code = SB_PAGEDOWN;
                    break;
                case VK_HOME:
                    code = SB_TOP;
                    break;
                case VK_END:
                    code = SB_BOTTOM;
                    break;
                default:
                    break;
            }
            if (code < 0) break;
            SendScroll(bar, code, 0);
            return 0;
        }
        case WM_KEYUP:
            // The same keys that WM_KEYDOWN answers, so their scrolling also ends with
            // SB_ENDSCROLL.
            if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_RIGHT ||
                wParam == VK_PRIOR || wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END) {
                SendScroll(bar, SB_ENDSCROLL, 0);
                return 0;
            }
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            Controls()[bar].focused = message == WM_SETFOCUS;
            return 0;
        case WM_ENABLE:
            InvalidateRect(bar, nullptr, FALSE);
            return 0;
        case WM_ERASEBKGND:
            // Draw covers the arrows and the track itself, so nothing is erased beforehand.
            return 1;
        case WM_PAINT: {
            Paint paint(bar);
            Draw(bar, paint.dc(), Controls()[bar]);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcA(bar, message, wParam, lParam);
}

// Finds the values behind the Get and Set functions, or null for a bad window, an unknown code or
// an SB_CTL window that is not a scroll bar. A window's own bar comes into being on first use,
// even by a read, with the range 0..100. The pointer holds until its entry is erased.
BarState* BarOf(HWND window, int bar) {
    if (!IsWindow(window)) return nullptr;
    if (bar == SB_CTL) {
        auto found = Controls().find(window);
        return found == Controls().end() ? nullptr : &found->second;
    }
    if (bar != SB_VERT && bar != SB_HORZ) return nullptr;
    return &WindowBars()[{window, bar}];
}

}  // namespace

WNDPROC ScrollBarClassProc() {
    return ScrollBarProc;
}

// Drops both entries, so a later window given the same handle does not inherit old values. Erasing
// a missing entry does nothing.
void ForgetWindowScrollBars(HWND window) {
    WindowBars().erase({window, SB_VERT});
    WindowBars().erase({window, SB_HORZ});
}

}  // namespace winhost::controls

using winhost::controls::BarOf;

extern "C" {

// Returns the previous position, or 0 when there is no such bar. A repaint is asked for controls
// alone; for a window's own bars just the value changes.
int WINAPI SetScrollPos(HWND window, int bar, int position, BOOL redraw) {
    auto* state = BarOf(window, bar);
    if (!state) return 0;
    int old = state->position;
    winhost::controls::SetPosition(*state, position);
    if (redraw && bar == SB_CTL) InvalidateRect(window, nullptr, FALSE);
    return old;
}

// A result of 0 can mean either position 0 or no such bar.
int WINAPI GetScrollPos(HWND window, int bar) {
    auto* state = BarOf(window, bar);
    return state ? state->position : 0;
}

// Both ends are stored before the position is clamped, so it is judged against the complete new
// range.
BOOL WINAPI SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw) {
    auto* state = BarOf(window, bar);
    if (!state) return FALSE;
    state->minimum = minimum;
    state->maximum = maximum;
    winhost::controls::SetPosition(*state, state->position);
    if (redraw && bar == SB_CTL) InvalidateRect(window, nullptr, FALSE);
    return TRUE;
}

// On failure the caller's variables are left untouched.
BOOL WINAPI GetScrollRange(HWND window, int bar, LPINT minimum, LPINT maximum) {
    auto* state = BarOf(window, bar);
    if (!state) return FALSE;
    if (minimum) *minimum = state->minimum;
    if (maximum) *maximum = state->maximum;
    return TRUE;
}

}  // extern "C"
