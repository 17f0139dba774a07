// The saver's entry routine and the pieces of its run modes.
#pragma once

#include <win/windows.h>

// The entry routine: stores the instance, loads the section name, installs the help-key
// hook, and runs the saver (/s) or the configuration dialog (anything else).
int LumiscaMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// The full-screen window; 0 while the configuration dialog runs.
extern HWND saverWindow;

// The saver window's class name.
extern const char saverClassName[];

// The window a preview of the show is drawn into ("/p HWND" on Win32), whose program draws
// the hidden saver window there; 0 for the show on the screen.
extern HWND previewParent;

// Registers the window class and opens the full-screen window; FALSE when a previous
// instance runs or the class or window cannot be made.
BOOL OpenSaverWindow(HINSTANCE instance, HINSTANCE previous);

// Runs dialog 2003, owned by the active window when `ownedByActive`; 1, or 0 when the
// dialog procedure's instance cannot be made.
int ShowConfigDialog(HINSTANCE instance, BOOL ownedByActive);

// The window the system named to own the configuration dialog ("/c:HWND"), which then owns
// it in place of the active window; 0 when none was named.
extern HWND configureOwner;

// Default handling of the saver window: hides the cursor and runs the close path on input.
LRESULT SaverBaseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What installing the message-filter hook returned; handed back on every pass-on.
extern HHOOK nextHelpHook;

// The message-filter hook that turns F1 in a dialog into helpMessage for the dialog.
LRESULT CALLBACK HelpKeyFilter(int code, WPARAM wParam, LPARAM lParam);

// The window procedure of the saver window.
extern "C" LRESULT CALLBACK SCREENSAVERPROC(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
