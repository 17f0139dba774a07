// The program's entry point on Win32, where the system starts a saver three ways: "/s" to
// save the screen, "/c:HWND" (or "/c") for the settings, owned by that window, and
// "/p HWND" to draw a preview into the Display settings' small window. The saver has no
// preview: it draws nothing there and ends at once, rather than taking "/p" for a request
// for its settings dialog.
#include <win/windows.h>

#include "host/lumisca.h"

namespace {

// The switch and its letter in either case, as the system compares without regard to case.
bool StartsWithSwitch(const char* line, char letter) {
    if (line[0] != '/' && line[0] != '-') return false;
    char given[2] = {line[1], '\0'};
    char wanted[2] = {letter, '\0'};
    return lstrcmpi(given, wanted) == 0 && (line[2] == '\0' || line[2] == ' ' || line[2] == ':');
}

}  // namespace

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine,
                              int showCommand) {
    const char* line = commandLine != nullptr ? commandLine : "";
    if (StartsWithSwitch(line, 'p')) return 0;
    if (StartsWithSwitch(line, 'c')) {
        char configure[] = "/c";
        return LumiscaMain(instance, previous, configure, showCommand);
    }
    return LumiscaMain(instance, previous, commandLine, showCommand);
}
