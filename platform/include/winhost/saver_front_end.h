// The screen saver's front-end on the host desktop: what the system's screen-saver run
// time did for a saver on Windows, here for a Linux desktop. It reads the saver's host
// command line (its own picture folders, the X screen-saver daemon's window, a preview
// window), makes the machine show those folders, gives the saver's settings the values a
// large machine can afford and runs the saver in saver mode.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <winhost/program.h>

#pragma GCC visibility push(default)  // what libwinhost.so exports (exported_symbols.txt)

namespace winhost {

// A value the front-end gives a key of the saver's settings section when control.ini has
// none of its own.
struct SaverSettingValue {
    const char* key;
    const char* value;
    bool onlyWithoutOpticalDrive = false;  // only on a computer that has no optical drive
};

// What the saver tells its front-end: the string resource naming its settings section and
// the values for a front-end run.
struct SaverFrontEndProfile {
    UINT sectionString;
    const SaverSettingValue* values;
    int valueCount;
};

// The command line as the front-end reads it.
struct SaverCommandLine {
    std::vector<std::string> pictureFolders;  // --pictures DIR, in order
    bool root = false;                        // -root: the daemon's window or the root window
    std::optional<unsigned long> windowId;    // -window-id ID, or /p ID
    bool preview = false;                     // /p ID or -window: the show scaled
    bool ownWindow = false;                   // -window: a small window of its own
    // Settings the line gives (--slide-time N, --transitions, --file-names, --fit-to-screen
    // and their --no- forms), as keys of the saver's section and their values.
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<std::string> programArguments;  // everything else, for the saver
    std::string error;                          // set when the line cannot be used
};

SaverCommandLine ParseSaverCommandLine(const std::vector<std::string>& arguments);

// The value of "imageDirectory:" in a ~/.xscreensaver text, "~/" taken from `home`; empty
// when the text has none.
std::string ImageDirectoryOf(std::string_view settingsText, std::string_view home);

// The text without blanks, tabs and line ends around it.
std::string TrimmedBlanks(std::string text);

// A window id as the daemon and the other programs give it: decimal, or hex after "0x".
std::optional<unsigned long> ParseWindowId(std::string_view text);

// Runs the saver behind its front-end; returns the process's exit status (2 and a line on
// standard error for a picture folder that cannot be used).
int RunSaverFrontEnd(int argc, char** argv, WinMainProc winMain,
                     const SaverFrontEndProfile& profile);

}  // namespace winhost

#pragma GCC visibility pop
