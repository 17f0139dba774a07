// Other programs on the machine that the module calls find: those a test declares running,
// and, on a live machine, the processes of the computer.
#pragma once

#include <string>

#include <win/windef.h>
#include <winhost/visibility.h>

namespace winhost {

// "ZIVU.EXE", "zivu" and "C:\ZEB\ZIVU.EXE" name the same program: the last component,
// without regard to case, and without its extension when either side has none.
bool SameProgramName(const std::string& a, const std::string& b);

// A program a test declared running under the name; its instance in *instance (may be null).
bool ForeignProgramRunning(const std::string& name, HINSTANCE* instance);
// The file name a declared program or a live process was found by, for its instance; empty
// for an instance of neither.
std::string ForeignProgramFile(HINSTANCE instance);
// A running process of the computer with the name, by a handle that stays the same for it;
// null when none runs.
HINSTANCE LiveProgramInstance(const std::string& name);

// Declares another program running on the machine under its file name ("ZIVU.EXE"); its
// instance (the one it already has when declared before).
WINHOST_TREE_CALL HINSTANCE DeclareForeignProgram(const std::string& fileName);
// The file name a test declared the program by; empty when it declared none of the name.
WINHOST_TREE_CALL std::string DeclaredProgramFile(const std::string& name);
// Forgets the declared program of the name, giving back the file name it was declared by
// (empty when none was).
WINHOST_TREE_CALL std::string ForgetDeclaredProgram(const std::string& name);

}  // namespace winhost
