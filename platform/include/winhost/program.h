// Starting a program: builds the machine from the environment, reads the script, joins
// the arguments into the Windows command line and calls the program's WinMain.
#pragma once

#include <win/windef.h>

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine,
                              int showCommand);

namespace winhost {

using WinMainProc = int(WINAPI*)(HINSTANCE, HINSTANCE, LPSTR, int);

// Runs a whole program and returns its process exit status.
int RunProgram(int argc, char** argv, WinMainProc winMain);

}  // namespace winhost
