// The dialog keyboard: IsDialogMessage moves the focus with Tab and Shift+Tab over the tab
// stops and with the arrows inside a WS_GROUP group, gives Enter to the default button and
// Escape to IDCANCEL, and takes Alt with a mnemonic (or the bare letter where the focused
// control does not want characters) to the control that has it.
#include <cctype>
#include <vector>

#include "control_common.h"
#include "dialog_manager.h"

namespace winhost::dialogs {
namespace {

using namespace winhost::controls;

// Turns keyboard messages into focus moves, clicks and WM_COMMAND. IsDialogMessageA checks that
// the message belongs to the dialog, asks the target control with WM_GETDLGCODE which keys it
// wants, and passes the rest to Key or Mnemonic; what they decline is translated and dispatched
// there. The searches run over a snapshot of the dialog's direct children, so sibling order is the
// order of Tab, arrows and mnemonics. The snapshot stops at 4096 entries, which also bounds the
// walk.
std::vector<HWND> Controls(HWND dialog) {
    std::vector<HWND> controls;
    for (HWND child = GetWindow(dialog, GW_CHILD); child && controls.size() < 4096;
         child = GetWindow(child, GW_HWNDNEXT))
        controls.push_back(child);
    return controls;
}

bool Usable(HWND control) {
    return IsWindowVisible(control) && IsWindowEnabled(control);
}

// The -1 for "not found" matters to the callers: in Mnemonic it makes the first step land on index
// 0.
int IndexOf(const std::vector<HWND>& controls, HWND control) {
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i] == control) return static_cast<int>(i);
    return -1;
}

// The child of the dialog that holds `window` (a control, or a window inside one).
HWND ControlOf(HWND dialog, HWND window) {
    // Climbs until the parent is the dialog, so focus in a window nested inside a control counts
    // as that control. Null when the climb runs out of parents.
    HWND at = window;
    while (at && GetParent(at) != dialog) at = GetParent(at);
    return at;
}

void FocusControl(HWND control) {
    if (!control) return;
    SetFocus(control);
    // Controls that report DLGC_HASSETSEL get their whole text selected, so that typing replaces
    // it.
    if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageA(control, EM_SETSEL, 0, -1);
}

bool IsStaticLike(HWND control) {
    return SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_STATIC;
}

// A control with the mnemonic: a label hands the focus on to the next control that is not
// a label; a button is clicked; anything else takes the focus.
bool Mnemonic(HWND dialog, char key) {
    // The cast to unsigned char comes first because toupper is undefined for negative values,
    // which characters above 127 can be.
    key = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    std::vector<HWND> controls = Controls(dialog);
    HWND focus = ControlOf(dialog, GetFocus());
    int start = IndexOf(controls, focus);
    int count = static_cast<int>(controls.size());
    for (int step = 1; step <= count; ++step) {
        // Starts after the focused control and wraps round to it last: with 5 controls and focus
        // at 3 the order is 4, 0, 1, 2, 3. Repeated presses thus cycle through controls that share
        // a mnemonic.
        HWND control = controls[static_cast<size_t>((start + step + count) % count)];
        if (!IsWindowVisible(control)) continue;
        // Style bits in the low word mean different things in different classes, so the
        // SS_NOPREFIX bit counts only on a static control.
        if (Style(control) & SS_NOPREFIX && IsStaticLike(control)) continue;
        if (::winhost::controls::Mnemonic(WindowText(control)) != key) continue;
        LRESULT code = SendMessageA(control, WM_GETDLGCODE, 0, 0);
        if (code & DLGC_STATIC) {
            int at = IndexOf(controls, control);
            for (int next = at + 1; next < count; ++next) {
                HWND candidate = controls[static_cast<size_t>(next)];
                if (IsStaticLike(candidate)) continue;
                // Only the first control after the label that is not itself a label is considered.
                // If it is hidden or disabled the focus stays put, but the key still counts as
                // taken.
                if (Usable(candidate)) FocusControl(candidate);
                break;
            }
            return true;
        }
        // A disabled control does not end the search; a later one with the same letter may still
        // answer.
        if (!IsWindowEnabled(control)) continue;
        if (code & DLGC_BUTTON) {
            FocusControl(control);
            SendMessageA(control, BM_CLICK, 0, 0);
            return true;
        }
        FocusControl(control);
        return true;
    }
    return false;
}

void PressDefault(HWND dialog) {
    HWND focus = ControlOf(dialog, GetFocus());
    int id = IDOK;
    LRESULT focusCode = focus ? SendMessageA(focus, WM_GETDLGCODE, 0, 0) : 0;
    // A focused push button takes Enter itself, ahead of the dialog's default.
    if (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        id = GetDlgCtrlID(focus);
    } else {
        // Asked by message rather than read from DialogState, so the dialog procedure can give its
        // own answer. Without one, IDOK stands.
        LRESULT defId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
        if (HIWORD(defId) == DC_HASDEFID) id = LOWORD(defId);
    }
    HWND button = GetDlgItem(dialog, id);
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    // The command goes out even when no control has this id; the handle is then null.
    SendCommand(dialog, id, BN_CLICKED, button);
}

void PressCancel(HWND dialog) {
    DialogState* state = FindDialog(dialog);
    if (state && !state->closable) return;
    HWND button = GetDlgItem(dialog, IDCANCEL);
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendCommand(dialog, IDCANCEL, BN_CLICKED, button);
}

// True means the key is used up; false leaves it for IsDialogMessageA to dispatch. `code` is the
// target control's WM_GETDLGCODE answer, with which it can claim keys.
bool Key(HWND dialog, const MSG& msg, LRESULT code) {
    switch (msg.wParam) {
        case VK_TAB: {
            if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
            // GetKeyState sets the high bit of its 16-bit result while the key is down, which
            // makes it negative.
            bool back = GetKeyState(VK_SHIFT) < 0;
            FocusControl(GetNextDlgTabItem(dialog, ControlOf(dialog, GetFocus()), back));
            return true;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) return false;
            bool back = msg.wParam == VK_LEFT || msg.wParam == VK_UP;
            HWND from = ControlOf(dialog, GetFocus());
            HWND next = GetNextDlgGroupItem(dialog, from, back);
            // With nowhere else to go in the group the arrow is swallowed, and a lone radio button
            // is not clicked again.
            if (!next || next == from) return true;
            FocusControl(next);
            // Moving onto a radio button chooses it, as a click would.
            if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
                SendMessageA(next, BM_CLICK, 0, 0);
            return true;
        }
        case VK_RETURN:
            if (code & DLGC_WANTALLKEYS) return false;
            PressDefault(dialog);
            return true;
        case VK_ESCAPE:
            if (code & DLGC_WANTALLKEYS) return false;
            PressCancel(dialog);
            return true;
        default:
            return false;
    }
}

}  // namespace
}  // namespace winhost::dialogs

using namespace winhost::dialogs;

extern "C" {

HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> controls = Controls(dialog);
    int count = static_cast<int>(controls.size());
    if (count == 0) return nullptr;
    int start = IndexOf(controls, control);
    if (start < 0) start = previous ? 0 : count - 1;  // from the top (or the bottom, going back)
    for (int step = 1; step <= count; ++step) {
        // Adding 2 * count keeps the left side of % from going negative: with 5 controls and start
        // 1, going back gives (1 - 1 + 10) % 5 = 0, then 9 % 5 = 4. The last step comes back to
        // the start itself.
        int index = previous ? (start - step + 2 * count) % count : (start + step) % count;
        HWND candidate = controls[static_cast<size_t>(index)];
        if ((Style(candidate) & WS_TABSTOP) && Usable(candidate)) return candidate;
    }
    // No usable tab stop: the caller gets its own control back, which may be null.
    return control;
}

HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> controls = Controls(dialog);
    int count = static_cast<int>(controls.size());
    int at = IndexOf(controls, control);
    if (count == 0) return nullptr;
    if (at < 0) return controls[0];
    // The group: from the nearest WS_GROUP control at or before `control` up to the next one.
    int first = at;
    while (first > 0 && !(Style(controls[static_cast<size_t>(first)]) & WS_GROUP)) --first;
    int last = at;
    while (last + 1 < count && !(Style(controls[static_cast<size_t>(last + 1)]) & WS_GROUP)) ++last;
    int size = last - first + 1;
    for (int step = 1; step < size; ++step) {
        // Wraps inside the group: for indexes 2 to 5 (size 4) going back from 2, the offset is (0
        // - 1 + 8) % 4 = 3, which is index 5.
        int offset = previous ? (at - first - step + 2 * size) % size : (at - first + step) % size;
        HWND candidate = controls[static_cast<size_t>(first + offset)];
        if (Usable(candidate)) return candidate;
    }
    return control;
}

// TRUE means the message has been dealt with, dispatch included, so the caller must not dispatch
// it again. FALSE means it is not for this dialog.
BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg) {
    if (!dialog || !msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    switch (msg->message) {
        case WM_KEYDOWN: {
            LRESULT code =
                SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
            if (Key(dialog, *msg, code)) return TRUE;
            break;
        }
        case WM_SYSKEYDOWN: {
            unsigned key = static_cast<unsigned>(msg->wParam);
            // wParam is a virtual key here, equal to the character only for letters and digits.
            // Without this test Alt+F4 (0x73) would be looked up as the mnemonic "s".
            bool letter = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
            if (letter && Mnemonic(dialog, static_cast<char>(key))) return TRUE;
            break;
        }
        case WM_SYSCHAR:
            if (Mnemonic(dialog, static_cast<char>(msg->wParam))) return TRUE;
            break;
        case WM_CHAR: {
            LRESULT code =
                SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
            unsigned char c = static_cast<unsigned char>(msg->wParam);
            if (!(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) && std::isalnum(c)) {
                // The result is ignored on purpose of the rule that follows: a letter or digit the
                // control does not want is used up even when no mnemonic matches.
                Mnemonic(dialog, static_cast<char>(c));
                return TRUE;
            }
            // Tab, Enter and Escape were taken as keys already.
            if ((c == '\t' || c == '\r' || c == 0x1B) && !(code & DLGC_WANTALLKEYS)) return TRUE;
            break;
        }
        default:
            break;
    }
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

}  // extern "C"
