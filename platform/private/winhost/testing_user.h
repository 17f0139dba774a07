// What tests use to steer the user area: the scripted desktop without a file, other
// programs and their windows, the user switching away, and failures on demand.
// Programs never include this.
#pragma once

#include <cstdint>
#include <string>

#include <win/user.h>
#include <winhost/script.h>
#include <winhost/testing.h>

namespace winhost::testing {

// Installs the script (the clock becomes virtual) and makes the headless desktop current.
void UseScript(Script script);

// Moves virtual time on by `ms`, delivering the scripted events that come due; messages
// are queued, not dispatched.
void AdvanceTime(uint64_t ms);

// Gets, translates and dispatches every message now in the queue (timers that are due
// included); returns how many were dispatched. Never waits.
int PumpMessages();

// Runs the GetMessage loop until WM_QUIT (returns its wParam) or until virtual time reaches
// `untilMs` (returns -1), never waiting for input the script does not give.
int RunMessageLoop(uint64_t untilMs);

// A top-level window of a declared program (declared now when it is not), with a title,
// a class name and a menu bar (may be null) that the test built with CreateMenu and
// AppendMenu. It gets no messages of the program under test, is never activated by it and
// FindWindow, GetMenu and the menu calls see it. It goes away with EndRunningProgram.
HWND DeclareForeignWindow(const std::string& program, const std::string& className,
                          const std::string& title, HMENU menuBar);

// The user activates another application: the active window of this one is deactivated
// (WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS). The user's switch happens
// whatever WM_NCACTIVATE answers; only a change the program asks for can be refused.
void ActivateOtherApplication();

// Makes the n-th MakeProcInstance from now (1 = the next) return NULL; 0 turns it off.
void FailProcInstance(int n);

}  // namespace winhost::testing
