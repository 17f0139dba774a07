// The configuration dialog (resource 2003), which the entry routine runs for every command
// line but the saver's own.
#pragma once

#include <win/windows.h>

// The configuration dialog procedure.
extern "C" INT_PTR CALLBACK SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam,
                                                       LPARAM lParam);
// The configuration code's dialog-class registration: registers none and succeeds.
BOOL RegisterDialogClasses(HINSTANCE instance);
