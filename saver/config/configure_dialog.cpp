// The configuration dialog (resource 2003). For now its procedure only closes the dialog:
// OK and Cancel end it, and no option is read or written.
#include <win/windows.h>

#include "host/lumisca.h"

BOOL RegisterDialogClasses(HINSTANCE /*instance*/) {
    return TRUE;
}

extern "C" INT_PTR CALLBACK SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam,
                                                       LPARAM /*lParam*/) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}
