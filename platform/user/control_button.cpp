// The BUTTON class: push buttons (plain and default), check boxes (plain, automatic and
// three-state), radio buttons (plain and automatic) and group boxes.
#include <map>

#include "control_classes.h"
#include "control_common.h"
#include "dialog_manager.h"

namespace winhost::controls {
namespace {

// Runs all the kinds of button through one window procedure, with a ButtonState for each window
// held in a map from WM_NCCREATE to WM_NCDESTROY. Input messages change that state and invalidate
// the window; WM_PAINT then picks a drawing routine by the type in the style and draws from the
// state. A mouse release, a release of the space bar and BM_CLICK all end in Click, which settles
// the check mark by sending BM_SETCHECK and then notifies the parent. Since the parent may destroy
// the button while it is notified, handlers call Click as their last step.
struct ButtonState {
    int check = BST_UNCHECKED;
    // Drawn as held down. During a mouse press it follows whether the pointer is inside, and the
    // release clicks only if it is still true.
    bool pushed = false;
    bool focused = false;
    bool tracking = false;  // the mouse button went down on it and is still held
};

// Indexing adds a blank entry for a handle that has none. References into a std::map stay valid
// while other entries come and go, so a handler may keep one while messages reach other buttons.
std::map<HWND, ButtonState>& States() {
    static std::map<HWND, ButtonState> states;
    return states;
}

// The low four bits are a number, not flags, so types are compared with ==. BS_AUTORADIOBUTTON is
// 9, binary 1001, and a bit test for BS_DEFPUSHBUTTON, which is 1, would match it too.
DWORD TypeOf(HWND button) {
    return Style(button) & 0x0F;
}

bool IsCheckType(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
           type == BS_AUTO3STATE;
}
bool IsRadioType(DWORD type) {
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}
bool IsPushType(DWORD type) {
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// An automatic radio button that is clicked checks itself and clears the other automatic
// radio buttons of its group.
void CheckInGroup(HWND button) {
    HWND parent = GetParent(button);
    HWND item = button;
    // The walk normally ends when it comes round to the button again or finds no item. The limit
    // of 1024 steps ends it when the group never leads back to this button.
    for (int guard = 0; guard < 1024; ++guard) {
        item = GetNextDlgGroupItem(parent, item, FALSE);
        if (!item || item == button) break;
        if ((Style(item) & 0x0F) == BS_AUTORADIOBUTTON)
            SendMessageA(item, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    // Checking comes after the others are cleared, so the group does not show two marks on the
    // way. For a button already checked this changes nothing, and BM_SETCHECK does not repaint it.
    SendMessageA(button, BM_SETCHECK, BST_CHECKED, 0);
}

// The check changes before the parent hears BN_CLICKED, so a parent that asks BM_GETCHECK in its
// handler gets the new value. Plain check boxes and plain radio buttons take the default branch:
// their mark stays as it is until the program sets it.
void Click(HWND button) {
    DWORD type = TypeOf(button);
    auto& state = States()[button];
    switch (type) {
        case BS_AUTOCHECKBOX:
            SendMessageA(button, BM_SETCHECK, state.check ? BST_UNCHECKED : BST_CHECKED, 0);
            break;
        case BS_AUTO3STATE:
            // Steps 0, 1, 2 and back to 0: from indeterminate, (2 + 1) % 3 gives unchecked.
            SendMessageA(button, BM_SETCHECK, (state.check + 1) % 3, 0);
            break;
        case BS_AUTORADIOBUTTON:
            CheckInGroup(button);
            break;
        default:
            break;
    }
    // The parent may end its dialog or destroy the button here: nothing of it is used after.
    Notify(button, BN_CLICKED);
}

// Tests each pixel's centre against a circle centred on the corner between pixels. With radius 6,
// x = 5 on the middle row gives 30.25 + 0.25 = 30.5, within 36, and x = 6 gives 42.5, outside; the
// row runs from -6 to 5, twelve pixels. Unfilled, only pixels within 1.2 of the edge are set.
void DrawCircle(HDC dc, int cx, int cy, double radius, COLORREF colour, bool filled) {
    // The cast cuts off the fraction, so one is added to keep the whole circle in the scan: 2.6
    // becomes 3.
    int r = static_cast<int>(radius) + 1;
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x) {
            double d2 = (x + 0.5) * (x + 0.5) + (y + 0.5) * (y + 0.5);
            bool inside = d2 <= radius * radius;
            bool ring = inside && d2 > (radius - 1.2) * (radius - 1.2);
            if (filled ? inside : ring) SetPixel(dc, cx + x, cy + y, colour);
        }
}

void DrawPushButton(HWND button, HDC dc, const RECT& client, const ButtonState& state) {
    bool isDefault = TypeOf(button) == BS_DEFPUSHBUTTON;
    bool enabled = IsWindowEnabled(button);
    RECT r = client;
    Fill(dc, r, kFace);
    // A black outline with its corners cut off; the default button's is two pixels wide.
    Fill(dc, RECT{r.left + 1, r.top, r.right - 1, r.top + 1}, kFrame);
    Fill(dc, RECT{r.left + 1, r.bottom - 1, r.right - 1, r.bottom}, kFrame);
    Fill(dc, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, kFrame);
    Fill(dc, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, kFrame);
    InflateRect(&r, -1, -1);
    // From here r is the area inside the outline. The default button loses one more pixel on each
    // side to its second frame, so the edges and the focus limit below fit either kind.
    if (isDefault) {
        Frame(dc, r, kFrame);
        InflateRect(&r, -1, -1);
    }
    if (state.pushed) {
        Fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, kShadow);
        Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, kShadow);
    } else {
        Raised(dc, r, 2, false);
    }
    std::string text = WindowText(button);
    // The text is centred in the whole client area, not in r, so it does not shift when the button
    // gains or loses the default outline. While held it moves one pixel right and down.
    RECT textRect = client;
    if (state.pushed) OffsetRect(&textRect, 1, 1);
    Text(dc, FontOf(button), text, textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
         enabled ? kText : kGreyText);
    if (state.focused) {
        SIZE size = TextSize(FontOf(button), text);
        int cx = (textRect.left + textRect.right) / 2, cy = (textRect.top + textRect.bottom) / 2;
        // The halves are rounded down on the left and up on the right, so an odd width is covered
        // in full: 31 pixels split into 15 and 16, and with the margin of 2 on each side the
        // rectangle is 35 wide.
        RECT focus{cx - size.cx / 2 - 2, cy - size.cy / 2 - 1, cx + (size.cx + 1) / 2 + 2,
                   cy + (size.cy + 1) / 2 + 1};
        // Long text would carry the focus rectangle over the outline; the intersection keeps it
        // inside the edges.
        IntersectRect(&focus, &focus, &r);
        DrawFocusRect(dc, &focus);
    }
}

void DrawCheckOrRadio(HWND button, HDC dc, const RECT& client, const ButtonState& state) {
    DWORD style = Style(button);
    bool radio = IsRadioType(style & 0x0F);
    bool enabled = IsWindowEnabled(button);
    Fill(dc, client, kFace);
    const int box = radio ? 12 : 13;
    // Centres the box vertically: in a client area 20 high, a box of 13 starts 3 pixels down.
    int top = client.top + (client.bottom - client.top - box) / 2;
    bool leftText = style & BS_LEFTTEXT;
    int left = leftText ? client.right - box : client.left;
    RECT boxRect{left, top, left + box, top + box};
    if (radio) {
        double radius = box / 2.0;
        // The order matters: the filled field goes first, then the ring over its rim, then the
        // dot, or the field would cover them.
        DrawCircle(dc, left + box / 2, top + box / 2, radius, kField, true);
        DrawCircle(dc, left + box / 2, top + box / 2, radius, kFrame, false);
        if (state.check) DrawCircle(dc, left + box / 2, top + box / 2, 2.6, kFrame, true);
    } else {
        // The indeterminate state shows the same cross as checked, since its value is not zero;
        // only the face colour behind it tells the two apart.
        Fill(dc, boxRect, state.check == BST_INDETERMINATE ? kFace : kField);
        Frame(dc, boxRect, enabled ? kFrame : kGreyText);
        if (state.check) {
            // The era's check mark is a cross from corner to corner.
            for (int i = 2; i < box - 2; ++i) {
                // With a box of 13, i runs from 2 to 10 and the two diagonals meet in one pixel at
                // i = 6.
                SetPixel(dc, left + i, top + i, kFrame);
                SetPixel(dc, left + box - 1 - i, top + i, kFrame);
            }
        }
        if (state.pushed) Frame(dc, RECT{left + 1, top + 1, left + box - 1, top + box - 1}, kFrame);
    }
    std::string text = WindowText(button);
    RECT textRect = client;
    if (leftText)
        textRect.right = left - 4;
    else
        textRect.left = left + box + 4;
    Text(dc, FontOf(button), text, textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE,
         enabled ? kText : kGreyText);
    if (state.focused && !text.empty()) {
        SIZE size = TextSize(FontOf(button), text);
        int cy = (client.top + client.bottom) / 2;
        RECT focus{textRect.left - 1, cy - size.cy / 2 - 1,
                   std::min<LONG>(textRect.left + size.cx + 1, client.right),
                   cy + (size.cy + 1) / 2 + 1};
        DrawFocusRect(dc, &focus);
    }
}

void DrawGroupBox(HWND button, HDC dc, const RECT& client) {
    std::string text = WindowText(button);
    HFONT font = FontOf(button);
    int line = LineHeight(font);
    // The top line runs through the middle of the caption's height: with a line height of 16 it
    // lies 8 pixels below the top of the client area.
    int y = client.top + line / 2;
    RECT frame{client.left, y, client.right, client.bottom};
    // An etched line: dark grey with white beside it.
    Frame(dc, RECT{frame.left, frame.top, frame.right - 1, frame.bottom - 1}, kShadow);
    Frame(dc, RECT{frame.left + 1, frame.top + 1, frame.right, frame.bottom}, kHighlight);
    if (!text.empty()) {
        SIZE size = TextSize(font, text);
        RECT label{client.left + 6, client.top, client.left + 6 + size.cx + 4, client.top + line};
        // Painting the label's ground after the frames cuts a gap in the line for the caption, 2
        // pixels wider than the text on each side.
        Fill(dc, label, kFace);
        label.left += 2;
        Text(dc, font, text, label, DT_LEFT | DT_TOP | DT_SINGLELINE,
             IsWindowEnabled(button) ? kText : kGreyText);
    }
}

LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD type = TypeOf(button);
    switch (message) {
        case WM_NCCREATE:
            States()[button] = ButtonState{};
            break;
        case WM_NCDESTROY:
            // WM_NCDESTROY is the last message a window gets, so the entry can go here; dropping
            // it earlier would let a later message create a blank one again.
            States().erase(button);
            ForgetControl(button);
            break;
        case WM_SETFONT:
            SetFontOf(button, reinterpret_cast<HFONT>(wParam));
            if (LOWORD(lParam)) InvalidateRect(button, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(FontOf(button));
        case WM_GETDLGCODE:
            if (type == BS_GROUPBOX) return DLGC_STATIC;
            // The type was read from the style at the start of this message, so the answer follows
            // a BM_SETSTYLE that has made another button the default.
            if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            if (IsRadioType(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            return DLGC_BUTTON;
        case BM_GETCHECK:
            return IsCheckType(type) || IsRadioType(type) ? States()[button].check : 0;
        case BM_SETCHECK: {
            if (!IsCheckType(type) && !IsRadioType(type)) return 0;
            int check = static_cast<int>(wParam);
            if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
                check = BST_CHECKED;
            // A value out of range counts as checked: 5 becomes 1. The line above does the same
            // with indeterminate on a button of two states.
            if (check < 0 || check > 2) check = BST_CHECKED;
            auto& state = States()[button];
            // Only a real change repaints, and the parent is not notified, so a program may set
            // checks while handling BN_CLICKED without causing another one.
            if (state.check != check) {
                state.check = check;
                InvalidateRect(button, nullptr, TRUE);
            }
            return 0;
        }
        case BM_GETSTATE: {
            const auto& state = States()[button];
            // The parts do not overlap: the check takes the values 0 to 2, pushed is 4 and focus
            // is 8, so a checked button with the focus answers 9.
            return state.check | (state.pushed ? BST_PUSHED : 0) | (state.focused ? BST_FOCUS : 0);
        }
        case BM_SETSTATE: {
            auto& state = States()[button];
            if (state.pushed != (wParam != 0)) {
                state.pushed = wParam != 0;
                InvalidateRect(button, nullptr, TRUE);
            }
            return 0;
        }
        case BM_SETSTYLE: {
            DWORD style = Style(button);
            // Only the low word, where the button styles lie, is replaced; the high word keeps the
            // window's own flags. 0x50010000 with wParam 1 becomes 0x50010001.
            SetWindowLongA(button, GWL_STYLE,
                           static_cast<LONG>((style & 0xFFFF0000u) | (wParam & 0xFFFF)));
            if (LOWORD(lParam)) InvalidateRect(button, nullptr, TRUE);
            return 0;
        }
        case BM_CLICK:
            if (IsWindowEnabled(button) && type != BS_GROUPBOX) Click(button);
            return 0;
        case WM_NCHITTEST:
            // A group box is a frame drawn around other controls: the mouse goes through it.
            if (type == BS_GROUPBOX) return HTTRANSPARENT;
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (type == BS_GROUPBOX) return 0;
            auto& state = States()[button];
            state.tracking = true;
            state.pushed = true;
            // With the capture, moves and the release arrive here even when the pointer has left
            // the button; without it a release outside would leave the button tracking.
            SetCapture(button);
            if (GetFocus() != button) SetFocus(button);
            InvalidateRect(button, nullptr, TRUE);
            return 0;
        }
        case WM_MOUSEMOVE: {
            auto& state = States()[button];
            if (!state.tracking) break;
            RECT client;
            GetClientRect(button, &client);
            // Under capture the pointer may be left of or above the client area. The signed casts
            // keep such a position negative: 0xFFFB is -5, not 65531.
            POINT at{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
            bool inside = PtInRect(&client, at);
            if (inside != state.pushed) {
                state.pushed = inside;
                InvalidateRect(button, nullptr, TRUE);
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            auto& state = States()[button];
            // A release whose press did not begin on this button is not a click and goes on to
            // DefWindowProc.
            if (!state.tracking) break;
            state.tracking = false;
            // The result is saved before the state is cleared. Capture and flags are settled
            // before Click, because the parent may open a dialog or destroy the button there.
            bool clicked = state.pushed;
            state.pushed = false;
            ReleaseCapture();
            InvalidateRect(button, nullptr, TRUE);
            if (clicked) Click(button);
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && type != BS_GROUPBOX) {
                auto& state = States()[button];
                // A held key repeats WM_KEYDOWN; only the first one changes the state and
                // repaints.
                if (!state.pushed) {
                    state.pushed = true;
                    InvalidateRect(button, nullptr, TRUE);
                }
                return 0;
            }
            break;
        case WM_KEYUP:
            if (wParam == VK_SPACE) {
                auto& state = States()[button];
                // Losing the focus clears pushed, so a space bar pressed here and released after
                // the focus went away and came back does not click.
                if (state.pushed) {
                    state.pushed = false;
                    InvalidateRect(button, nullptr, TRUE);
                    Click(button);
                }
                return 0;
            }
            break;
        case WM_SETFOCUS:
            States()[button].focused = true;
            InvalidateRect(button, nullptr, TRUE);
            return 0;
        case WM_KILLFOCUS: {
            auto& state = States()[button];
            state.focused = false;
            state.pushed = false;
            // Ends a press without a click. The capture is released only if this button was
            // tracking, so that another window's capture is left alone.
            if (state.tracking) {
                state.tracking = false;
                ReleaseCapture();
            }
            InvalidateRect(button, nullptr, TRUE);
            return 0;
        }
        case WM_ENABLE:
            InvalidateRect(button, nullptr, TRUE);
            return 0;
        case WM_SETTEXT: {
            // The default handling stores the new text first; the repaint then reads it through
            // WindowText.
            LRESULT result = DefWindowProcA(button, message, wParam, lParam);
            InvalidateRect(button, nullptr, TRUE);
            return result;
        }
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers the whole button
        case WM_PAINT: {
            Paint paint(button);
            // Drawing works on a copy, so the routines cannot change the button's state.
            ButtonState state = States()[button];
            if (IsPushType(type) || type == BS_USERBUTTON || type == BS_OWNERDRAW)
                DrawPushButton(button, paint.dc(), paint.client(), state);
            else if (type == BS_GROUPBOX)
                DrawGroupBox(button, paint.dc(), paint.client());
            else
                DrawCheckOrRadio(button, paint.dc(), paint.client(), state);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcA(button, message, wParam, lParam);
}

}  // namespace

WNDPROC ButtonClassProc() {
    return ButtonProc;
}

}  // namespace winhost::controls
