// The screen-saver password: the close check, the prompt and its notice over the saver, and
// the Change Password dialog of the configuration dialog.
#pragma once

#include <cstdint>

#include <win/windows.h>

constexpr int kPasswordSize = 21;  // 20 characters and the terminator
constexpr int kPasswordHelpContext = 9000;

extern int16_t noticeUp;
extern int16_t noticeAnswered;
extern char storedPassword[kPasswordSize];
extern int16_t helpStarted;

extern "C" {
INT_PTR CALLBACK DLGGETPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DLGINVALIDPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DLGCHANGEPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}
