// A helper program for the end-to-end tests: a window standing in for the Display
// settings, which starts a program with "/c:HWND" naming it and reports whether the
// program's dialog (found by its title) is owned by that window and keeps it disabled
// while it is open. It cancels the dialog and exits 0 when both hold.
//
//   win16_owner_probe PROGRAM DIALOG-TITLE
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "OwnerProbe";
    RegisterClassA(&windowClass);
    HWND mine = CreateWindowA("OwnerProbe", "Owner probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                              300, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!mine) return 2;

    std::string line =
        "\"" + std::string(argv[1]) + "\" /c:" + std::to_string(reinterpret_cast<uintptr_t>(mine));
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return 2;

    HWND dialog = nullptr;
    bool owned = false, disabled = false;
    for (int i = 0; i < 600 && !dialog; ++i) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        dialog = FindWindowA(nullptr, argv[2]);
        if (dialog) {
            Sleep(300);  // the dialog disables its owner as it opens
            owned = GetWindow(dialog, GW_OWNER) == mine;
            disabled = !IsWindowEnabled(mine);
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        } else {
            Sleep(50);
        }
    }
    // The closing dialog gives its owner back its input and activation, which this thread
    // answers: its messages keep flowing while it waits.
    DWORD waited = WAIT_TIMEOUT;
    for (int i = 0; i < 400 && waited != WAIT_OBJECT_0; ++i) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        waited = WaitForSingleObject(process.hProcess, 50);
    }
    std::printf("dialog=%d owned=%d disabled=%d ended=%d\n", dialog != nullptr, owned, disabled,
                waited == WAIT_OBJECT_0);
    if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    return dialog && owned && disabled && waited == WAIT_OBJECT_0 ? 0 : 1;
}
