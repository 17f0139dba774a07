// Other programs a test declares running, and their windows: they come with their program
// and go when it ends.
#include <winhost/testing_user.h>

#include "kernel/foreign_programs.h"
#include "user/window_table.h"

namespace winhost::testing {

using namespace winhost::user;

HINSTANCE DeclareRunningProgram(const std::string& fileName) {
    return DeclareForeignProgram(fileName);
}

void EndRunningProgram(const std::string& fileName) {
    std::string declared = ForgetDeclaredProgram(fileName);
    if (!declared.empty()) DestroyForeignWindows(declared);
}

HWND DeclareForeignWindow(const std::string& program, const std::string& className,
                          const std::string& title, HMENU menuBar) {
    DeclareRunningProgram(program);
    return CreateForeignWindow(DeclaredProgramFile(program), className, title, menuBar);
}

}  // namespace winhost::testing
