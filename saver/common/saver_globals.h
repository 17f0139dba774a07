// The saver's process-wide values: the module instance, the full-screen window, the
// control.ini section and the texts that the password code shares, and the flags that the
// long steps and the tick pass between them.
#pragma once

#include <cstdint>

#include <win/windows.h>

// The module instance handed to the entry routine; every resource load uses it.
extern HINSTANCE saverInstance;
// The full-screen window; 0 while the configuration dialog runs.
extern HWND saverWindow;

// The saver's control.ini section: string 1007 once the entry routine has run.
constexpr int kSaverSectionSize = 40;
extern char saverSection[kSaverSectionSize];

// The window message registered under saverSection; 0 when registration failed.
extern uint16_t helpMessage;

// Low word of the queue status for key, mouse-move and button input, stored by the long
// steps when they saw input; the tick clears it after every step.
extern uint16_t inputPending;

// CD-ROM drive letters the picture finder found, counted down by the tick.
extern int16_t cdDrivesLeft;

// Close path state.
extern int16_t closeCheckActive;
extern int16_t mouseOriginSet;
struct SaverPoint {
    int16_t x;
    int16_t y;
};
extern SaverPoint mouseOrigin;

// Texts the password dialogs read; loaded from the string table by the saver window's
// creation (and by the configuration dialog) through LoadPasswordTexts.
constexpr int kIniFileNameSize = 13;
constexpr int kPwProtectedKeySize = 22;
constexpr int kPasswordKeySize = 16;
constexpr int kLongTextSize = 255;
constexpr int kCaptionSize = 30;
constexpr int kSystemSaverSectionSize = 22;
constexpr int kHelpFileSize = 13;
extern char iniFileName[kIniFileNameSize];
extern char pwProtectedKey[kPwProtectedKeySize];
extern char passwordKey[kPasswordKeySize];
extern char mismatchText[kLongTextSize];
extern char changePasswordCaption[kCaptionSize];
extern char wrongOldText[kLongTextSize];
extern char systemSaverSection[kSystemSaverSectionSize];
extern char helpFile[kHelpFileSize];
extern char helpMemoryText[kLongTextSize];
// Caption of the password prompt, its notice and the help-failure box.
extern const char saverTitle[];

// Copies "control.ini" into iniFileName and loads strings 1000, 1003, 1004, 1005, 1006,
// 1002, 1009 and 1008 in that order. A string that cannot be loaded leaves its buffer empty.
void LoadPasswordTexts();
