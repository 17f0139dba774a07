// The programs that WinExec started and that may still run. The user area asks it so that
// GetModuleHandle finds a started program by its file name while it runs, as Windows finds
// the module of a loaded task.
#pragma once

#include <win/windef.h>

#pragma GCC visibility push(default)  // winhost/visibility.h

namespace winhost {

// True while a program that WinExec started from a file of this name still runs. Under the
// virtual clock the started program is first given as much real time as virtual time has
// passed since its start (at most 20 s a question), so that a watch ticking in virtual time
// keeps pace with it. The name
// is matched without regard to case, with or without a folder and with or without its
// extension ("SETUP.EXE", "setup", "C:\ZEB\ZIVU.EXE" all name ZIVU.EXE or SETUP.EXE).
bool IsStartedProgramRunning(const char* name);

// The instance value WinExec answered for that program (32 or more) while it runs, else 0.
UINT StartedProgramInstance(const char* name);

// Tests: waits until every started program has ended (at most `timeoutMs` of real time);
// false when one still runs then.
bool WaitForStartedPrograms(unsigned timeoutMs);

}  // namespace winhost

#pragma GCC visibility pop
