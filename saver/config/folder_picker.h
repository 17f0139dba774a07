// The Windows build's Browse button beside Default Disk: the system's folder picker.
#pragma once

#include <win/windows.h>

// Shows the picker, starting at the folder the field names; a chosen folder replaces the
// field's text. TRUE: the message was handled.
BOOL BrowseForFallbackPath(HWND dialog);
