// The profile calls of the Win32 layer. A profile file named without a folder (WIN.INI,
// CONTROL.INI, the programs' own) was a file of the Windows directory, which a standard user
// may not write: here it is a file of the user's own folder %APPDATA%\<program> (made on the
// first write), read first, with the Windows directory's file behind it for what the user's
// file does not hold, and behind both the values the program gives as its defaults.
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

DWORD WINAPI win16_GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR into,
                                           DWORD size, LPCSTR file);
UINT WINAPI win16_GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT fallback, LPCSTR file);
DWORD WINAPI win16_GetPrivateProfileSection(LPCSTR section, LPSTR into, DWORD size, LPCSTR file);
BOOL WINAPI win16_WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
DWORD WINAPI win16_GetProfileString(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR into,
                                    DWORD size);
UINT WINAPI win16_GetProfileInt(LPCSTR section, LPCSTR key, INT fallback);
BOOL WINAPI win16_WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

// A value the profile calls answer for `key` of `section` in `file` when neither the user's
// file nor the Windows directory's holds one. Kept for the life of the process, never written.
void win16_SetProfileDefault(LPCSTR file, LPCSTR section, LPCSTR key, LPCSTR value);

// OpenFile, which opens a profile file named without a folder from the user's folder when
// the user has a copy of it there (reading it whole, as the profile calls see it).
HFILE WINAPI win16_OpenFile(LPCSTR name, LPOFSTRUCT where, UINT style);

// The file the user's settings of `file` are kept in (the path as given when it names a
// folder); FALSE when it does not fit `size`.
BOOL win16_UserProfilePath(LPCSTR file, LPSTR into, DWORD size);

#ifdef __cplusplus
}
#endif

#undef GetPrivateProfileString
#undef GetPrivateProfileInt
#undef GetPrivateProfileSection
#undef WritePrivateProfileString
#undef GetProfileString
#undef GetProfileInt
#undef WriteProfileString
#undef OpenFile
#define GetPrivateProfileString win16_GetPrivateProfileString
#define GetPrivateProfileInt win16_GetPrivateProfileInt
#define GetPrivateProfileSection win16_GetPrivateProfileSection
#define WritePrivateProfileString win16_WritePrivateProfileString
#define GetProfileString win16_GetProfileString
#define GetProfileInt win16_GetProfileInt
#define WriteProfileString win16_WriteProfileString
#define OpenFile win16_OpenFile
