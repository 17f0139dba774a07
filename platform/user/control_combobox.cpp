// The COMBOBOX class as drop-down lists (CBS_DROPDOWNLIST; the other kinds behave the
// same here): a field showing the chosen entry, sorted or in order (CBS_SORT), CB_ messages,
// CBN_SELCHANGE when the user chooses, and a drop-down list box below the field.
#include <algorithm>
#include <map>

#include "control_classes.h"
#include "control_common.h"
#include "control_list_choice.h"
#include "control_list_paint.h"
#include "control_listbox.h"

namespace winhost::controls {
namespace {

// Runs a drop-down list as two windows: the field, drawn and driven here, and a popup LISTBOX that
// exists only while the list is open. The entries and the selection live in ListChoice;
// OpenDropDown copies them into a new list box and CloseDropDown destroys it. The chosen index
// comes back in ComboListChosenMessage, on which the procedure closes the list first and selects
// afterwards. What the user chooses goes through UserSelect, which notifies the parent of a
// change, while the CB_ messages that set the selection do not.
struct ComboState {
    ListChoice choice;
    int droppedHeight = 0;  // the height the template gave: field and list together
    // The open list box, or null while closed; the code that asks whether the list is down tests
    // this handle.
    HWND dropped = nullptr;
    bool focused = false;
    HINSTANCE instance = nullptr;
};

std::map<HWND, ComboState>& States() {
    static std::map<HWND, ComboState> states;
    return states;
}

constexpr int kButtonWidth = 16;

// WM_CREATE and WM_SETFONT both size the window by this, so the field always fits its font: a line
// of 13 pixels gives a field of 19.
int FieldHeight(HWND combo) {
    return LineHeight(FontOf(combo)) + 6;
}

void CloseDropDown(HWND combo) {
    auto& state = States()[combo];
    if (!state.dropped) return;
    HWND list = state.dropped;
    // Cleared before the list is destroyed, because that can move the focus and send messages back
    // here. A nested call then returns at once, and CBN_CLOSEUP is sent once.
    state.dropped = nullptr;
    DestroyWindow(list);
    Notify(combo, CBN_CLOSEUP);
}

void OpenDropDown(HWND combo) {
    auto& state = States()[combo];
    if (state.dropped) return;
    // The parent hears of the opening before the entries are copied, so those it adds while
    // handling CBN_DROPDOWN appear in the list.
    Notify(combo, CBN_DROPDOWN);
    RECT window;
    GetWindowRect(combo, &window);
    int rowHeight = LineHeight(FontOf(combo));
    // The list gets what the field leaves of the template's height, but at least one row and its
    // border. With 100 in all and a field of 19 it is 81 high; with rows of 13 and only 15 in all,
    // -4 is raised to 15.
    int height = std::max(state.droppedHeight - (window.bottom - window.top), rowHeight + 2);
    HWND list = CreateWindowExA(WS_EX_TOPMOST, "LISTBOX", "", WS_POPUP | WS_BORDER | WS_VSCROLL,
                                window.left, window.bottom, window.right - window.left, height,
                                combo, nullptr, state.instance, nullptr);
    if (!list) return;
    SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(combo)), 0);
    auto& after = States()[combo];
    // Each entry goes to the end, and LB_INSERTSTRING does not sort, so a row's index in the list
    // is the entry's index in choice. The index that comes back relies on this.
    for (int i = 0; i < after.choice.Count(); ++i)
        SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(after.choice.items().At(i).text.c_str()));
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(after.choice.selected()), 0);
    AttachListToCombo(list, combo);
    after.dropped = list;
    // Shown without being activated: the dialog stays active and the focus stays on the field,
    // which passes keys on to the list.
    ShowWindow(list, SW_SHOWNA);
}

// The user chose an entry: select it, tell the parent when it changed.
void UserSelect(HWND combo, int index) {
    bool changed;
    if (!States()[combo].choice.Choose(index, changed)) return;
    InvalidateRect(combo, nullptr, FALSE);
    // The notification comes last, as the parent may destroy the combo box while handling it.
    // Choosing the current entry again is not announced.
    if (changed) Notify(combo, CBN_SELCHANGE);
}

void Draw(HWND combo, HDC dc, const RECT& client, const ComboState& state) {
    bool enabled = IsWindowEnabled(combo);
    Fill(dc, client, kField);
    Frame(dc, client, kFrame);
    RECT button{client.right - kButtonWidth, client.top, client.right, client.bottom};
    ButtonFace(dc, button, state.dropped != nullptr);
    int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
    // The arrow is four rows, each a pixel shorter at both ends: 7, 5, 3 and 1 wide.
    for (int i = 0; i < 4; ++i) Fill(dc, RECT{cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i}, kFrame);
    RECT field{client.left + 2, client.top + 2, button.left - 1, client.bottom - 2};
    if (state.focused && !state.dropped) Fill(dc, field, kSelection);
    // Nothing is selected while the index is -1, and At must not be asked for that entry.
    if (state.choice.Valid(state.choice.selected()))
        Text(dc, FontOf(combo), state.choice.items().At(state.choice.selected()).text,
             RECT{field.left + 1, field.top, field.right, field.bottom},
             DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
             ItemTextColour(state.focused && !state.dropped, enabled));
    if (state.focused && !state.dropped) DrawFocusRect(dc, &field);
}

LRESULT CALLBACK ComboProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == ComboListChosenMessage()) {
        int index = static_cast<int>(wParam);
        // The parent gets CBN_CLOSEUP before CBN_SELCHANGE and finds the list already closed. A
        // negative index closes the list and leaves the selection alone.
        CloseDropDown(combo);
        if (index >= 0) UserSelect(combo, index);
        if (GetFocus() != combo) SetFocus(combo);
        return 0;
    }
    switch (message) {
        case WM_NCCREATE: {
            ComboState state;
            auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
            if (create) {
                // Kept now, because WM_CREATE shrinks the window to the field and the height asked
                // for could not be read back later.
                state.droppedHeight = create->cy;
                state.instance = create->hInstance;
            }
            States()[combo] = std::move(state);
            break;
        }
        case WM_CREATE: {
            // The window is the field; the rest of the template's height is the list's.
            RECT window;
            GetWindowRect(combo, &window);
            SetWindowPos(combo, nullptr, 0, 0, window.right - window.left, FieldHeight(combo),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        case WM_DESTROY:
            // The list must go while the combo's entry still exists; WM_NCDESTROY erases it.
            CloseDropDown(combo);
            break;
        case WM_NCDESTROY:
            States().erase(combo);
            ForgetControl(combo);
            break;
        case WM_SETFONT: {
            SetFontOf(combo, reinterpret_cast<HFONT>(wParam));
            RECT window;
            GetWindowRect(combo, &window);
            SetWindowPos(combo, nullptr, 0, 0, window.right - window.left, FieldHeight(combo),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (LOWORD(lParam)) InvalidateRect(combo, nullptr, TRUE);
            return 0;
        }
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(FontOf(combo));
        case WM_GETDLGCODE:
            // Asks the dialog for arrow keys and characters, which it would otherwise use to move
            // between controls; they change the selection here.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case CB_ADDSTRING:
            return States()[combo].choice.Add(lParam, Style(combo) & CBS_SORT);
        case CB_INSERTSTRING:
            return States()[combo].choice.Insert(wParam, lParam);
        case CB_DELETESTRING: {
            int left = States()[combo].choice.Delete(wParam);
            if (left < 0) return CB_ERR;
            InvalidateRect(combo, nullptr, FALSE);
            return left;
        }
        case CB_RESETCONTENT:
            States()[combo].choice.Clear();
            InvalidateRect(combo, nullptr, FALSE);
            return CB_OKAY;
        case CB_GETCOUNT:
            return States()[combo].choice.Count();
        case CB_GETCURSEL:
            return States()[combo].choice.selected();
        case CB_SETCURSEL: {
            auto& state = States()[combo];
            int index = static_cast<int>(wParam);
            InvalidateRect(combo, nullptr, FALSE);
            // An index that is not valid, such as -1, clears the selection and still answers
            // CB_ERR, so a program that clears on purpose gets that answer too.
            if (!state.choice.Valid(index)) {
                state.choice.set_selected(-1);
                return CB_ERR;
            }
            state.choice.set_selected(index);
            return index;
        }
        case CB_GETLBTEXT:
            return States()[combo].choice.CopyText(wParam, lParam);
        case CB_GETLBTEXTLEN:
            return States()[combo].choice.TextLength(wParam);
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
        case CB_SELECTSTRING: {
            auto& state = States()[combo];
            int index = state.choice.Find(wParam, lParam, message == CB_FINDSTRINGEXACT);
            if (index < 0) return CB_ERR;
            // The three messages share the search; this one alone also moves the selection,
            // without CBN_SELCHANGE.
            if (message == CB_SELECTSTRING) {
                state.choice.set_selected(index);
                InvalidateRect(combo, nullptr, FALSE);
            }
            return index;
        }
        case CB_GETITEMDATA:
            return States()[combo].choice.Data(wParam);
        case CB_SETITEMDATA:
            return States()[combo].choice.SetData(wParam, lParam) ? CB_OKAY : CB_ERR;
        case CB_SHOWDROPDOWN:
            if (wParam)
                OpenDropDown(combo);
            else
                CloseDropDown(combo);
            InvalidateRect(combo, nullptr, FALSE);
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return States()[combo].dropped != nullptr;
        case CB_GETDROPPEDCONTROLRECT: {
            if (!lParam) return CB_ERR;
            RECT window;
            GetWindowRect(combo, &window);
            // The window itself is only as high as the field, so the bottom edge is worked out
            // from the template's height, whether or not the list is open.
            window.bottom = window.top + States()[combo].droppedHeight;
            *reinterpret_cast<RECT*>(lParam) = window;
            return CB_OKAY;
        }
        case WM_KEYDOWN: {
            auto& state = States()[combo];
            if (wParam == VK_F4) {
                SendMessageA(combo, CB_SHOWDROPDOWN, state.dropped == nullptr, 0);
                return 0;
            }
            if (state.dropped) {
                // The focus is on the field, so the list gets these four keys only if they are
                // handed on. Other keys are swallowed while it is open, and the selection behind
                // it does not move.
                if (wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == VK_UP ||
                    wParam == VK_DOWN)
                    SendMessageA(state.dropped, message, wParam, lParam);
                return 0;
            }
            // The closed field has no pages: Page Up and Page Down go on by.
            std::optional<int> next = state.choice.KeyTarget(wParam, 0);
            if (!next) break;
            UserSelect(combo, *next);
            return 0;
        }
        case WM_SYSKEYDOWN:
            // With Alt held the arrows arrive as WM_SYSKEYDOWN; either one opens a closed list and
            // closes an open one.
            if (wParam == VK_DOWN || wParam == VK_UP) {
                SendMessageA(combo, CB_SHOWDROPDOWN, States()[combo].dropped == nullptr, 0);
                return 0;
            }
            break;
        case WM_CHAR: {
            int index = States()[combo].choice.Typed(wParam);
            if (index >= 0) UserSelect(combo, index);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (GetFocus() != combo) SetFocus(combo);
            SendMessageA(combo, CB_SHOWDROPDOWN, States()[combo].dropped == nullptr, 0);
            return 0;
        case WM_SETFOCUS:
            States()[combo].focused = true;
            InvalidateRect(combo, nullptr, FALSE);
            Notify(combo, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS: {
            States()[combo].focused = false;
            HWND to = reinterpret_cast<HWND>(wParam);
            // When the focus goes to the list itself, the list must stay, or a click in it would
            // destroy it before an entry is chosen. Focus going anywhere else closes it.
            if (to != States()[combo].dropped) CloseDropDown(combo);
            InvalidateRect(combo, nullptr, FALSE);
            Notify(combo, CBN_KILLFOCUS);
            return 0;
        }
        case WM_ENABLE:
            InvalidateRect(combo, nullptr, FALSE);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            Paint paint(combo);
            Draw(combo, paint.dc(), paint.client(), States()[combo]);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcA(combo, message, wParam, lParam);
}

}  // namespace

WNDPROC ComboBoxClassProc() {
    return ComboProc;
}

}  // namespace winhost::controls
