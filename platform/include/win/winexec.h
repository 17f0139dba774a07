// Program start: WinExec.
#pragma once

#include <win/windef.h>
#include <win/user.h>

#pragma GCC visibility push(default)  // what libwinhost.so exports (exported_symbols.txt)

// The show commands a program is started with are ShowWindow's (SW_*, <win/user.h>).

extern "C" {

// Starts the program that the command line names: the path up to the first blank, the
// arguments after it. Returns 32 or more (the started program's instance) on success, else
// 0 (out of memory), 2 (file not found), 3 (path not found), 5 (access denied), 8 (not
// enough memory) or 11 (not a program).
UINT WINAPI WinExec(LPCSTR lpCmdLine, UINT uCmdShow);

}  // extern "C"

#pragma GCC visibility pop
