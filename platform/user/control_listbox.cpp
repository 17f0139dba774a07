// The LISTBOX class: single-selection lists, sorted (LBS_SORT) or in the order given,
// LBN_SELCHANGE and LBN_DBLCLK for LBS_NOTIFY, item data, searching and scrolling. The
// list draws its own border and scroll bar in its window area.
#include <algorithm>
#include <map>

#include "control_classes.h"
#include "control_common.h"
#include "control_list_choice.h"
#include "control_list_paint.h"
#include "control_listbox.h"

namespace winhost::controls {
namespace {

// Runs the list box from one window procedure, ListProc, over a ListState kept for each window.
// Message handlers change that state and mostly just invalidate the window; Draw later paints
// everything from it. The layout is worked out afresh by LayoutOf whenever it is needed, so
// drawing, scrolling and hit testing share the same geometry. Mouse and key choices go through
// UserSelect, which may notify the parent, while selections made by LB_ messages set the choice
// directly and send no notification. A list attached to a combo reports to the combo instead of
// sending LBN_SELCHANGE or LBN_DBLCLK.
struct ListState {
    ListChoice choice;
    // Index of the entry in the first row; the code that moves it clamps it to 0..MaxTop.
    int top = 0;
    bool focused = false;
    bool tracking = false;
    HWND combo = nullptr;  // set for the drop-down list of a combo box
};

// Indexing with [] makes a default state for a handle that has none. References into a std::map
// survive changes to other entries, so handlers can hold one while other lists come and go, but
// not past the erase of their own entry.
std::map<HWND, ListState>& States() {
    static std::map<HWND, ListState> states;
    return states;
}

// Both the drawing and the hit testing of the scroll bar depend on this width.
constexpr int kScrollWidth = 16;

// The layout in the list's window coordinates.
struct Layout {
    RECT items;   // where the rows are
    RECT scroll;  // the scroll bar; empty when none
    int rowHeight;
    // At least 1, even in a window lower than one row; a partly visible row is not counted.
    int rows;  // whole rows that fit
};

// Splits the window into rows and scroll bar. For example, a bordered window 100 pixels high has
// 98 inside; with 13-pixel rows that gives 98 / 13 = 7 whole rows, so an eighth entry brings up
// the bar if the style has WS_VSCROLL.
Layout LayoutOf(HWND list, const ListState& state) {
    RECT window;
    GetWindowRect(list, &window);
    Layout layout{};
    RECT r{0, 0, window.right - window.left, window.bottom - window.top};
    if (Style(list) & WS_BORDER) InflateRect(&r, -1, -1);
    // The minimum of 1 keeps the divisions by rowHeight, here and in Press, from dividing by zero.
    layout.rowHeight = std::max(1, LineHeight(FontOf(list)));
    layout.rows = std::max(1, static_cast<int>((r.bottom - r.top) / layout.rowHeight));
    // LBS_DISABLENOSCROLL keeps the bar even when every entry fits; MaxTop is then 0, a case the
    // thumb calculations must allow for.
    bool scrolls = (Style(list) & WS_VSCROLL) &&
                   (state.choice.Count() > layout.rows || (Style(list) & LBS_DISABLENOSCROLL));
    layout.items = r;
    layout.scroll = RECT{0, 0, 0, 0};
    if (scrolls) {
        layout.items.right = r.right - kScrollWidth;
        layout.scroll = RECT{r.right - kScrollWidth, r.top, r.right, r.bottom};
    }
    return layout;
}

// Client coordinates are measured inside the border, the layout from the window's corner, so the
// point goes by way of the screen. The int16_t casts keep negative coordinates negative.
POINT ToWindow(HWND list, LPARAM lParam) {
    POINT at{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    ClientToScreen(list, &at);
    RECT window;
    GetWindowRect(list, &window);
    return POINT{at.x - window.left, at.y - window.top};
}

// The highest first row that still fills the list: 20 entries in 7 rows give 13. Zero when they
// all fit.
int MaxTop(const ListState& state, const Layout& layout) {
    return std::max(0, state.choice.Count() - layout.rows);
}

// Scrolls just far enough to bring the selection into view: with 7 rows, top 0 and entry 9
// selected, top becomes 9 - 7 + 1 = 3 and entries 3 to 9 show. Without a selection only the clamp
// acts, which pulls top back after entries have gone.
void ShowSelected(HWND list, ListState& state) {
    Layout layout = LayoutOf(list, state);
    int selected = state.choice.selected();
    if (selected >= 0) {
        if (selected < state.top) state.top = selected;
        if (selected >= state.top + layout.rows) state.top = selected - layout.rows + 1;
    }
    state.top = std::clamp(state.top, 0, MaxTop(state, layout));
}

void DrawArrow(HDC dc, const RECT& box, bool up) {
    ButtonFace(dc, box, false);
    int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    for (int i = 0; i < 4; ++i) {
        int y = up ? cy - 2 + i : cy + 1 - i;
        Fill(dc, RECT{cx - i, y, cx + i + 1, y + 1}, kFrame);
    }
}

// A vertical scroll bar of the era: arrow boxes at the ends, a grey track and a thumb.
void DrawScrollBar(HDC dc, const RECT& bar, int position, int range, int page) {
    // A bar too short for two square arrow boxes splits its height between them. Press repeats
    // this sum and must stay in step with it.
    int arrow = std::min<int>(bar.right - bar.left, (bar.bottom - bar.top) / 2);
    RECT up{bar.left, bar.top, bar.right, bar.top + arrow};
    RECT down{bar.left, bar.bottom - arrow, bar.right, bar.bottom};
    RECT track{bar.left, up.bottom, bar.right, down.top};
    Fill(dc, track, kFace);
    // The frame reaches one pixel into each arrow box; the arrows are drawn after it and so cover
    // that overlap.
    Frame(dc, RECT{track.left, track.top - 1, track.right, track.bottom + 1}, kFrame);
    DrawArrow(dc, up, true);
    DrawArrow(dc, down, false);
    int length = track.bottom - track.top;
    // Without anything to scroll, or without room for the thumb to move, the track stays bare;
    // this also keeps range from being a zero divisor.
    if (range > 0 && length > arrow) {
        int thumb = arrow;
        // The thumb's top travels over length - thumb pixels. With a track of 66, a thumb of 16
        // and position 13 of 13, it lies 50 pixels down and ends flush with the track.
        int y = track.top + (length - thumb) * position / range;
        RECT box{track.left, y, track.right, y + thumb};
        ButtonFace(dc, box, false);
    }
    (void)page;
}

// Paints the whole window through a window DC, since border and scroll bar are part of the layout.
// Both WM_PAINT and WM_NCPAINT end here.
void Draw(HWND list, const ListState& state) {
    HDC dc = GetWindowDC(list);
    if (!dc) return;
    Layout layout = LayoutOf(list, state);
    RECT window;
    GetWindowRect(list, &window);
    if (Style(list) & WS_BORDER)
        Frame(dc, RECT{0, 0, window.right - window.left, window.bottom - window.top}, kFrame);
    Fill(dc, layout.items, kField);
    bool enabled = IsWindowEnabled(list);
    // One row more than fits whole, so that a partly visible last row is drawn too; the checks
    // below stop at the last entry or the bottom edge and trim that row.
    for (int row = 0; row < layout.rows + 1; ++row) {
        int index = state.top + row;
        if (!state.choice.Valid(index)) break;
        RECT r{layout.items.left, layout.items.top + row * layout.rowHeight, layout.items.right,
               layout.items.top + (row + 1) * layout.rowHeight};
        if (r.top >= layout.items.bottom) break;
        r.bottom = std::min(r.bottom, layout.items.bottom);
        bool selected = index == state.choice.selected();
        if (selected) Fill(dc, r, kSelection);
        RECT textRect{r.left + 2, r.top, r.right, r.bottom};
        ControlText(list, dc, state.choice.items().At(index).text, textRect,
                    DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX,
                    ItemTextColour(selected, enabled));
        if (selected && state.focused) DrawFocusRect(dc, &r);
    }
    // An empty rectangle is how LayoutOf says that there is no bar.
    if (layout.scroll.right > layout.scroll.left)
        DrawScrollBar(dc, layout.scroll, state.top, MaxTop(state, layout), layout.rows);
    ReleaseDC(list, dc);
}

// The user chose an entry (mouse or keys): select it and tell the parent.
void UserSelect(HWND list, int index) {
    auto& state = States()[list];
    bool changed;
    // A refused index leaves everything as it was, and changed is read only after Choose has
    // succeeded.
    if (!state.choice.Choose(index, changed)) return;
    ShowSelected(list, state);
    InvalidateRect(list, nullptr, FALSE);
    // Choosing the entry already selected sends nothing. Notify comes last, so state is not used
    // after the parent's code has had a chance to run.
    if (changed && !state.combo && (Style(list) & LBS_NOTIFY)) Notify(list, LBN_SELCHANGE);
}

void ScrollBy(HWND list, int rows) {
    auto& state = States()[list];
    Layout layout = LayoutOf(list, state);
    // The clamp lets callers pass steps that are too large, as SB_TOP and SB_BOTTOM do with the
    // whole count.
    state.top = std::clamp(state.top + rows, 0, MaxTop(state, layout));
    InvalidateRect(list, nullptr, FALSE);
}

// A press in the list's window coordinates: on the scroll bar it scrolls, on a row it selects.
void Press(HWND list, POINT at, bool doubleClick) {
    auto& state = States()[list];
    Layout layout = LayoutOf(list, state);
    if (PtInRect(&layout.scroll, at)) {
        int arrow = std::min<int>(kScrollWidth, (layout.scroll.bottom - layout.scroll.top) / 2);
        if (at.y < layout.scroll.top + arrow)
            ScrollBy(list, -1);
        else if (at.y >= layout.scroll.bottom - arrow)
            ScrollBy(list, 1);
        else {
            // Finds the thumb's top with the same formula as DrawScrollBar, then moves a page up
            // for a press above it and a page down for any other press on the track. A range of 0
            // puts the thumb at the start of the track.
            int range = MaxTop(state, layout);
            int length = layout.scroll.bottom - layout.scroll.top - 2 * arrow;
            int thumb =
                layout.scroll.top + arrow + (range ? (length - arrow) * state.top / range : 0);
            ScrollBy(list, at.y < thumb ? -layout.rows : layout.rows);
        }
        return;
    }
    if (!PtInRect(&layout.items, at)) return;
    // With top 3, 13-pixel rows and a press 30 pixels down, 30 / 13 = 2 gives entry 5. The blank
    // space below the last entry fails the Valid check.
    int index = state.top + (at.y - layout.items.top) / layout.rowHeight;
    if (!state.choice.Valid(index)) return;
    UserSelect(list, index);
    // UserSelect may have run the parent's code, so the state is looked up again instead of being
    // read through the earlier reference.
    auto& after = States()[list];
    if (after.combo) {
        // The first click of a double click has already reported the choice, so the second is not
        // sent.
        if (!doubleClick) SendMessageA(after.combo, ComboListChosenMessage(), index, 0);
        return;
    }
    if (doubleClick && (Style(list) & LBS_NOTIFY)) Notify(list, LBN_DBLCLK);
}

// Cases that return have dealt with the message; those that break pass it on to DefWindowProcA as
// well.
LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            // Starts from a clean state even if the handle value was used before.
            States()[list] = ListState{};
            break;
        case WM_NCDESTROY:
            States().erase(list);
            ForgetControl(list);
            break;
        case WM_SETFONT:
            SetFontOf(list, reinterpret_cast<HFONT>(wParam));
            if (LOWORD(lParam)) InvalidateRect(list, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(FontOf(list));
        case WM_GETDLGCODE:
            // Asks the dialog manager to leave arrow keys and characters to the list, which needs
            // them for moving and for search by typing.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case LB_ADDSTRING:
        case LB_INSERTSTRING: {
            auto& state = States()[list];
            // Only LB_ADDSTRING heeds LBS_SORT; LB_INSERTSTRING uses the position it is given even
            // in a sorted list.
            int index = message == LB_ADDSTRING ? state.choice.Add(lParam, Style(list) & LBS_SORT)
                                                : state.choice.Insert(wParam, lParam);
            if (index < 0) return LB_ERR;
            InvalidateRect(list, nullptr, FALSE);
            return index;
        }
        case LB_DELETESTRING: {
            auto& state = States()[list];
            int left = state.choice.Delete(wParam);
            if (left < 0) return LB_ERR;
            // Fewer entries can lower MaxTop: with 7 rows, going from 20 entries to 19 takes it
            // from 13 to 12, so top has to be checked again.
            ShowSelected(list, state);
            InvalidateRect(list, nullptr, FALSE);
            return left;
        }
        case LB_RESETCONTENT: {
            auto& state = States()[list];
            state.choice.Clear();
            state.top = 0;
            InvalidateRect(list, nullptr, FALSE);
            return 0;
        }
        case LB_GETCOUNT:
            return States()[list].choice.Count();
        case LB_GETCURSEL:
            return States()[list].choice.selected();
        case LB_SETCURSEL: {
            auto& state = States()[list];
            int index = static_cast<int>(wParam);
            if (index == -1) {
                state.choice.set_selected(-1);
                InvalidateRect(list, nullptr, FALSE);
                return LB_ERR;  // as Windows: -1 clears the selection and reports LB_ERR
            }
            if (!state.choice.Valid(index)) return LB_ERR;
            state.choice.set_selected(index);
            ShowSelected(list, state);
            InvalidateRect(list, nullptr, FALSE);
            return index;
        }
        case LB_GETSEL:
            return static_cast<int>(wParam) == States()[list].choice.selected() ? 1 : 0;
        case LB_GETTEXT:
            return States()[list].choice.CopyText(wParam, lParam);
        case LB_GETTEXTLEN:
            return States()[list].choice.TextLength(wParam);
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
        case LB_SELECTSTRING: {
            auto& state = States()[list];
            int index = state.choice.Find(wParam, lParam, message == LB_FINDSTRINGEXACT);
            if (index < 0) return LB_ERR;
            // LB_SELECTSTRING is the same search as LB_FINDSTRING with the hit selected and
            // scrolled into view.
            if (message == LB_SELECTSTRING) {
                state.choice.set_selected(index);
                ShowSelected(list, state);
                InvalidateRect(list, nullptr, FALSE);
            }
            return index;
        }
        case LB_GETITEMDATA:
            return States()[list].choice.Data(wParam);
        case LB_SETITEMDATA:
            return States()[list].choice.SetData(wParam, lParam) ? LB_OKAY : LB_ERR;
        case LB_GETTOPINDEX:
            return States()[list].top;
        case LB_SETTOPINDEX: {
            auto& state = States()[list];
            int index = static_cast<int>(wParam);
            if (!state.choice.Valid(index)) return LB_ERR;
            // A valid index near the end still succeeds but is held at MaxTop: 18 of 20 entries
            // with 7 rows gives a top of 13.
            state.top = std::clamp(index, 0, MaxTop(state, LayoutOf(list, state)));
            InvalidateRect(list, nullptr, FALSE);
            return LB_OKAY;
        }
        case LB_GETITEMHEIGHT:
            return LineHeight(FontOf(list));
        case LB_GETITEMRECT: {
            auto& state = States()[list];
            int index = static_cast<int>(wParam);
            if (!state.choice.Valid(index) || !lParam) return LB_ERR;
            Layout layout = LayoutOf(list, state);
            RECT client;
            GetClientRect(list, &client);
            // Entries scrolled off above the top get a negative y, not an error.
            int y = (index - state.top) * layout.rowHeight;
            *reinterpret_cast<RECT*>(lParam) = RECT{0, y, client.right, y + layout.rowHeight};
            return LB_OKAY;
        }
        case WM_VSCROLL: {
            auto& state = States()[list];
            Layout layout = LayoutOf(list, state);
            switch (LOWORD(wParam)) {
                case SB_LINEUP:
                    ScrollBy(list, -1);
                    break;
                case SB_LINEDOWN:
                    ScrollBy(list, 1);
                    break;
                case SB_PAGEUP:
                    ScrollBy(list, -layout.rows);
                    break;
                case SB_PAGEDOWN:
                    ScrollBy(list, layout.rows);
                    break;
                case SB_TOP:
                    ScrollBy(list, -state.choice.Count());
                    break;
                case SB_BOTTOM:
                    ScrollBy(list, state.choice.Count());
                    break;
                case SB_THUMBPOSITION:
                    // The position is absolute, so it is turned into a step: position 10 with top
                    // 4 scrolls by 6.
                    ScrollBy(list, static_cast<int16_t>(HIWORD(wParam)) - state.top);
                    break;
                default:
                    break;
            }
            return 0;
        }
        case WM_KEYDOWN: {
            auto& state = States()[list];
            if (state.choice.Count() == 0) break;
            if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
                // The drop-down of a combo box: Enter chooses the item, Escape closes without.
                WPARAM chosen = wParam == VK_RETURN ? static_cast<WPARAM>(state.choice.selected())
                                                    : static_cast<WPARAM>(-1);
                // Enter with nothing selected sends -1, just as Escape does.
                if (state.combo) SendMessageA(state.combo, ComboListChosenMessage(), chosen, 0);
                return 0;
            }
            // The number of visible rows is passed along with the key; a key that gives no target
            // goes on to the default procedure.
            std::optional<int> next = state.choice.KeyTarget(wParam, LayoutOf(list, state).rows);
            if (!next) break;
            UserSelect(list, *next);
            return 0;
        }
        case WM_CHAR: {
            int index = States()[list].choice.Typed(wParam);
            if (index >= 0) UserSelect(list, index);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // The drop-down of a combo box does not take the focus when clicked.
            if (GetFocus() != list && !States()[list].combo) SetFocus(list);
            Press(list, ToWindow(list, lParam), message == WM_LBUTTONDBLCLK);
            return 0;
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK: {
            // These messages carry screen coordinates, so taking off the window's origin is enough
            // and ToWindow would be wrong here.
            POINT at{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
            RECT window;
            GetWindowRect(list, &window);
            Press(list, POINT{at.x - window.left, at.y - window.top},
                  message == WM_NCLBUTTONDBLCLK);
            return 0;
        }
        case WM_SETFOCUS:
            States()[list].focused = true;
            InvalidateRect(list, nullptr, FALSE);
            if (Style(list) & LBS_NOTIFY) Notify(list, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            States()[list].focused = false;
            InvalidateRect(list, nullptr, FALSE);
            if (Style(list) & LBS_NOTIFY) Notify(list, LBN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            InvalidateRect(list, nullptr, FALSE);
            return 0;
        case WM_ERASEBKGND:
            // Claims the erasing as done, because Draw fills the rows' background itself.
            return 1;
        case WM_PAINT: {
            {
                // The inner braces end the Paint object before Draw opens its own window DC.
                Paint paint(list);
            }
            Draw(list, States()[list]);
            return 0;
        }
        case WM_NCPAINT:
            Draw(list, States()[list]);
            return 0;
        default:
            break;
    }
    return DefWindowProcA(list, message, wParam, lParam);
}

}  // namespace

UINT ComboListChosenMessage() {
    // Registered once by name, which gives a number that does not clash with the LB_ and WM_
    // messages.
    static UINT message = RegisterWindowMessageA("winhost.ComboListChosen");
    return message;
}

// Call this once the list exists: WM_NCCREATE replaces the whole state and would drop the link.
void AttachListToCombo(HWND list, HWND combo) {
    States()[list].combo = combo;
}

// LBN_DBLCLK depends on the class being registered with CS_DBLCLKS, since only then do
// double-click messages arrive.
WNDPROC ListBoxClassProc() {
    return ListProc;
}

}  // namespace winhost::controls
