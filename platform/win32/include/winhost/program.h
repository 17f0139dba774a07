// Starting a console host on the Win32 target: the system's start-up code has done the
// rest, so the host's WinMain is called with the process's instance and command line.
#pragma once

#include <win/windows.h>

namespace winhost {

using WinMainProc = int(WINAPI*)(HINSTANCE, HINSTANCE, LPSTR, int);

// What a host says of itself: its name, as --version prints it, and its usage, as --help
// prints it (whole lines).
struct ProgramAbout {
    const char* name;
    const char* usage;
};

// Calls winMain and returns its result as the exit status (N & 0xFF, as on winhost). With
// `about`, --help and --version as the first argument are answered on standard output
// instead, with status 0.
int RunProgram(int argc, char** argv, WinMainProc winMain, const ProgramAbout* about = nullptr);

}  // namespace winhost
