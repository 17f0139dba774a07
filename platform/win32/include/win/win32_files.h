// File calls whose Win32 form the layer replaces, so that the programs keep calling them by
// their Windows names.
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// CopyFile that never damages the file it replaces: the copy is written to a temporary
// file in the target's folder and put in place only when complete, so a full disk or a
// failed read leaves the old file as it was and no temporary behind.
BOOL WINAPI win16_CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);

#ifdef __cplusplus
}
#endif

#undef CopyFile
#define CopyFile win16_CopyFile
