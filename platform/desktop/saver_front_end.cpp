// The saver's front-end on a Linux desktop. A person names their own picture folders
// (--pictures), the X screen-saver daemon starts the saver as one of its hacks (-root,
// -window-id, XSCREENSAVER_WINDOW), or a settings dialog asks for a preview (-window, /p).
// The folders become one drive of the machine, read only, whose root holds one folder for
// each of them; the saver's default disk is that drive. A run on a machine.ini of its own,
// without any of these, is left exactly as the machine describes it.
#include <winhost/saver_front_end.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <win/dialog.h>
#include <winhost/desktop.h>
#include <winhost/machine.h>
#include <winhost/module_registry.h>
#include <winhost/profile_overrides.h>

namespace winhost {
namespace {

namespace fs = std::filesystem;

constexpr char kControlIni[] = "CONTROL.INI";
constexpr char kFirstPicturesDrive = 'P';
constexpr int kSmallestScreenWidth = 640;  // narrower windows show a whole screen scaled
constexpr uint64_t kFrontEndMemory = 1024ull * 1024 * 1024;

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

// The user's pictures folder: what xdg-user-dir names (unless that is the home folder
// itself, its answer when no pictures folder is set up), else ~/Pictures.
std::string UserPicturesFolder() {
    std::string home = HomeFolder();
    std::string named;
    if (FILE* answer = popen("xdg-user-dir PICTURES 2>/dev/null", "r")) {
        char line[4096];
        if (std::fgets(line, sizeof line, answer)) named = TrimmedBlanks(line);
        pclose(answer);
    }
    std::error_code ec;
    if (!named.empty() && fs::path(named) != fs::path(home) &&
        fs::equivalent(named, home, ec) == false)
        return named;
    return (fs::path(home) / "Pictures").string();
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder the user named, checked the way the saver will use it: "" when it can be
// read, else the line that says why not.
std::string FolderProblem(const std::string& folder) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0)
        return "picture folder " + folder + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return "picture folder " + folder + ": not a folder";
    DIR* dir = opendir(folder.c_str());
    if (!dir) return "picture folder " + folder + ": cannot be read: " + std::strerror(errno);
    closedir(dir);
    return "";
}

uint32_t Fnv1a(std::string_view text) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return hash;
}

// The drive of the user's folders: a folder in the prefix whose entries link to each of
// them, named after each folder. Each set of folders has a drive label of its own, so that
// the catalog of one set is never taken for another's.
bool AddPicturesDrive(MachineConfig& config, const std::vector<fs::path>& folders,
                      std::string* problem) {
    std::string joined;
    for (const fs::path& folder : folders) joined += folder.string() + "\n";
    char tag[16];
    std::snprintf(tag, sizeof tag, "%07X", Fnv1a(joined) & 0xFFFFFFFu);

    fs::path root = config.prefix / "pictures" / tag;
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root, ec);
    if (ec) {
        *problem = "cannot make " + root.string() + ": " + ec.message();
        return false;
    }
    std::vector<std::string> names;
    for (const fs::path& folder : folders) {
        std::string name = folder.filename().string();
        if (name.empty()) name = "ROOT";
        std::string unique = name;
        for (int n = 2; std::find(names.begin(), names.end(), unique) != names.end(); ++n)
            unique = name + " (" + std::to_string(n) + ")";
        names.push_back(unique);
        fs::create_directory_symlink(folder, root / unique, ec);
        if (ec) {
            *problem = "cannot link " + folder.string() + ": " + ec.message();
            return false;
        }
    }

    char letter = kFirstPicturesDrive;
    auto used = [&](char l) {
        return std::any_of(config.drives.begin(), config.drives.end(),
                           [l](const DriveConfig& d) { return d.letter == l; });
    };
    while (letter < 'Z' && used(letter)) ++letter;
    if (used(letter)) {
        *problem = "no drive letter is left for the picture folders";
        return false;
    }
    DriveConfig drive;
    drive.letter = letter;
    drive.kind = DriveKind::Fixed;
    drive.hostPath = root;
    drive.label = std::string("PICS") + tag;
    drive.freeBytes = 0;
    drive.readOnly = true;
    drive.linkedFolders = folders;
    config.drives.push_back(drive);
    std::sort(config.drives.begin(), config.drives.end(),
              [](const DriveConfig& a, const DriveConfig& b) { return a.letter < b.letter; });
    config.lastDrive = std::max(config.lastDrive, letter);
    return true;
}

std::string SectionOf(const SaverFrontEndProfile& profile) {
    char section[80] = "";
    if (HINSTANCE instance = ProgramInstance())
        LoadString(instance, profile.sectionString, section, sizeof section);
    return section;
}

}  // namespace

int RunSaverFrontEnd(int argc, char** argv, WinMainProc winMain,
                     const SaverFrontEndProfile& profile) {
    std::string program = argc > 0 && argv[0] ? fs::path(argv[0]).filename().string() : "lumisca";
    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    SaverCommandLine line = ParseSaverCommandLine(arguments);
    if (line.help || line.version) {
        if (line.help)
            std::fputs(profile.about.usage, stdout);
        else
            std::printf("%s %s\n", profile.about.name, WinhostVersion());
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (!line.error.empty()) {
        std::fprintf(stderr, "%s: %s (see %s --help)\n", program.c_str(), line.error.c_str(),
                     program.c_str());
        return kExitUsage;
    }

    // The daemon's window: -window-id, else with -root the one it names in the environment,
    // else the root window itself.
    std::optional<unsigned long> window = line.windowId;
    if (!window && line.root) {
        const char* given = std::getenv("XSCREENSAVER_WINDOW");
        window = given ? ParseWindowId(given) : std::nullopt;
        unsigned long root = 0;
        if (!window && RootWindowId(&root)) window = root;
        if (!window) {
            std::fprintf(stderr, "%s: -root: no X display to draw on\n", program.c_str());
            return 2;
        }
    }
    const bool hack = window.has_value() || line.ownWindow;

    MachineConfig& config = MutableConfig();
    const bool ownMachine = !config.machineIni.empty();
    const bool frontEnd = hack || !line.pictureFolders.empty() || !ownMachine;
    if (frontEnd && !line.unknownSwitch.empty()) {
        std::fprintf(stderr, "%s: unknown switch %s (see %s --help)\n", program.c_str(),
                     line.unknownSwitch.c_str(), program.c_str());
        return kExitUsage;
    }
    // The computer's own memory, not a 16-bit machine's: a camera photo's bitmap is tens of
    // megabytes. A machine.ini keeps what it says.
    if (!ownMachine) config.memoryBytes = std::max<uint64_t>(config.memoryBytes, kFrontEndMemory);

    std::vector<std::string> named = line.pictureFolders;
    if (named.empty() && hack) {
        std::string home = HomeFolder();
        std::string daemonFolder =
            ImageDirectoryOf(ReadFile(fs::path(home) / ".xscreensaver"), home);
        if (!daemonFolder.empty()) named.push_back(daemonFolder);
    }
    std::vector<fs::path> folders;
    for (const std::string& folder : named) {
        std::string problem = FolderProblem(folder);
        if (!problem.empty()) {
            std::fprintf(stderr, "%s: %s\n", program.c_str(), problem.c_str());
            return 2;
        }
        std::error_code ec;
        folders.push_back(fs::canonical(folder, ec));
    }
    if (folders.empty() && !ownMachine) {
        // The user's own pictures, when they have such a folder.
        std::string pictures = UserPicturesFolder();
        std::error_code ec;
        if (FolderProblem(pictures).empty()) folders.push_back(fs::canonical(pictures, ec));
    }

    std::string section = frontEnd || !line.settings.empty() ? SectionOf(profile) : "";
    if (!folders.empty()) {
        std::string problem;
        if (!AddPicturesDrive(config, folders, &problem)) {
            std::fprintf(stderr, "%s: %s\n", program.c_str(), problem.c_str());
            return 2;
        }
        if (!section.empty()) {
            const DriveConfig& drive = *std::find_if(
                config.drives.begin(), config.drives.end(),
                [](const DriveConfig& d) { return d.readOnly && !d.linkedFolders.empty(); });
            SetProfileValue(kControlIni, section, "FallbackPath",
                            std::string(1, drive.letter) + ":\\", ProfileOverride::Always);
        }
    }
    for (const auto& [key, value] : line.settings)
        if (!section.empty())
            SetProfileValue(kControlIni, section, key, value, ProfileOverride::Always);
    if (frontEnd && !section.empty()) {
        const bool opticalDrive = !config.cdromDrives.empty();
        for (int i = 0; i < profile.valueCount; ++i) {
            const SaverSettingValue& v = profile.values[i];
            if (v.onlyWithoutOpticalDrive && opticalDrive) continue;
            SetProfileValue(kControlIni, section, v.key, v.value, ProfileOverride::WhenMissing);
        }
    }

    if (hack) {
        // A window the size of a screen is the screen; a smaller one shows a whole screen
        // scaled down.
        int width = 0, height = 0;
        if (window && ForeignWindowSize(*window, &width, &height) &&
            width >= kSmallestScreenWidth && !line.preview) {
            config.screen.width = width;
            config.screen.height = height;
        }
        auto desktop = MakeForeignWindowDesktop(window.value_or(0));
        if (!desktop) {
            std::fprintf(stderr, "%s: the window 0x%lx cannot be drawn in\n", program.c_str(),
                         window.value_or(0));
            return 2;
        }
        SetDesktop(std::move(desktop));
    }

    // The saver's own command line; a front-end run with nothing more to say is saver mode.
    std::vector<std::string> programArguments = line.programArguments;
    if (hack || (programArguments.empty() && !line.pictureFolders.empty()))
        programArguments = {"/s"};
    std::vector<char*> programArgv{argc > 0 ? argv[0] : const_cast<char*>("lumisca")};
    for (std::string& a : programArguments) programArgv.push_back(a.data());
    programArgv.push_back(nullptr);
    return RunProgram(static_cast<int>(programArgv.size() - 1), programArgv.data(), winMain);
}

}  // namespace winhost
