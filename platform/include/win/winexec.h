// Program start: WinExec and the window states a program is started with.
#pragma once

#include <win/windef.h>
#include <win/user.h>

#pragma GCC visibility push(default)  // what libwinhost.so exports (exported_symbols.txt)

// The show commands. The user area may declare them too (ShowWindow takes the same values);
// each is defined here only when it is not defined yet.
#ifndef SW_HIDE
#define SW_HIDE 0
#endif
#ifndef SW_SHOWNORMAL
#define SW_SHOWNORMAL 1
#endif
#ifndef SW_NORMAL
#define SW_NORMAL 1
#endif
#ifndef SW_SHOWMINIMIZED
#define SW_SHOWMINIMIZED 2
#endif
#ifndef SW_SHOWMAXIMIZED
#define SW_SHOWMAXIMIZED 3
#endif
#ifndef SW_MAXIMIZE
#define SW_MAXIMIZE 3
#endif
#ifndef SW_SHOWNOACTIVATE
#define SW_SHOWNOACTIVATE 4
#endif
#ifndef SW_SHOW
#define SW_SHOW 5
#endif
#ifndef SW_MINIMIZE
#define SW_MINIMIZE 6
#endif
#ifndef SW_SHOWMINNOACTIVE
#define SW_SHOWMINNOACTIVE 7
#endif
#ifndef SW_SHOWNA
#define SW_SHOWNA 8
#endif
#ifndef SW_RESTORE
#define SW_RESTORE 9
#endif
#ifndef SW_SHOWDEFAULT
#define SW_SHOWDEFAULT 10
#endif

extern "C" {

// Starts the program that the command line names: the path up to the first blank, the
// arguments after it. Returns 32 or more (the started program's instance) on success, else
// 0 (out of memory), 2 (file not found), 3 (path not found), 5 (access denied), 8 (not
// enough memory) or 11 (not a program).
UINT WINAPI WinExec(LPCSTR lpCmdLine, UINT uCmdShow);

}  // extern "C"

#pragma GCC visibility pop
