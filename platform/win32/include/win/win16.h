// What the programs call of Windows 3.1 and DOS that Win32 does not have, written over
// Win32: the DOS services and the 16-bit C run time's buffered streams (<win/dos.h> and
// <win/streams.h>, the same declarations as winhost's), DOS memory, the clock of 16-bit
// Windows, and the few calls whose Win32 form differs (GetModuleHandle of another program,
// the standard handles, FatalExit, the Save As dialog's structure size).
//
// Names that also exist in the C library or in Win32 with another meaning are macros for
// the layer's own functions (win16_...), so that a call can never bind to the other one.
// The system headers that declare those names come first, so the macros cannot reach them.
#pragma once

#include <direct.h>
#include <io.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <commdlg.h>

#include <win/dos.h>
#include <win/streams.h>

extern "C" {

// ---- DOS memory ---------------------------------------------------------------------------

// A zeroed block below 64 KB in size: the real-mode segment in the high word and the
// selector in the low word, or 0. GlobalDosFree: 0, or the selector when it is not known.
DWORD WINAPI win16_GlobalDosAlloc(DWORD bytes);
WORD WINAPI win16_GlobalDosFree(WORD selector);
#define GlobalDosAlloc win16_GlobalDosAlloc
#define GlobalDosFree win16_GlobalDosFree

// ---- Clocks -------------------------------------------------------------------------------

// Milliseconds since the program started.
DWORD win16_clock(void);
#define _clock win16_clock

// ---- Calls whose Win32 form differs ------------------------------------------------------

// A module of this process, or else a running program of that file name ("ZIVU.EXE"):
// Win32 modules are per process, Windows 3.1 saw every program's. Such a program answers
// with a handle that only says that it runs (non-NULL), and that nothing else may use.
HMODULE WINAPI win16_GetModuleHandle(LPCSTR moduleName);
#undef GetModuleHandle
#define GetModuleHandle win16_GetModuleHandle

// Handles 0, 1 and 2 are standard input, output and error, as DOS gave them to programs.
UINT WINAPI win16_lread(HFILE file, LPVOID buffer, UINT bytes);
UINT WINAPI win16_lwrite(HFILE file, LPCSTR buffer, UINT bytes);
#define _lread win16_lread
#define _lwrite win16_lwrite

// Ends the program: FatalExit returns under a debugger, this one never does.
[[noreturn]] void WINAPI win16_FatalExit(int code);
#define FatalExit win16_FatalExit

// A structure size given as the 32-bit system's 76 bytes (every field up to lpTemplateName)
// is that same set of fields in this platform's size, so that the dialog opens on 64-bit
// systems too instead of failing as if cancelled.
BOOL WINAPI win16_GetSaveFileName(LPOPENFILENAMEA ofn);
BOOL WINAPI win16_GetOpenFileName(LPOPENFILENAMEA ofn);
#undef GetSaveFileName
#undef GetOpenFileName
#define GetSaveFileName win16_GetSaveFileName
#define GetOpenFileName win16_GetOpenFileName

}  // extern "C"

// Win32 needs no instance thunks: a procedure is its own instance. Functions rather than
// the system's macros, so that both arguments count as used, as they were in Windows 3.1.
#undef MakeProcInstance
#undef FreeProcInstance
inline FARPROC win16_MakeProcInstance(FARPROC procedure, HINSTANCE) {
    return procedure;
}
inline void win16_FreeProcInstance(FARPROC) {}
#define MakeProcInstance win16_MakeProcInstance
#define FreeProcInstance win16_FreeProcInstance
