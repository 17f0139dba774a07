// A console host's start on the Win32 target.
#include <winhost/program.h>

namespace winhost {

int RunProgram(int, char**, WinMainProc winMain) {
    LPSTR commandLine = GetCommandLineA();
    // The command line after the program's own name, as WinMain gets it.
    bool quoted = false;
    while (*commandLine && (quoted || (*commandLine != ' ' && *commandLine != '\t'))) {
        if (*commandLine == '"') quoted = !quoted;
        ++commandLine;
    }
    while (*commandLine == ' ' || *commandLine == '\t') ++commandLine;
    return winMain(GetModuleHandleA(NULL), NULL, commandLine, SW_SHOWDEFAULT) & 0xFF;
}

}  // namespace winhost
