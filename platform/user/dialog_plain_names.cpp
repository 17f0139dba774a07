// The dialog, message-box and resource calls under their names without the A: the same
// calls, for the 16-bit programs that use those names.
#include <win/dialog.h>

extern "C" {

// Each call passes its arguments straight on to the function that does the work and returns its
// result unchanged, so behaviour has to be changed there and not here. The exceptions to a plain
// renaming are the DialogBox and CreateDialog calls, with and without the A, which have no init
// parameter and supply zero for it.
int WINAPI LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
    return LoadStringA(instance, id, buffer, bufferMax);
}
HICON WINAPI LoadIcon(HINSTANCE instance, LPCSTR name) {
    return LoadIconA(instance, name);
}
HRSRC WINAPI FindResource(HMODULE module, LPCSTR name, LPCSTR type) {
    return FindResourceA(module, name, type);
}
// First of three steps: the size returned here is what the caller allocates for
// GetFileVersionInfo, and VerQueryValue then searches that block.
DWORD WINAPI GetFileVersionInfoSize(LPCSTR file, LPDWORD handle) {
    return GetFileVersionInfoSizeA(file, handle);
}
BOOL WINAPI GetFileVersionInfo(LPCSTR file, DWORD handle, DWORD size, LPVOID data) {
    return GetFileVersionInfoA(file, handle, size, data);
}
// The pointer handed back lies inside `block`, so it is good only as long as the caller keeps the
// block.
BOOL WINAPI VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) {
    return VerQueryValueA(block, subBlock, buffer, length);
}
int WINAPI MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    return MessageBoxA(owner, text, caption, type);
}
INT_PTR WINAPI DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner,
                              DLGPROC dialogProc, LPARAM initParam) {
    return DialogBoxParamA(instance, templateName, owner, dialogProc, initParam);
}
// The dialog procedure sees the zero as lParam of WM_INITDIALOG.
INT_PTR WINAPI DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc) {
    return DialogBoxParamA(instance, templateName, owner, dialogProc, 0);
}
// In the Windows headers this name is a macro over DialogBoxParamA; here it is a real function
// that can be linked to.
INT_PTR WINAPI DialogBoxA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc) {
    return DialogBoxParamA(instance, templateName, owner, dialogProc, 0);
}
INT_PTR WINAPI DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND owner,
                                      DLGPROC dialogProc, LPARAM initParam) {
    return DialogBoxIndirectParamA(instance, dialogTemplate, owner, dialogProc, initParam);
}
HWND WINAPI CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner,
                              DLGPROC dialogProc, LPARAM initParam) {
    return CreateDialogParamA(instance, templateName, owner, dialogProc, initParam);
}
// Modeless, unlike DialogBox: it returns the window at once, and the caller's own message loop has
// to pass messages through IsDialogMessage for the dialog keys to work.
HWND WINAPI CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc) {
    return CreateDialogParamA(instance, templateName, owner, dialogProc, 0);
}
HWND WINAPI CreateDialogA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc) {
    return CreateDialogParamA(instance, templateName, owner, dialogProc, 0);
}
LRESULT WINAPI DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcA(dialog, message, wParam, lParam);
}
BOOL WINAPI IsDialogMessage(HWND dialog, LPMSG message) {
    return IsDialogMessageA(dialog, message);
}
UINT WINAPI GetDlgItemText(HWND dialog, int id, LPSTR buffer, int bufferMax) {
    return GetDlgItemTextA(dialog, id, buffer, bufferMax);
}
BOOL WINAPI SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    return SetDlgItemTextA(dialog, id, text);
}
LRESULT WINAPI SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendDlgItemMessageA(dialog, id, message, wParam, lParam);
}

}  // extern "C"
