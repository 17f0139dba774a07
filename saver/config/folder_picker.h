// The Browse button beside Default Disk: the Windows build's over the system's folder picker
// (its dialog resource has the button), the host desktop's over winhost's folder chooser,
// offered where the field holds the host's picture folder (front-end runs).
#pragma once

#include <win/windows.h>

// Gives the field a row of its own, wide enough for a folder, with the Browse button beside
// it, where the dialog resource has none and the field holds a host folder.
void OfferFolderPicker(HWND dialog);

// Shows the picker, starting at the folder the field names; a chosen folder replaces the
// field's text. TRUE: the message was handled.
BOOL BrowseForFallbackPath(HWND dialog);
