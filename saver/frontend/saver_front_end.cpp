// The saver's front-end on a Linux desktop. A person names their own picture folders
// (--pictures), the X screen-saver daemon starts the saver as one of its hacks (-root,
// -window-id, XSCREENSAVER_WINDOW), or a settings dialog asks for a preview (-window, /p).
// The folders become one drive of the machine, read only, whose root holds one folder for
// each of them; the saver's default disk is that drive. A run on a machine.ini of its own,
// without any of these, is left exactly as the machine describes it.
#include "frontend/saver_front_end.h"

#include <win/windows.h>
#include <winhost/host_run.h>
#include <winhost/module_registry.h>
#include <winhost/profile_overrides.h>
#include <winhost/program.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/saver_globals.h"
#include "frontend/daemon_programs.h"
#include "frontend/picture_folder.h"
#include "frontend/saver_command_line.h"
#include "host/front_end_values.h"
#include "resources/lumisca_ids.h"

namespace frontend {
namespace {

constexpr char kControlIni[] = "CONTROL.INI";
constexpr char kProgramName[] = "lumisca";
constexpr char kPicturesLabel[] = "PICS";
constexpr char kFirstPicturesDrive = 'P';
constexpr uint64_t kFrontEndMemory = 1024ull * 1024 * 1024;
constexpr size_t kLargestDaemonSettings = 1024 * 1024;
constexpr char kDaemonDefaults[] = "/etc/X11/app-defaults/XScreenSaver";

const char kUsage[] =
    "usage: lumisca [--pictures FOLDER]... [OPTION]... [/s | /c]\n"
    "       lumisca -root | -window-id ID | -window [OPTION]...\n"
    "Shows the pictures below each FOLDER (else your pictures folder) full screen until a\n"
    "key or the mouse is touched. /s starts the saver, /c (or nothing) opens its settings.\n"
    "As a hack of the X screen-saver daemon it draws into the daemon's window (-root, the\n"
    "one XSCREENSAVER_WINDOW names, else the root window), or into the window ID.\n"
    "\n"
    "  --pictures FOLDER        show this folder's pictures (may be given more than once)\n"
    "  --slide-time SECONDS     how long each picture stays (1 to 3600)\n"
    "  --[no-]transitions       fades and wipes between pictures\n"
    "  --[no-]file-names        each picture's name as its caption\n"
    "  --[no-]fit-to-screen     pictures fitted to the screen\n"
    "  --order shuffle|random|sequence\n"
    "                           every picture once before any comes back (going on where\n"
    "                           the last run stopped), each at random, or in their order\n"
    "  --clock off|time|date    a clock, or clock and date, in a corner\n"
    "  --fill off|blurred|pairs black bars, the picture blurred behind them, or two\n"
    "                           portraits side by side\n"
    "  --motion off|gentle|lively\n"
    "                           each picture still, or drifting and zooming slowly\n"
    "  --monitors different|same\n"
    "                           each monitor its own pictures, or the same on all\n"
    "  --caption TEMPLATE       what each caption says: {path} (the default), {name},\n"
    "                           {folder}, {date}, {camera}, {title}, e.g. \"{date} · {folder}\"\n"
    "  -window                  the show scaled into a small window of its own\n"
    "  --install-xscreensaver   add lumisca to the daemon's hacks in ~/.xscreensaver\n"
    "  --help                   this text\n"
    "  --version                the program's name and version\n"
    "\n"
    "Settings and the catalog live in WINHOST_PREFIX (default ~/.local/share/winhost).\n"
    "See lumisca(1).\n";

// What the steps of a start learn, in the order they learn it.
struct Start {
    std::string program;                 // the name the saver's lines begin with
    std::vector<std::string> arguments;  // the line as given, after the program's name
    SaverCommandLine line;
    std::optional<unsigned long> window;  // the daemon's or a preview's window
    bool hack = false;                    // shown in a window another program owns or asked for
    bool onRoot = false;                  // shown on the X root window itself
    bool ownMachine = false;              // the machine comes from a machine.ini of its own
    bool frontEnd = false;                // a front-end run, with its values
    std::vector<std::string> folders;     // the picture folders, resolved
    std::optional<char> picturesDrive;
    std::string section;      // the saver's section of control.ini
    std::string notice;       // for the person, on the screen at the show's start
    std::string folderNames;  // the picture folders as the person writes them
    std::string defaultDisk;  // what the settings dialog's Default Disk shows
};

void Say(const Start& start, const std::string& what) {
    winhost::SayOnStandardError(start.program + ": " + what);
}

std::string ProgramName(int argc, char** argv) {
    if (argc < 1 || !argv[0] || !*argv[0]) return kProgramName;
    std::string path = argv[0];
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Adds lumisca to the daemon's list of hacks in ~/.xscreensaver, keeping the rest of the file;
// a missing file starts from the daemon's own defaults.
int InstallInDaemonSettings(const Start& start) {
    const std::string file = winhost::HostHomeFolder() + "/.xscreensaver";
    std::string settings;
    switch (winhost::HostPathKindOf(file)) {
        case winhost::HostPathKind::Missing:
            break;
        case winhost::HostPathKind::File:
            if (auto text = winhost::ReadHostSettingsFile(file, kLargestDaemonSettings)) {
                settings = *text;
                break;
            }
            [[fallthrough]];
        default:
            Say(start, file + ": not a settings file lumisca can change");
            return 2;
    }
    auto defaults = winhost::ReadHostSettingsFile(kDaemonDefaults, kLargestDaemonSettings);
    bool already = false;
    std::string changed = WithLumiscaProgram(settings, defaults.value_or(""), &already);
    if (already) {
        Say(start, file + " lists lumisca already");
        return 0;
    }
    std::string problem;
    if (!winhost::WriteHostSettingsFile(file, changed, &problem)) {
        Say(start, problem);
        return 2;
    }
    Say(start, "added to the screen saver's programs in " + file +
                   "; pick \"Lumisca\" in xscreensaver-settings");
    return 0;
}

bool ReadCommandLine(int argc, char** argv, Start* start) {
    start->program = ProgramName(argc, argv);
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    start->arguments = arguments;
    start->line = ParseSaverCommandLine(arguments);
    if (start->line.error.empty()) return true;
    Say(*start, start->line.error + " (see " + start->program + " --help)");
    return false;
}

// --help and --version, answered before anything else runs, as winhost answers them for
// the other programs.
int AnswerAbout(const Start& start) {
    const winhost::ProgramAbout about{kProgramName, kUsage};
    std::string program = start.program;
    std::string asked = start.line.help ? "--help" : "--version";
    char* argv[] = {program.data(), asked.data(), nullptr};
    int status = 1;
    winhost::AnswerAboutSwitch(2, argv, about, &status);
    return status;
}

// A --switch the front-end does not know is a mistake in a front-end run; a classic run hands
// its whole line to the saver, as Windows did.
bool RefuseUnknownSwitch(const Start& start) {
    if (!start.frontEnd || start.line.unknownSwitch.empty()) return false;
    Say(start,
        "unknown switch " + start.line.unknownSwitch + " (see " + start.program + " --help)");
    return true;
}

// The daemon's window: -window-id, else with -root the one it names in the environment,
// else the root window itself.
bool FindDaemonWindow(Start* start) {
    start->window = start->line.windowId;
    if (!start->window && start->line.root) {
        if (auto given = winhost::HostEnvironment("XSCREENSAVER_WINDOW"))
            start->window = ParseWindowId(*given);
        unsigned long root = 0;
        if (!start->window && winhost::RootWindowId(&root)) {
            start->window = root;
            start->onRoot = true;
        }
        if (!start->window) {
            Say(*start, "-root: no X display to draw on");
            return false;
        }
    }
    start->hack = start->window.has_value() || start->line.ownWindow;
    return true;
}

void DescribeMachine(Start* start) {
    start->ownMachine = winhost::MachineHasOwnDescription();
    start->frontEnd = start->hack || !start->line.pictureFolders.empty() || !start->ownMachine;
    // The computer's own memory, not a 16-bit machine's: a camera photo's bitmap is tens of
    // megabytes. A machine.ini keeps what it says.
    if (!start->ownMachine) winhost::UseHostMemory(kFrontEndMemory);
    // The shuffle is seeded with the tick count: counted from the computer's start, it
    // differs at every start.
    if (start->frontEnd) winhost::CountTicksFromComputerStart();
}

// The folder the daemon's own settings name for its image hacks.
std::string DaemonImageFolder() {
    std::string home = winhost::HostHomeFolder();
    auto text = winhost::ReadHostSettingsFile(home + "/.xscreensaver", kLargestDaemonSettings);
    return text ? ImageDirectoryOf(*text, home) : "";
}

// A folder as the person would write it: the home folder as "~".
std::string AsThePersonWritesIt(const std::string& folder) {
    const std::string home = winhost::HostHomeFolder();
    if (home != "/" && folder.rfind(home, 0) == 0 &&
        (folder.size() == home.size() || folder[home.size()] == '/'))
        return "~" + folder.substr(home.size());
    return folder;
}

std::string SaverSection();

// The picture folder the person set as the default disk in the saver's own settings dialog:
// a host folder ("/...", "~/..."), not a DOS path.
std::string SavedPictureFolder() {
    std::string section = SaverSection();
    if (section.empty()) return "";
    char saved[260] = "";
    GetPrivateProfileString(section.c_str(), "FallbackPath", "", saved, sizeof saved, kControlIni);
    std::string folder = TrimmedBlanks(saved);
    return !folder.empty() && (folder[0] == '/' || folder[0] == '~' || folder[0] == '$') ? folder
                                                                                         : "";
}

// The folders named on the line, else the one set in the saver's settings, else for a hack
// those of the daemon's settings, else on the computer itself the user's pictures folder when
// there is one. A folder the daemon's pane or the settings gave that cannot be used gives way
// to the image folder, with a notice: the daemon would only show "crashed" at every
// activation.
bool ChoosePictureFolders(Start* start) {
    std::vector<std::string> named = start->line.pictureFolders;
    bool fromSettings = false;
    if (named.empty() && start->frontEnd) {
        std::string saved = SavedPictureFolder();
        fromSettings = !saved.empty();
        if (fromSettings) named.push_back(saved);
    }
    const std::string daemonFolder = start->hack ? DaemonImageFolder() : "";
    if (named.empty() && !daemonFolder.empty()) named.push_back(daemonFolder);
    const std::string home = winhost::HostHomeFolder();
    bool gaveWay = false;
    for (const std::string& given : named) {
        std::string folder = PictureFolderOf(given, home);
        std::string problem = winhost::HostFolderProblem(folder);
        if (problem.empty()) {
            start->folders.push_back(winhost::HostCanonicalPath(folder));
            continue;
        }
        if (!start->hack && !fromSettings) {
            Say(*start, "picture folder " + problem);
            return false;
        }
        Say(*start, "picture folder " + problem + "; showing the image folder instead");
        start->notice = "Picture folder " + AsThePersonWritesIt(folder) +
                        " not found: showing the image folder";
        gaveWay = true;
    }
    if (start->folders.empty() && (gaveWay || !start->ownMachine)) {
        for (const std::string& candidate :
             {PictureFolderOf(daemonFolder, home), winhost::HostPicturesFolder()}) {
            if (candidate.empty() || !winhost::HostFolderProblem(candidate).empty()) continue;
            start->folders.push_back(winhost::HostCanonicalPath(candidate));
            break;
        }
    }
    for (const std::string& folder : start->folders)
        start->folderNames +=
            (start->folderNames.empty() ? "" : ", ") + AsThePersonWritesIt(folder);
    if (start->folderNames.empty())
        start->folderNames = AsThePersonWritesIt(winhost::HostPicturesFolder());
    // The settings dialog shows the folder set there, else the folders this run shows.
    start->defaultDisk = fromSettings ? named.front() : start->folderNames;
    return true;
}

bool ShowPictureFolders(Start* start) {
    if (start->folders.empty()) return true;
    std::string problem;
    start->picturesDrive = winhost::AddLinkedFoldersDrive(start->folders, kPicturesLabel,
                                                          kFirstPicturesDrive, &problem);
    if (start->picturesDrive) return true;
    Say(*start, problem);
    return false;
}

std::string SaverSection() {
    char section[80] = "";
    if (HINSTANCE instance = winhost::ProgramInstance())
        LoadString(instance, IDS_SAVER_SECTION, section, sizeof section);
    return section;
}

// The front-end values fill in what control.ini does not say; the default disk is the
// pictures drive and the line's settings stand, for this run.
void GiveSettingsTheirRunValues(Start* start) {
    if (!start->frontEnd && start->line.settings.empty()) return;
    start->section = SaverSection();
    if (start->section.empty()) return;
    using winhost::ProfileOverride;
    auto set = [&](const std::string& key, std::string value, ProfileOverride strength) {
        winhost::SetProfileValue(kControlIni, start->section, key, std::move(value), strength);
    };
    if (start->frontEnd) {
        const bool opticalDrive = winhost::MachineHasOpticalDrive();
        for (int i = 0; i < frontEndValueCount; ++i) {
            const FrontEndValue& v = frontEndValues[i];
            if (v.onlyWithoutOpticalDrive && opticalDrive) continue;
            set(v.key, v.value, ProfileOverride::WhenMissing);
        }
    }
    // Last, so that they stand over the front-end's defaults for the same keys.
    // The folders are reached as their drive. A host folder typed into the settings
    // dialog's default disk is written, since it differs, and is the picture folder of later
    // runs.
    if (start->picturesDrive)
        set("FallbackPath", std::string(1, *start->picturesDrive) + ":\\", ProfileOverride::Always);
    for (const auto& [key, value] : start->line.settings) set(key, value, ProfileOverride::Always);
}

bool ShowInDaemonWindow(const Start& start) {
    if (!start.hack) return true;
    std::string problem;
    if (winhost::ShowInForeignWindow(start.window.value_or(0), start.line.preview, kProgramName,
                                     &problem))
        return true;
    Say(start, problem);
    return false;
}

// The saver's own command line; a front-end run with nothing more to say is saver mode.
std::vector<std::string> SaverArguments(const Start& start) {
    std::vector<std::string> arguments = start.line.programArguments;
    if (start.hack || (arguments.empty() && !start.line.pictureFolders.empty())) arguments = {"/s"};
    return arguments;
}

bool IsSaverMode(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return false;
    const std::string& a = arguments[0];
    return a.size() >= 2 && (a[0] == '/' || a[0] == '-') && (a[1] == 's' || a[1] == 'S') &&
           (a.size() == 2 || a[2] == ':' || a[2] == ' ');
}

// A show of its own on every monitor: this run takes the first, and starts itself again for
// each of the others, told its monitor and the seed they share. A show the first run started
// covers the monitor it was given. On the root window itself likewise: each monitor's part
// of it shows its own pictures, fitted to that monitor.
bool CoverEveryMonitor(const Start& start) {
    if (!start.frontEnd) return true;
    MonitorShow show;
    if (start.hack && !start.onRoot) {
        // The daemon starts a hack for each monitor, in a window of its own there: each finds
        // its monitor, and the time the daemon blanked them stands for the seed they share.
        std::optional<winhost::MonitorPlace> place;
        if (start.window && !start.line.preview) place = winhost::MonitorOfWindow(*start.window);
        if (!place || place->count < 2) return true;
        show.index = place->index;
        show.count = std::min(place->count, kMostMonitors);
        show.seed = winhost::DaemonBlankTime();
    } else if (start.line.monitorShow) {
        show = *start.line.monitorShow;
        if (!winhost::ShowOnMonitor(show.index)) {
            Say(start, "monitor " + std::to_string(show.index + 1) + " is gone");
            return false;
        }
    } else {
        if (!start.onRoot && !IsSaverMode(SaverArguments(start))) return true;
        std::vector<winhost::HostMonitor> monitors = winhost::HostMonitors();
        if (monitors.size() < 2) return true;
        show.count = static_cast<int>(std::min<size_t>(monitors.size(), kMostMonitors));
        show.seed = GetTickCount();
        // Every show starts from the shuffle's place as it is now: read later, the others
        // could find the place this one has written after its first picture, and be a
        // picture ahead of it.
        char place[1024] = "";  // the shuffle's place: a key and up to 32 segments
        if (!start.section.empty()) {
            GetPrivateProfileString(start.section.c_str(), "ShufflePlace", "", place, sizeof place,
                                    kControlIni);
            winhost::SetProfileValue(kControlIni, start.section, "ShufflePlace", place,
                                     winhost::ProfileOverride::Always);
        }
        std::vector<std::vector<std::string>> lines;
        for (int i = 1; i < show.count; ++i) {
            std::vector<std::string> line = start.arguments;
            line.push_back("--monitor-show");
            line.push_back(DescribeMonitorShow({i, show.count, show.seed}));
            line.push_back("--monitor-place");
            line.push_back(place);
            lines.push_back(std::move(line));
        }
        std::string problem;
        if (!winhost::StartOtherMonitorShows(lines, &problem)) Say(start, problem);
        winhost::ShowOnMonitor(0);
    }
    frontEndMonitor = static_cast<int16_t>(show.index);
    frontEndMonitorCount = static_cast<int16_t>(show.count);
    frontEndMonitorSeed = show.seed;
    return true;
}

int StartSaver(const Start& start, char* programPath) {
    std::vector<std::string> arguments = SaverArguments(start);
    // A preview drawn into a settings pane's window ("/p ID"); a show in a window of its own
    // ("-window") is a show.
    previewShow = start.line.preview && !start.line.ownWindow;
    if (start.frontEnd) {
        frontEndNotice = start.notice.empty() ? nullptr : start.notice.c_str();
        frontEndFolders = start.folderNames.c_str();
        frontEndFolderCount = static_cast<int16_t>(start.folders.size());
        frontEndPictureFolder = start.defaultDisk.c_str();
    }
    std::string path = programPath ? programPath : kProgramName;
    std::vector<char*> argv{path.data()};
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Each hack shows its own window (one per monitor, a preview beside the show, a show
    // while the settings dialog is open); the one-saver rule is for the saver's own starts.
    // The shows on the other monitors are part of the first one's show.
    auto rule = start.hack || start.line.monitorShow ? winhost::InstanceRule::OwnInstance
                                                     : winhost::InstanceRule::OneAtATime;
    return winhost::RunProgram(static_cast<int>(argv.size() - 1), argv.data(), &WinMain, nullptr,
                               rule);
}

}  // namespace

int RunSaverFrontEnd(int argc, char** argv) {
    constexpr int kCannotStart = 2;
    Start start;
    if (!ReadCommandLine(argc, argv, &start)) return winhost::kExitUsage;
    if (start.line.help || start.line.version) return AnswerAbout(start);
    if (start.line.installInDaemon) return InstallInDaemonSettings(start);
    if (!FindDaemonWindow(&start)) return kCannotStart;
    DescribeMachine(&start);
    if (RefuseUnknownSwitch(start)) return winhost::kExitUsage;
    if (!ChoosePictureFolders(&start) || !ShowPictureFolders(&start)) return kCannotStart;
    GiveSettingsTheirRunValues(&start);
    if (!CoverEveryMonitor(start) || !ShowInDaemonWindow(start)) return kCannotStart;
    return StartSaver(start, argc > 0 ? argv[0] : nullptr);
}

}  // namespace frontend
