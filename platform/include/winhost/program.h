// Starting a program: builds the machine from the environment, reads the script, joins
// the arguments into the Windows command line and calls the program's WinMain.
#pragma once

#include <string>

#include <win/windef.h>

#pragma GCC visibility push(default)  // what libwinhost.so exports (exported_symbols.txt)

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine,
                              int showCommand);

namespace winhost {

using WinMainProc = int(WINAPI*)(HINSTANCE, HINSTANCE, LPSTR, int);

// What a program says of itself on its host command line: its name, as --version prints it
// before the version, and its usage, as --help prints it.
struct ProgramAbout {
    const char* name;
    const char* usage;  // whole lines, each ending in a line break
};

// The version of winhost and the programs built with it.
const char* WinhostVersion();

// Answers --help (the usage on standard output) and --version ("NAME VERSION") given as
// the first argument, before anything of the machine is read or started. True when one
// was answered; *status is then the exit status (0, or 1 when standard output fails).
bool AnswerAboutSwitch(int argc, char** argv, const ProgramAbout& about, int* status);

// The exit status of a host command line that cannot be used (as the BSD sysexits name it).
constexpr int kExitUsage = 64;

// Runs a whole program and returns its process exit status:
// - WINHOST_SCRIPT names a script; one that cannot be read or parsed ends the run before
//   the program starts ("<file>:<line>: <what>" on standard error, status 96). On the
//   headless desktop the script drives the program and the clock is virtual.
// - The command line is argv[1..] joined by single blanks.
// - The instance is the program's registered module (one named after argv[0] is registered
//   when there is none); the previous instance is that same handle when another process of
//   the module runs on the machine, else NULL.
// - WinMain's result N ends the transcript with "exit code=N"; the status is N & 0xFF.
// - With `about`, --help and --version as the first argument are answered first
//   (AnswerAboutSwitch) and nothing else runs.
// A run that is its own instance (a window another program owns shows it: each such run
// shows its own) takes its place among the instances but is never told of a previous one.
enum class InstanceRule { OneAtATime, OwnInstance };
int RunProgram(int argc, char** argv, WinMainProc winMain, const ProgramAbout* about = nullptr,
               InstanceRule rule = InstanceRule::OneAtATime);

// Takes this process's place among the running instances of a module (lock files in the
// prefix's "instances" folder, held until the process ends); true when another process of
// the module held one already.
bool PreviousInstanceRunning(const std::string& moduleName);

// The exit status of a run that can go no further: the program waits for input that
// neither the script nor anything else will give.
constexpr int kExitNothingLeft = 98;

}  // namespace winhost

#pragma GCC visibility pop
