// Ending the process at once, as a program's fatal error path does.
#pragma once

#include <win/windef.h>

#pragma GCC visibility push(default)  // what libwinhost.so exports (exported_symbols.txt)

extern "C" {
// Ends the process with the given exit code after the transcript's "exit" line.
[[noreturn]] void WINAPI ExitProcess(UINT exitCode);
// The Windows 3.1 form: ends the program with the given code.
[[noreturn]] void WINAPI FatalExit(int code);
}

#pragma GCC visibility pop
