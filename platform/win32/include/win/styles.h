/* Resource scripts include this for the style constants: on the Win32 target the system
   headers hold them, all but the id of controls that are never addressed. */
#pragma once

#include <windows.h>

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
