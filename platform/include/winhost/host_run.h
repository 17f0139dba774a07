// What a program's front-end on the host desktop asks of winhost before the program starts:
// the host's environment and files as the front-end's outside input, the machine it is
// about to run on, a drive of the user's own folders, and another program's window to show
// the screen in. A front-end decides what its program makes of them; winhost only answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#pragma GCC visibility push(default)  // what libwinhost.so exports (exported_symbols.txt)

namespace winhost {

// --- the host's environment --------------------------------------------------------------

std::optional<std::string> HostEnvironment(const char* name);
// $HOME, or "/" when it is unset or empty.
std::string HostHomeFolder();
// The user's pictures folder: what xdg-user-dir names (unless that is the home folder
// itself, its answer when none is set up), else ~/Pictures. It need not exist.
std::string HostPicturesFolder();
// Writes the line and a line end to standard error.
void SayOnStandardError(std::string_view line);

// --- host paths --------------------------------------------------------------------------

enum class HostPathKind { Missing, Folder, File, Other };
// What the path names, links followed.
HostPathKind HostPathKindOf(const std::string& path);
// "" when the folder can be listed, else a line that names it and says why not.
std::string HostFolderProblem(const std::string& folder);
// The path with links and "." and ".." resolved; the path itself when it cannot be.
std::string HostCanonicalPath(const std::string& path);
// The folder that holds the path ("/" for a name at the top).
std::string HostParentFolder(const std::string& path);
// The text of another program's small settings file: only a regular file (never a pipe or a
// device, so that reading cannot block), and only when it has at most `maxBytes` bytes.
std::optional<std::string> ReadHostSettingsFile(const std::string& path, size_t maxBytes);
// Replaces (or makes) a small settings file whole: the text goes to a new file beside it that
// is renamed over it, so that its reader sees the old text or the new, never a part; an
// existing file keeps its mode. False with *problem set when it cannot be written.
bool WriteHostSettingsFile(const std::string& path, const std::string& text, std::string* problem);

// The host's name (UTF-8) of a file the program reaches by its Windows path, from its drive's
// root: "Kamera 2024/IMG_0004.JPG" for P:\\KAMERA~1\\IMG_0004.JPG. Nullopt for a path that
// names no host file.
std::optional<std::string> HostNameOnDrive(const char* windowsPath);

// --- the machine -------------------------------------------------------------------------

// True when the machine comes from a machine.ini of its own, false when it is read off the
// computer.
bool MachineHasOwnDescription();
// Lets the machine report at least `bytes` of free memory.
void UseHostMemory(uint64_t bytes);
bool MachineHasOpticalDrive();
// On the real clock, makes the tick count the milliseconds since the computer started, as on
// Windows, so that programs seeding with it differ from start to start; the virtual clock of a
// scripted run keeps counting from the program's start.
void CountTicksFromComputerStart();

// Adds a read-only drive whose root holds one entry for each host folder, named after the
// folder (" (2)" and on for a name taken twice), from `firstLetter` on. Its label is
// `labelPrefix` and a tag that tells one set of folders from another. The entries are links
// in a folder of the prefix that is built whole and renamed into place, so that programs
// started at the same moment with the same folders share one and none is removed while in
// use. The drive's letter, or nullopt with *problem set.
std::optional<char> AddLinkedFoldersDrive(const std::vector<std::string>& folders,
                                          std::string_view labelPrefix, char firstLetter,
                                          std::string* problem);

// --- another program's window ------------------------------------------------------------

// The X display's root window; false when no display can be opened.
bool RootWindowId(unsigned long* windowId);

// Shows the screen in another program's X window (`windowId`), or with 0 in a small window of
// its own titled `title`. Unless `scaled`, a window at least as wide as a small screen is the
// screen: the machine's screen takes its size. False with *problem set when the window
// cannot be drawn in.
bool ShowInForeignWindow(unsigned long windowId, bool scaled, const std::string& title,
                         std::string* problem);

// --- every monitor -----------------------------------------------------------------------

// A monitor's area on the display, in the window system's pixels.
struct HostMonitor {
    int x = 0, y = 0, width = 0, height = 0;
};

// The monitors a show covers: on X the display's monitors (its outputs, and those `xrandr
// --setmonitor` describes), else the video system's displays (a Wayland compositor's
// outputs). Empty when no display answers.
std::vector<HostMonitor> HostMonitors();

// This run shows on monitor `index` of HostMonitors(): a machine read off the computer takes
// the monitor's size, and the window covers that monitor. False when there is no such one.
bool ShowOnMonitor(int index);

// Starts this program again once for each line (the arguments after the program's name),
// each a show of its own. Every one is ended when this process ends, however it ends; the
// end of any one closes this run's windows. False with *problem set when one cannot start.
bool StartOtherMonitorShows(const std::vector<std::vector<std::string>>& lines,
                            std::string* problem);

// Which of the X display's monitors another program's window covers (the one that holds
// its centre), and how many there are; nullopt when it covers none or there is no display.
struct MonitorPlace {
    int index = 0;
    int count = 1;
};
std::optional<MonitorPlace> MonitorOfWindow(unsigned long windowId);

// When the X screen-saver daemon last blanked the screen, as it records on the root window
// (seconds of the host's clock), the same for every hack of one activation; 0 when it says
// nothing.
uint32_t DaemonBlankTime();

}  // namespace winhost

#pragma GCC visibility pop
