// Registers the dialog class and the predefined control classes as system classes, when
// winhost is loaded, so that templates and programs can create them by name.
#include "control_classes.h"
#include "control_common.h"
#include "dialog_manager.h"

namespace winhost::dialogs {
namespace {

LRESULT CALLBACK DialogClassProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcA(dialog, message, wParam, lParam);
}

void RegisterOne(const char* name, WNDPROC proc, int extra, UINT style) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extra;
    wc.hInstance = nullptr;  // a system class: it stays registered across machine resets
    wc.lpszClassName = name;
    RegisterClassExA(&wc);
}

struct Registration {
    Registration() { RegisterClasses(); }
} registration;

}  // namespace

void RegisterClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterOne(kDialogClass, DialogClassProc, DLGWINDOWEXTRA, CS_SAVEBITS | CS_DBLCLKS);
    RegisterOne("BUTTON", controls::ButtonClassProc(), 0, CS_DBLCLKS);
    RegisterOne("STATIC", controls::StaticClassProc(), 0, 0);
    RegisterOne("EDIT", controls::EditClassProc(), 0, CS_DBLCLKS);
    RegisterOne("LISTBOX", controls::ListBoxClassProc(), 0, CS_DBLCLKS);
    RegisterOne("COMBOBOX", controls::ComboBoxClassProc(), 0, CS_DBLCLKS);
    RegisterOne("SCROLLBAR", controls::ScrollBarClassProc(), 0, CS_DBLCLKS);
}

}  // namespace winhost::dialogs
