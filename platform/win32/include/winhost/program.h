// Starting a console host on the Win32 target: the system's start-up code has done the
// rest, so the host's WinMain is called with the process's instance and command line.
#pragma once

#include <win/windows.h>

namespace winhost {

using WinMainProc = int(WINAPI*)(HINSTANCE, HINSTANCE, LPSTR, int);

// Calls winMain and returns its result as the exit status (N & 0xFF, as on winhost).
int RunProgram(int argc, char** argv, WinMainProc winMain);

}  // namespace winhost
