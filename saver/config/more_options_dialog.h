// The More Options dialog (MOREBOX): the shuffle, the clock and the blurred fill, offered by
// a button of the settings dialog where the settings ask for it (front-end runs).
#pragma once

#include <win/windows.h>

// Adds the "More Options..." button beside Cancel when the settings offer the dialog.
void OfferMoreOptions(HWND dialog);
// Runs the dialog over the settings dialog; what it confirms is written at once, as the
// other sub-dialogs' choices are.
BOOL RunMoreOptions(HWND dialog);
