// The calls a dialog procedure makes on its controls by id: GetDlgItem, the text and number
// calls, the button checks, SendDlgItemMessage and MapDialogRect.
#include <cstdio>
#include <cstring>
#include <string>

#include "control_common.h"
#include "dialog_manager.h"

using namespace winhost::dialogs;

extern "C" {

// Each call here resolves a control id to a window through GetDlgItem and then talks to that
// window by message, so no control handles are kept between calls. GetDlgItem looks only at the
// direct children of the dialog, in sibling order, and the first match wins when ids repeat. Ids
// are compared by their low 16 bits, so -1 and 65535 name the same control. When the control is
// missing, the callers report zero or FALSE. MapDialogRect and GetDialogBaseUnits work from a
// DialogState instead.
HWND WINAPI GetDlgItem(HWND dialog, int id) {
    if (!dialog) return nullptr;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (static_cast<WORD>(GetDlgCtrlID(child)) == static_cast<WORD>(id)) return child;
    return nullptr;
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam,
                                   LPARAM lParam) {
    // A zero result can also be the control's own answer, so it does not prove that the control is
    // missing.
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int bufferMax) {
    if (!buffer || bufferMax <= 0) return 0;
    // Emptied before the lookup, so a missing control still leaves the caller a terminated string.
    buffer[0] = 0;
    HWND control = GetDlgItem(dialog, id);
    if (!control) return 0;
    return static_cast<UINT>(SendMessageA(control, WM_GETTEXT, static_cast<WPARAM>(bufferMax),
                                          reinterpret_cast<LPARAM>(buffer)));
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return FALSE;
    return SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                            : FALSE;
}

// Reads the control's text as a decimal number: blanks before it, a "-" when signed, then
// digits to the end. Anything else, or a value out of range, is not translated (0).
UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    // Cleared first, so every early return below reports failure; only the two successful ends set
    // it to TRUE.
    if (translated) *translated = FALSE;
    HWND control = GetDlgItem(dialog, id);
    if (!control) return 0;
    std::string text = winhost::controls::WindowText(control);
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    bool negative = false;
    if (isSigned && at < text.size() && text[at] == '-') {
        negative = true;
        ++at;
    }
    if (at >= text.size()) return 0;
    unsigned long long value = 0;
    for (; at < text.size(); ++at) {
        char c = text[at];
        if (c == ' ' || c == '\t') {
            // Trailing blanks are allowed; anything after them is not.
            while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
            if (at != text.size()) return 0;
            break;
        }
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Checked after each digit: the value carried into the next multiplication is at most
        // 0xFFFFFFFF, so a long row of digits cannot overflow the 64 bits.
        if (value > 0xFFFFFFFFull) return 0;
    }
    if (isSigned) {
        // The negative side reaches one further: "-2147483648" passes, while "2147483648" is
        // refused when signed.
        if (negative ? value > 0x80000000ull : value > 0x7FFFFFFFull) return 0;
        if (translated) *translated = TRUE;
        // Negated in 64 bits, where 2147483648 has a negative; "-12" comes back as 0xFFFFFFF4.
        return static_cast<UINT>(negative ? -static_cast<long long>(value)
                                          : static_cast<long long>(value));
    }
    if (translated) *translated = TRUE;
    return static_cast<UINT>(value);
}

BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The longest text, "-2147483648", takes 12 bytes with its terminator. The value 0xFFFFFFFF is
    // written as "-1" when signed and as "4294967295" otherwise.
    char text[16];
    if (isSigned)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    return SetDlgItemTextA(dialog, id, text);
}

BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND button = GetDlgItem(dialog, id);
    if (!button) return FALSE;
    SendMessageA(button, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    return button ? static_cast<UINT>(SendMessageA(button, BM_GETCHECK, 0, 0)) : 0;
}

BOOL WINAPI CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    BOOL found = FALSE;
    // Ids without a control are skipped. A checkId outside the range clears every button found and
    // returns FALSE.
    for (int id = firstId; id <= lastId; ++id) {
        HWND button = GetDlgItem(dialog, id);
        if (!button) continue;
        SendMessageA(button, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
        if (id == checkId) found = TRUE;
    }
    return found;
}

BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
    DialogState* state = FindDialog(dialog);
    if (!state || !rect) return FALSE;
    *rect = DialogUnitsToPixels(*state, rect->left, rect->top, rect->right - rect->left,
                                rect->bottom - rect->top);
    return TRUE;
}

// The base units of the system font.
LONG WINAPI GetDialogBaseUnits(void) {
    DialogState probe;
    ChooseFont(winhost::DialogTemplate{}, &probe);
    // The horizontal unit is in the low word and the vertical in the high: 8 and 16 give
    // 0x00100008.
    return MAKELONG(probe.baseX, probe.baseY);
}

}  // extern "C"
