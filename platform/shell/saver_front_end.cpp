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

bool IsSwitch(const std::string& argument, const char* name) {
    return argument == name;
}

bool IsPreviewSwitch(const std::string& a) {
    return a == "/p" || a == "-p" || a == "/P" || a == "-P";
}

// 1 to 3600 in decimal digits; 0 for anything else.
int Seconds(const std::string& text) {
    if (text.empty() || text.size() > 4) return 0;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value <= 3600 ? value : 0;
}

// The settings switched on by --NAME and off by --no-NAME.
const char* FlagSwitchKey(const std::string& a) {
    static const std::pair<const char*, const char*> kFlags[] = {
        {"transitions", "Transitions"}, {"file-names", "ShowFileName"}, {"fit-to-screen", "FitToScreen"}};
    for (const auto& [name, key] : kFlags)
        if (a == std::string("--") + name || a == std::string("--no-") + name) return key;
    return nullptr;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

std::string Trimmed(std::string text) {
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

// The user's pictures folder: what xdg-user-dir names (unless that is the home folder
// itself, its answer when no pictures folder is set up), else ~/Pictures.
std::string UserPicturesFolder() {
    std::string home = HomeFolder();
    std::string named;
    if (FILE* answer = popen("xdg-user-dir PICTURES 2>/dev/null", "r")) {
        char line[4096];
        if (std::fgets(line, sizeof line, answer)) named = Trimmed(line);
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

SaverCommandLine ParseSaverCommandLine(const std::vector<std::string>& arguments) {
    SaverCommandLine line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        bool hasNext = i + 1 < arguments.size();
        if (IsSwitch(a, "--pictures")) {
            if (!hasNext || arguments[i + 1].empty()) {
                line.error = "--pictures needs a folder";
                return line;
            }
            line.pictureFolders.push_back(arguments[++i]);
        } else if (a.rfind("--pictures=", 0) == 0) {
            line.pictureFolders.push_back(a.substr(11));
        } else if (IsSwitch(a, "-root") || IsSwitch(a, "--root")) {
            line.root = true;
        } else if (IsSwitch(a, "-window-id") || IsSwitch(a, "--window-id") || IsPreviewSwitch(a)) {
            std::optional<unsigned long> id = hasNext ? ParseWindowId(arguments[i + 1]) : std::nullopt;
            if (!id) {
                line.error = a + " needs a window id";
                return line;
            }
            ++i;
            line.windowId = id;
            line.preview = line.preview || IsPreviewSwitch(a);
        } else if (a.size() > 3 && IsPreviewSwitch(a.substr(0, 2)) && a[2] == ':') {
            std::optional<unsigned long> id = ParseWindowId(a.substr(3));
            if (!id) {
                line.error = a + ": not a window id";
                return line;
            }
            line.windowId = id;
            line.preview = true;
        } else if (IsSwitch(a, "-window") || IsSwitch(a, "--window")) {
            line.ownWindow = true;
            line.preview = true;
        } else if (IsSwitch(a, "--slide-time")) {
            int seconds = hasNext ? Seconds(arguments[i + 1]) : 0;
            if (seconds == 0) {
                line.error = "--slide-time needs a number of seconds from 1 to 3600";
                return line;
            }
            line.settings.emplace_back("SlideTime", std::to_string(seconds));
            ++i;
        } else if (const char* key = FlagSwitchKey(a)) {
            line.settings.emplace_back(key, a.rfind("--no-", 0) == 0 ? "FALSE" : "TRUE");
        } else if (IsSwitch(a, "-install") || IsSwitch(a, "-fps") || IsSwitch(a, "-no-fps")) {
            // The daemon's common switches that mean nothing to this saver.
        } else if (IsSwitch(a, "-visual")) {
            if (hasNext) ++i;
        } else {
            line.programArguments.push_back(a);
        }
    }
    return line;
}

std::optional<unsigned long> ParseWindowId(std::string_view text) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::string copy(text);
    errno = 0;
    char* end = nullptr;
    unsigned long value = std::strtoul(copy.c_str(), &end, 0);
    if (errno != 0 || end == copy.c_str() || *end != '\0' || copy[0] == '-' || value == 0)
        return std::nullopt;
    return value;
}

std::string ImageDirectoryOf(std::string_view text, std::string_view home) {
    std::string found;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos) continue;
        line.remove_prefix(start);
        constexpr std::string_view kKey = "imageDirectory:";
        if (line.substr(0, kKey.size()) != kKey) continue;
        std::string value = Trimmed(std::string(line.substr(kKey.size())));
        if (value == "~")
            value = std::string(home);
        else if (value.rfind("~/", 0) == 0)
            value = std::string(home) + value.substr(1);
        found = value;  // the last one stands, as the resource reader has it
    }
    return found;
}

int RunSaverFrontEnd(int argc, char** argv, WinMainProc winMain,
                     const SaverFrontEndProfile& profile) {
    std::string program = argc > 0 && argv[0] ? fs::path(argv[0]).filename().string() : "lumisca";
    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    SaverCommandLine line = ParseSaverCommandLine(arguments);
    if (!line.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), line.error.c_str());
        return 2;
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
    // The computer's own memory, not a 16-bit machine's: a camera photo's bitmap is tens of
    // megabytes. A machine.ini keeps what it says.
    if (!ownMachine) config.memoryBytes = std::max<uint64_t>(config.memoryBytes, kFrontEndMemory);

    std::vector<std::string> named = line.pictureFolders;
    if (named.empty() && hack) {
        std::string home = HomeFolder();
        std::string daemonFolder = ImageDirectoryOf(ReadFile(fs::path(home) / ".xscreensaver"), home);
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
        if (!section.empty()) SetProfileValue(kControlIni, section, key, value, ProfileOverride::Always);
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
        if (window && ForeignWindowSize(*window, &width, &height) && width >= kSmallestScreenWidth &&
            !line.preview) {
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
