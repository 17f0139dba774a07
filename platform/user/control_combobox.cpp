// The COMBOBOX class as drop-down lists (CBS_DROPDOWNLIST; the other kinds behave the
// same here): a field showing the chosen entry, sorted or in order (CBS_SORT), CB_ messages,
// CBN_SELCHANGE when the user chooses, and a drop-down list box below the field.
#include <algorithm>
#include <cstring>
#include <map>

#include "control_common.h"
#include "control_list_items.h"
#include "control_listbox.h"

namespace winhost::controls {
namespace {

struct ComboState {
    ListItems items;
    int selected = -1;
    int droppedHeight = 0;  // the height the template gave: field and list together
    HWND dropped = nullptr;
    bool focused = false;
    HINSTANCE instance = nullptr;
};

std::map<HWND, ComboState>& States() {
    static std::map<HWND, ComboState> states;
    return states;
}

constexpr int kButtonWidth = 16;

int FieldHeight(HWND combo) {
    return LineHeight(FontOf(combo)) + 6;
}

void CloseDropDown(HWND combo) {
    auto& state = States()[combo];
    if (!state.dropped) return;
    HWND list = state.dropped;
    state.dropped = nullptr;
    DestroyWindow(list);
    Notify(combo, CBN_CLOSEUP);
}

void OpenDropDown(HWND combo) {
    auto& state = States()[combo];
    if (state.dropped) return;
    Notify(combo, CBN_DROPDOWN);
    RECT window;
    GetWindowRect(combo, &window);
    int rowHeight = LineHeight(FontOf(combo));
    int height = std::max(state.droppedHeight - (window.bottom - window.top), rowHeight + 2);
    HWND list = CreateWindowExA(WS_EX_TOPMOST, "LISTBOX", "", WS_POPUP | WS_BORDER | WS_VSCROLL,
                                window.left, window.bottom, window.right - window.left, height,
                                combo, nullptr, state.instance, nullptr);
    if (!list) return;
    SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(combo)), 0);
    auto& after = States()[combo];
    for (int i = 0; i < after.items.Count(); ++i)
        SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(after.items.At(i).text.c_str()));
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(after.selected), 0);
    AttachListToCombo(list, combo);
    after.dropped = list;
    ShowWindow(list, SW_SHOWNA);
}

// The user chose an entry: select it, tell the parent when it changed.
void UserSelect(HWND combo, int index) {
    auto& state = States()[combo];
    if (!state.items.Valid(index)) return;
    bool changed = state.selected != index;
    state.selected = index;
    InvalidateRect(combo, nullptr, FALSE);
    if (changed) Notify(combo, CBN_SELCHANGE);
}

void Draw(HWND combo, HDC dc, const RECT& client, const ComboState& state) {
    bool enabled = IsWindowEnabled(combo);
    Fill(dc, client, kField);
    Frame(dc, client, kFrame);
    RECT button{client.right - kButtonWidth, client.top, client.right, client.bottom};
    Fill(dc, button, kFace);
    Frame(dc, button, kFrame);
    Raised(dc, RECT{button.left + 1, button.top + 1, button.right - 1, button.bottom - 1}, 1,
           state.dropped != nullptr);
    int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
    for (int i = 0; i < 4; ++i) Fill(dc, RECT{cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i}, kFrame);
    RECT field{client.left + 2, client.top + 2, button.left - 1, client.bottom - 2};
    if (state.focused && !state.dropped) Fill(dc, field, kSelection);
    if (state.items.Valid(state.selected))
        Text(dc, FontOf(combo), state.items.At(state.selected).text,
             RECT{field.left + 1, field.top, field.right, field.bottom},
             DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
             state.focused && !state.dropped ? kSelectionText : (enabled ? kText : kGreyText));
    if (state.focused && !state.dropped) DrawFocusRect(dc, &field);
}

LRESULT CALLBACK ComboProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == ComboListChosenMessage()) {
        int index = static_cast<int>(wParam);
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
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case CB_ADDSTRING: {
            auto& state = States()[combo];
            if (!lParam) return CB_ERR;
            int index = state.items.Add(reinterpret_cast<LPCSTR>(lParam), Style(combo) & CBS_SORT);
            if (state.selected >= index) ++state.selected;
            return index;
        }
        case CB_INSERTSTRING: {
            auto& state = States()[combo];
            if (!lParam) return CB_ERR;
            int index =
                state.items.Insert(static_cast<int>(wParam), reinterpret_cast<LPCSTR>(lParam));
            if (index < 0) return CB_ERR;
            if (state.selected >= index) ++state.selected;
            return index;
        }
        case CB_DELETESTRING: {
            auto& state = States()[combo];
            int index = static_cast<int>(wParam);
            int left = state.items.Delete(index);
            if (left < 0) return CB_ERR;
            if (state.selected == index)
                state.selected = -1;
            else if (state.selected > index)
                --state.selected;
            InvalidateRect(combo, nullptr, FALSE);
            return left;
        }
        case CB_RESETCONTENT: {
            auto& state = States()[combo];
            state.items.Clear();
            state.selected = -1;
            InvalidateRect(combo, nullptr, FALSE);
            return CB_OKAY;
        }
        case CB_GETCOUNT:
            return States()[combo].items.Count();
        case CB_GETCURSEL:
            return States()[combo].selected;
        case CB_SETCURSEL: {
            auto& state = States()[combo];
            int index = static_cast<int>(wParam);
            InvalidateRect(combo, nullptr, FALSE);
            if (!state.items.Valid(index)) {
                state.selected = -1;
                return CB_ERR;
            }
            state.selected = index;
            return index;
        }
        case CB_GETLBTEXT: {
            const auto& state = States()[combo];
            int index = static_cast<int>(wParam);
            if (!state.items.Valid(index)) return CB_ERR;
            const std::string& text = state.items.At(index).text;
            if (lParam) std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
            return static_cast<LRESULT>(text.size());
        }
        case CB_GETLBTEXTLEN: {
            const auto& state = States()[combo];
            int index = static_cast<int>(wParam);
            return state.items.Valid(index)
                       ? static_cast<LRESULT>(state.items.At(index).text.size())
                       : CB_ERR;
        }
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
        case CB_SELECTSTRING: {
            auto& state = States()[combo];
            if (!lParam) return CB_ERR;
            int index = state.items.Find(static_cast<int>(wParam), reinterpret_cast<LPCSTR>(lParam),
                                         message == CB_FINDSTRINGEXACT);
            if (index < 0) return CB_ERR;
            if (message == CB_SELECTSTRING) {
                state.selected = index;
                InvalidateRect(combo, nullptr, FALSE);
            }
            return index;
        }
        case CB_GETITEMDATA: {
            const auto& state = States()[combo];
            int index = static_cast<int>(wParam);
            return state.items.Valid(index) ? state.items.At(index).data : CB_ERR;
        }
        case CB_SETITEMDATA: {
            auto& state = States()[combo];
            int index = static_cast<int>(wParam);
            if (!state.items.Valid(index)) return CB_ERR;
            state.items.At(index).data = lParam;
            return CB_OKAY;
        }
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
            window.bottom = window.top + States()[combo].droppedHeight;
            *reinterpret_cast<RECT*>(lParam) = window;
            return CB_OKAY;
        }
        case WM_KEYDOWN: {
            auto& state = States()[combo];
            int count = state.items.Count();
            if (wParam == VK_F4) {
                SendMessageA(combo, CB_SHOWDROPDOWN, state.dropped == nullptr, 0);
                return 0;
            }
            if (state.dropped) {
                if (wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == VK_UP ||
                    wParam == VK_DOWN)
                    SendMessageA(state.dropped, message, wParam, lParam);
                return 0;
            }
            if (count == 0) break;
            int next = state.selected;
            switch (wParam) {
                case VK_UP:
                    next = next <= 0 ? 0 : next - 1;
                    break;
                case VK_DOWN:
                    next = std::min(count - 1, next + 1);
                    break;
                case VK_HOME:
                    next = 0;
                    break;
                case VK_END:
                    next = count - 1;
                    break;
                default:
                    return DefWindowProcA(combo, message, wParam, lParam);
            }
            UserSelect(combo, next);
            return 0;
        }
        case WM_SYSKEYDOWN:
            if (wParam == VK_DOWN || wParam == VK_UP) {
                SendMessageA(combo, CB_SHOWDROPDOWN, States()[combo].dropped == nullptr, 0);
                return 0;
            }
            break;
        case WM_CHAR: {
            auto& state = States()[combo];
            unsigned char c = static_cast<unsigned char>(wParam);
            if (c < 0x20) return 0;
            int index =
                state.items.Find(state.selected, std::string(1, static_cast<char>(c)), false);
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
