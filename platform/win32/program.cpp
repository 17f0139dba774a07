// A console host's start on the Win32 target.
#include <winhost/program.h>

#include <cstdio>
#include <cstring>

namespace winhost {

int RunProgram(int argc, char** argv, WinMainProc winMain, const ProgramAbout* about) {
    if (about && argc > 1 && argv[1]) {
        if (std::strcmp(argv[1], "--help") == 0) {
            std::fputs(about->usage, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp(argv[1], "--version") == 0) {
            std::printf("%s %s\n", about->name, WINHOST_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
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
