// The screen-saver password: the close check, the prompt and its notice over the saver, and
// the Change Password dialog of the configuration dialog.
#pragma once

#include <cstdint>

#include <win/windows.h>

constexpr int kPasswordSize = 21;  // 20 characters and the terminator
constexpr int kPasswordHelpContext = 9000;

// The window message registered under saverSection, which the help-key filter posts to a
// dialog for F1; 0 when registration failed.
extern uint16_t helpMessage;

// Copies "control.ini" into the name of the profile the password lives in and loads strings
// 1000, 1003, 1004, 1005, 1006, 1002, 1009 and 1008 in that order: the texts the password
// dialogs read. A string that cannot be loaded leaves its text empty.
void LoadPasswordTexts();

// The close decision: TRUE when the saver may close.
BOOL AskPasswordToClose(HWND window);

extern int16_t noticeUp;
extern int16_t noticeAnswered;
extern char storedPassword[kPasswordSize];
extern int16_t helpStarted;

extern "C" {
INT_PTR CALLBACK DLGGETPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DLGINVALIDPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DLGCHANGEPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}
