// The program's entry point on Win32, where the system starts a saver three ways: "/s" to
// save the screen, "/c:HWND" (or "/c") for the settings, owned by that window, and
// "/p HWND" to draw a preview into the Display settings' small window: the show runs in
// a hidden window whose drawing the layer shows scaled in that one, until it goes.
#include <win/windows.h>

#include <cstdint>

#include "common/saver_globals.h"
#include "host/front_end_values.h"
#include "host/lumisca.h"
#include "resources/lumisca_ids.h"

namespace {

// The switch and its letter in either case, as the system compares without regard to case.
bool StartsWithSwitch(const char* line, char letter) {
    if (line[0] != '/' && line[0] != '-') return false;
    char given[2] = {line[1], '\0'};
    char wanted[2] = {letter, '\0'};
    return lstrcmpi(given, wanted) == 0 && (line[2] == '\0' || line[2] == ' ' || line[2] == ':');
}

// A window handle as the system writes it on the command line, in decimal; 0 for text
// that is no handle of a window.
HWND WindowNamed(const char* text) {
    while (*text == ' ') ++text;
    uintptr_t value = 0;
    int digits = 0;
    for (; *text >= '0' && *text <= '9' && digits < 20; ++text, ++digits)
        value = value * 10 + static_cast<uintptr_t>(*text - '0');
    HWND window = reinterpret_cast<HWND>(value);
    return digits > 0 && IsWindow(window) ? window : nullptr;
}

bool HasOpticalDrive() {
    DWORD drives = GetLogicalDrives();
    char root[] = "A:\\";
    for (int letter = 0; letter < 26; ++letter) {
        if (!(drives & (1u << letter))) continue;
        root[0] = static_cast<char>('A' + letter);
        if (GetDriveTypeA(root) == DRIVE_CDROM) return true;
    }
    return false;
}

// The settings control.ini does not hold get the values of a run on today's computers:
// the pictures a camera saves, limits for today's photos, and no CD-ROM notice on a
// computer without an optical drive. They are answered, never written.
void GiveFrontEndValues(HINSTANCE instance) {
    char section[80];
    if (LoadString(instance, IDS_SAVER_SECTION, section, sizeof section) <= 0) return;
    const bool opticalDrive = HasOpticalDrive();
    for (int i = 0; i < frontEndValueCount; ++i) {
        if (frontEndValues[i].onlyWithoutOpticalDrive && opticalDrive) continue;
        win16_SetProfileDefault("control.ini", section, frontEndValues[i].key,
                                frontEndValues[i].value);
    }
}

}  // namespace

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine,
                              int showCommand) {
    const char* line = commandLine != nullptr ? commandLine : "";
    GiveFrontEndValues(instance);
    if (StartsWithSwitch(line, 'p')) {
        // Without a window to draw into there is nothing to show.
        HWND parent = WindowNamed(line + (line[2] == ':' ? 3 : 2));
        if (parent == nullptr || !win16_PreviewInto(parent, saverClassName)) return 0;
        previewParent = parent;
        previewShow = true;
        char show[] = "/s";
        return LumiscaMain(instance, previous, show, showCommand);
    }
    if (StartsWithSwitch(line, 'c')) {
        // "/c:HWND": the Display settings' window, which the dialog is modal to.
        if (line[2] == ':') configureOwner = WindowNamed(line + 3);
        char configure[] = "/c";
        return LumiscaMain(instance, previous, configure, showCommand);
    }
    return LumiscaMain(instance, previous, commandLine, showCommand);
}
