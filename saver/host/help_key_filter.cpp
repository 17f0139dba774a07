// F1 in a dialog's message loop becomes the registered help message, posted to the dialog
// itself rather than to the control that has the focus.
#include "host/lumisca.h"
#include "password/password.h"

LRESULT CALLBACK HelpKeyFilter(int code, WPARAM wParam, LPARAM lParam) {
    if (code < 0) return DefHookProc(code, wParam, lParam, &nextHelpHook);
    // Menus, scroll bars and the other filter contexts.
    if (code > 0) return 0;

    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    if (message->message == WM_KEYDOWN && message->wParam == VK_F1) {
        HWND target = message->hwnd;
        while (GetWindowLong(target, GWL_STYLE) & WS_CHILD) {
            HWND parent = GetParent(target);
            if (parent == nullptr) break;
            target = parent;
        }
        PostMessage(target, helpMessage, 0, 0);
        return 1;
    }
    return DefHookProc(code, wParam, lParam, &nextHelpHook);
}
