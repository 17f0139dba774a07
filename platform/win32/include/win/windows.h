// The programs' view of Windows on the Win32 target: the system's own declarations, then
// the Windows 3.1 and DOS services that Win32 no longer has (win16.h), and the file and
// profile calls the layer does its own way (win32_files.h, win32_profiles.h), and the
// preview's drawing (win32_preview.h).
#pragma once

#include <windows.h>
#ifndef RC_INVOKED
#include <commdlg.h>
#include <mmsystem.h>

#include <win/win16.h>
#include <win/win32_files.h>
#include <win/win32_preview.h>
#include <win/win32_profiles.h>
#endif
