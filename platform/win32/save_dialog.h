// The Save As dialog shown through the system's wide-character call.
#pragma once

#include <windows.h>

#include <commdlg.h>

namespace win16 {

// True when the wide dialog can stand in for the ANSI one: no hook, template, custom filter
// or list of several files.
bool CanSaveThroughWide(const OPENFILENAMEA* ofn);
// Shows the dialog in wide characters and gives the program the chosen name in the ANSI
// code page, or a stand-in for it (see wide_names.h) where ANSI cannot spell it.
BOOL SaveThroughWide(LPOPENFILENAMEA ofn);

}  // namespace win16
