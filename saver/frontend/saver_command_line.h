// The readers of the saver front-end's outside input: its host command line (as the
// screen-saver daemon, a menu entry or a person gives it), the daemon's ~/.xscreensaver and
// window ids.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace frontend {

// One of the shows a run on several monitors starts, one a monitor: its monitor, how many
// there are, and the seed the shows share so that their orders agree.
struct MonitorShow {
    int index = 0;
    int count = 1;
    uint32_t seed = 0;
};

// The most monitors a run covers.
constexpr int kMostMonitors = 16;

// The command line as the front-end reads it.
struct SaverCommandLine {
    std::vector<std::string> pictureFolders;  // --pictures DIR, in order
    bool root = false;                        // -root: the daemon's window or the root window
    std::optional<unsigned long> windowId;    // -window-id ID, or /p ID
    bool preview = false;                     // /p ID or -window: the show scaled
    bool ownWindow = false;                   // -window: a small window of its own
    bool installInDaemon = false;             // --install-xscreensaver
    bool help = false;                        // --help
    bool version = false;                     // --version
    std::string unknownSwitch;                // the first --switch the front-end does not know
    // --monitor-show INDEX/COUNT/SEED: a show the run on monitor 0 started for another.
    std::optional<MonitorShow> monitorShow;
    // Settings the line gives (--slide-time N, --transitions, --file-names, --fit-to-screen
    // and their --no- forms; --monitor-place TEXT beside --monitor-show: the shuffle's place
    // every monitor's show starts from), as keys of the saver's section and their values.
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<std::string> programArguments;  // everything else, for the saver
    std::string error;                          // set when the line cannot be used
};

SaverCommandLine ParseSaverCommandLine(const std::vector<std::string>& arguments);

// "INDEX/COUNT/SEED" in decimal, 0 < INDEX < COUNT <= kMostMonitors; nullopt for anything else.
std::optional<MonitorShow> ParseMonitorShow(std::string_view text);
// The same as ParseMonitorShow reads it.
std::string DescribeMonitorShow(const MonitorShow& show);

// The value of "imageDirectory:" in a ~/.xscreensaver text, "~/" taken from `home`; empty
// when the text has none.
std::string ImageDirectoryOf(std::string_view settingsText, std::string_view home);

// The text without blanks, tabs and line ends around it.
std::string TrimmedBlanks(std::string text);

// A window id as the daemon and the other programs give it: decimal, or hex after "0x".
std::optional<unsigned long> ParseWindowId(std::string_view text);

}  // namespace frontend
