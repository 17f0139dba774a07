// DefDlgProc: the dialog procedure's messages first, then what the dialog manager does by
// default: the grey face, the frame and caption, Close as IDCANCEL, the default button
// (DM_GETDEFID, DM_SETDEFID), WM_NEXTDLGCTL and the focus kept across activation.
#include <winhost/transcript.h>

#include "control_common.h"
#include "dialog_manager.h"

namespace winhost::dialogs {
namespace {

using namespace winhost::controls;

// Runs a dialog's messages in two stages: DefDlgProcA offers each to the program's procedure, and
// what that declines goes to DefaultHandling. For the messages listed here the procedure's return
// value is itself the result; for others it only says "handled", and the result is read from
// DWL_MSGRESULT. Both stages share the DialogState found by window, which holds the default id,
// the remembered focus, the font and the saved picture. WM_NCDESTROY releases these and forgets
// the state, so it has to be looked up again after the procedure has run.
bool ReturnsValueItself(UINT message) {
    switch (message) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
        case WM_INITDIALOG:
            return true;
        default:
            return false;
    }
}

void FocusControl(HWND control) {
    // WM_NEXTDLGCTL passes on a handle chosen by its sender, which may no longer be a window.
    if (!control || !IsWindow(control)) return;
    SetFocus(control);
    if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageA(control, EM_SETSEL, 0, -1);
}

// The old button loses its default look before the id is overwritten, since the id is the only way
// to find it. The WM_GETDLGCODE tests keep BM_SETSTYLE away from controls that are not push
// buttons. Setting the same id again turns the look off and on.
void SetDefaultId(HWND dialog, DialogState* state, int id) {
    HWND old = GetDlgItem(dialog, state->defaultId);
    if (old && (SendMessageA(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
        SendMessageA(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    state->defaultId = id;
    HWND next = GetDlgItem(dialog, id);
    if (next && (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
        SendMessageA(next, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// Close, Escape or the system menu: IDCANCEL, when the dialog can be closed that way and
// its Cancel button (if it has one) is enabled.
void Cancel(HWND dialog, DialogState* state) {
    // A dialog without state is still cancelled; only a state that says "not closable" blocks it.
    if (state && !state->closable) return;
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return;
    }
    SendCommand(dialog, IDCANCEL, BN_CLICKED, cancel);
}

LRESULT DefaultHandling(HWND dialog, DialogState* state, UINT message, WPARAM wParam,
                        LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(dialog, &client);
            Fill(reinterpret_cast<HDC>(wParam), client, kFace);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            HDC dc = BeginPaint(dialog, &paint);
            RECT area = paint.rcPaint;
            // An empty update area is taken to mean the whole client area.
            if (IsRectEmpty(&area)) GetClientRect(dialog, &area);
            Fill(dc, area, kFace);
            EndPaint(dialog, &paint);
            // The face covers the controls in that place: they paint themselves again on it.
            for (HWND child = GetWindow(dialog, GW_CHILD); child;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                if (!IsWindowVisible(child)) continue;
                RECT r, overlap;
                GetWindowRect(child, &r);
                POINT origin{0, 0};
                ClientToScreen(dialog, &origin);
                // From screen to client coordinates, to match `area`: a child at (110, 120) with
                // the client origin at (100, 100) lands at (10, 20).
                OffsetRect(&r, -origin.x, -origin.y);
                if (IntersectRect(&overlap, &r, &area)) InvalidateRect(child, nullptr, FALSE);
            }
            PaintDialogFrame(dialog, GetActiveWindow() == dialog);
            return 0;
        }
        case WM_NCPAINT:
            PaintDialogFrame(dialog, GetActiveWindow() == dialog);
            return 0;
        case WM_NCACTIVATE:
            PaintDialogFrame(dialog, wParam != 0);
            // TRUE lets the change of activation go ahead. DefWindowProcA is not called, so it
            // draws no caption of its own over this one.
            return TRUE;
        case WM_SETTEXT: {
            // A new caption (the password prompt sets its own) shows at once.
            LRESULT result = DefWindowProcA(dialog, message, wParam, lParam);
            // After DefWindowProcA has handled the new text, because PaintDialogFrame asks for the
            // caption again.
            PaintDialogFrame(dialog, GetActiveWindow() == dialog);
            return result;
        }
        case WM_CLOSE:
            Cancel(dialog, state);
            return 0;
        case WM_SYSCOMMAND:
            // Windows uses the low four bits of wParam internally, so they are masked off: 0xF063
            // still counts as SC_CLOSE (0xF060).
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                HMENU menu = GetSystemMenu(dialog, FALSE);
                // GetMenuState returns -1 for an item that does not exist, and that has the
                // MF_GRAYED bit set too. The second test keeps a menu without Close from looking
                // greyed.
                if (menu && (GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) &&
                    GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) != static_cast<UINT>(-1))
                    return 0;
                Cancel(dialog, state);
                return 0;
            }
            break;
        case DM_GETDEFID:
            // The pair that PressDefault unpacks: id in the low word, DC_HASDEFID in the high. An
            // id of 0 means there is no default.
            if (state && state->defaultId) return MAKELRESULT(state->defaultId, DC_HASDEFID);
            return 0;
        case DM_SETDEFID:
            if (state) SetDefaultId(dialog, state, static_cast<int>(wParam));
            return TRUE;
        case WM_NEXTDLGCTL: {
            // The low word of lParam decides what wParam is: nonzero makes it a window handle,
            // zero makes it a direction, where nonzero means backwards.
            HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                         : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
            FocusControl(target);
            return 0;
        }
        case WM_ACTIVATE:
            if (!state) break;
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                // Only focus inside this dialog is remembered, so a focus elsewhere does not
                // replace the last good one.
                if (focus && IsChild(dialog, focus)) state->focusBeforeDeactivation = focus;
            } else {
                // The remembered control gets plain SetFocus, which leaves its selection as it
                // was; FocusControl would select all of its text. If it is gone, the first tab
                // stop is used.
                HWND saved = state->focusBeforeDeactivation;
                if (saved && IsWindow(saved) && IsChild(dialog, saved))
                    SetFocus(saved);
                else
                    FocusControl(GetNextDlgTabItem(dialog, nullptr, FALSE));
            }
            PaintDialogFrame(dialog, LOWORD(wParam) != WA_INACTIVE);
            return 0;
        // Focus given to the dialog window itself is passed on to a control, where the keys are of
        // use.
        case WM_SETFOCUS: {
            HWND saved = state ? state->focusBeforeDeactivation : nullptr;
            if (saved && IsWindow(saved) && IsChild(dialog, saved))
                SetFocus(saved);
            else if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE))
                SetFocus(first);
            return 0;
        }
        case WM_SETFONT:
            // An owned font stays in place: it is the handle WM_NCDESTROY must delete, and
            // overwriting it would lose it.
            if (state && !state->ownsFont) state->font = reinterpret_cast<HFONT>(wParam);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(state ? state->font : nullptr);
        case WM_NCDESTROY:
            // A modeless dialog that the program destroys without EndDialog ends here.
            if (state && !state->modal && !state->ended && !state->messageBox)
                TranscriptLine("dialog end " + state->name + " result=0");
            if (state) {
                if (state->under.dc) {  // a modal dialog destroyed outside its loop
                    if (state->under.bitmap) {
                        // The old object goes back in first, since GDI does not delete a bitmap
                        // that is still selected into a device context.
                        SelectObject(state->under.dc, state->under.old);
                        DeleteObject(state->under.bitmap);
                    }
                    DeleteDC(state->under.dc);
                }
                if (state->ownsFont && state->font) DeleteObject(state->font);
                // Last, because the fields of `state` are read up to this point.
                ForgetDialog(dialog);
            }
            break;
        default:
            break;
    }
    return DefWindowProcA(dialog, message, wParam, lParam);
}

void DrawSystemMenuBox(HDC dc, const RECT& box) {
    Fill(dc, box, kFace);
    Frame(dc, RECT{box.left, box.top, box.right + 1, box.bottom}, kFrame);
    int height = box.bottom - box.top;
    // For a box from 3 to 21 the height is 18 and barTop is 3 + 9 - 1 = 11: the bar fills rows 11
    // to 13 and its shadow 12 to 14. The shadow is drawn first so that the bar covers all but its
    // lower and right edge.
    int barTop = box.top + height / 2 - 1;
    // The era's system menu box: a white bar with a dark shadow.
    Fill(dc, RECT{box.left + 3, barTop + 1, box.right - 2, barTop + 4}, kShadow);
    Fill(dc, RECT{box.left + 2, barTop, box.right - 3, barTop + 3}, kHighlight);
    Frame(dc, RECT{box.left + 2, barTop, box.right - 3, barTop + 3}, kFrame);
}

}  // namespace

void PaintDialogFrame(HWND dialog, bool active) {
    if (!IsWindow(dialog) || !IsWindowVisible(dialog)) return;
    RECT window;
    GetWindowRect(dialog, &window);
    RECT client;
    GetClientRect(dialog, &client);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    // GetWindowDC draws from the window's corner, so the client area is moved into those
    // coordinates: a window at (50, 40) whose client starts at (54, 63) gives left 4 and top 23.
    OffsetRect(&client, origin.x - window.left, origin.y - window.top);
    RECT all{0, 0, window.right - window.left, window.bottom - window.top};
    if (EqualRect(&all, &client)) return;  // no frame at all
    HDC dc = GetWindowDC(dialog);
    if (!dc) return;
    DWORD style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
    int frame = client.left;  // the border's width on every side
    // The border: black outline, then a face-coloured band with 3D edges.
    Fill(dc, RECT{all.left, all.top, all.right, client.top}, kFace);
    Fill(dc, RECT{all.left, client.bottom, all.right, all.bottom}, kFace);
    Fill(dc, RECT{all.left, client.top, client.left, client.bottom}, kFace);
    Fill(dc, RECT{client.right, client.top, all.right, client.bottom}, kFace);
    Frame(dc, all, kFrame);
    // The raised edge and the inner shadow line need a border of at least three pixels; thinner
    // ones get the outline alone.
    if (frame >= 3) {
        Raised(dc, RECT{all.left + 1, all.top + 1, all.right - 1, all.bottom - 1}, 1, false);
        RECT inner{client.left - 1, client.top - 1, client.right + 1, client.bottom + 1};
        Frame(dc, inner, kShadow);
    }
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so a plain nonzero test would give a
    // caption to a dialog that only has a border.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        // With a border of 4 and a client top of 23 the caption runs from row 3 up to 22,
        // overlapping the border's inner pixel but stopping short of the shadow line.
        int captionBottom = client.top - (frame >= 3 ? 1 : 0);
        int captionTop = frame >= 3 ? frame - 1 : 1;
        RECT caption{frame >= 3 ? frame - 1 : 1, captionTop,
                     all.right - (frame >= 3 ? frame - 1 : 1), captionBottom};
        if (caption.bottom > caption.top) {
            Fill(dc, caption, active ? kCaption : kHighlight);
            Fill(dc, RECT{caption.left, caption.bottom - 1, caption.right, caption.bottom}, kFrame);
            RECT textRect = caption;
            textRect.bottom -= 1;
            if (style & WS_SYSMENU) {
                // Square, and one less than the caption's height to leave the dividing line at the
                // bottom: 22 - 3 - 1 = 18.
                int size = caption.bottom - caption.top - 1;
                RECT box{caption.left, caption.top, caption.left + size, caption.top + size};
                DrawSystemMenuBox(dc, box);
                textRect.left = box.right + 1;
            }
            Text(dc, nullptr, WindowText(dialog), textRect,
                 DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, active ? kHighlight : kText);
        }
    }
    ReleaseDC(dialog, dc);
}

}  // namespace winhost::dialogs

using namespace winhost::dialogs;

extern "C" LRESULT WINAPI DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* state = FindDialog(dialog);
    // A modal dialog keeps what it covers from the moment it is first shown, at the place
    // its procedure put it.
    if (message == WM_SHOWWINDOW && wParam && state && state->modal && !state->under.taken &&
        !IsWindowVisible(dialog))
        state->under = SaveUnder(dialog);
    if (state && state->proc) {
        DLGPROC proc = state->proc;
        SetWindowLongA(dialog, DWL_MSGRESULT, 0);
        INT_PTR handled = proc(dialog, message, wParam, lParam);
        state = FindDialog(dialog);  // the procedure may have ended or destroyed the dialog
        if (handled && message != WM_NCDESTROY) {
            if (ReturnsValueItself(message)) return handled;
            if (!IsWindow(dialog)) return 0;
            return GetWindowLongA(dialog, DWL_MSGRESULT);
        }
        if (!IsWindow(dialog)) return 0;
    }
    return DefaultHandling(dialog, state, message, wParam, lParam);
}
