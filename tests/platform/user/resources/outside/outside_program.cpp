// Runs dialog 100 of its own resources and ends with an exit status that shows what the
// dialog and the string table gave: 10 + the length of the typed name after OK, 1 after
// Cancel, 3 when the string table did not load.
#include <win/windows.h>

#include <cstring>

static char typedName[64];

extern "C" INT_PTR CALLBACK GREETINGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                GetDlgItemTextA(dialog, 101, typedName, sizeof typedName);
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            break;
    }
    return FALSE;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    char greeting[64];
    if (LoadStringA(instance, 1, greeting, sizeof greeting) == 0 ||
        std::strcmp(greeting, "Hello from outside") != 0)
        return 3;
    INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCE(100), nullptr, GREETINGPROC, 0);
    if (result == IDOK) return 10 + static_cast<int>(std::strlen(typedName));
    return static_cast<int>(result);
}
