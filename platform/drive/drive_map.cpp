// The drive map: Windows paths as the programs see them, and the host files they stand for.
//
// Every component is matched in two steps: the host entry of exactly that name (quick, and
// it reaches a long name given in full), else the folder's listing, which knows each
// entry's name without regard to case and its 8.3 name. ".." is applied to the Windows
// path before any host folder is looked at, so it never climbs above the drive's root; a
// symbolic link on the way is followed only when the real path it leads to stays inside the
// drive's folder.
#include "drive/drive_map.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>

#include <winhost/paths.h>

#include "drive/directory_cache.h"
#include "drive/iso_cache.h"
#include "drive/short_names.h"

namespace winhost::kernel {
namespace {

constexpr DWORD kPathNotFound = 3;
constexpr DWORD kAccessDenied = 5;
constexpr DWORD kNotReady = 21;
constexpr DWORD kInvalidName = 123;

struct ImageState {
    std::filesystem::path image;
    timespec modified{};
    off_t size = -1;
    std::optional<std::filesystem::path> folder;
};

struct DriveMapState {
    std::mutex mutex;
    int currentDrive = -1;
    std::map<int, std::vector<std::string>> currentFolders;
    std::map<int, ImageState> images;
    std::map<std::string, std::string> realRoots;
};

DriveMapState& State() {
    static DriveMapState* state = new DriveMapState;
    return *state;
}

ResetHook forgetDriveMap([] {
    DriveMapState& s = State();
    std::lock_guard lock(s.mutex);
    s.currentDrive = -1;
    s.currentFolders.clear();
    s.images.clear();
    s.realRoots.clear();
    ForgetListings();
});

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

int DefaultDrive() {
    if (FindDrive(2)) return 2;
    const auto& drives = Config().drives;
    return drives.empty() ? 2 : drives.front().letter - 'A';
}

int CurrentDriveLocked(DriveMapState& s) {
    if (s.currentDrive < 0) s.currentDrive = DefaultDrive();
    return s.currentDrive;
}

bool ValidComponent(const std::string& name) {
    for (unsigned char c : name)
        if (c < 0x20 || c == '"' || c == '*' || c == ':' || c == '<' || c == '>' || c == '?' ||
            c == '|')
            return false;
    return true;
}

// The real path of the drive's folder, asked once per folder.
std::string RealRoot(const std::filesystem::path& root) {
    DriveMapState& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.realRoots.find(root.string());
    if (it != s.realRoots.end()) return it->second;
    char buffer[PATH_MAX];
    std::string real = realpath(root.c_str(), buffer) ? buffer : root.string();
    s.realRoots.emplace(root.string(), real);
    return real;
}

bool Inside(const std::string& real, const std::string& root) {
    if (real == root) return true;
    if (root == "/") return true;
    return real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
           real[root.size()] == '/';
}

// True when `host` (or, when it does not exist, its folder) lies inside the drive's folder
// or one of the folders its root links to.
bool StaysInside(const std::filesystem::path& host, bool exists, const std::string& realRoot,
                 const DriveConfig& drive) {
    char buffer[PATH_MAX];
    if (!realpath((exists ? host : host.parent_path()).c_str(), buffer))
        return false;  // a dangling link
    if (Inside(buffer, realRoot)) return true;
    for (const std::filesystem::path& folder : drive.linkedFolders)
        if (Inside(buffer, RealRoot(folder))) return true;
    return false;
}

}  // namespace

const DriveConfig* FindDrive(int drive) {
    if (drive < 0 || drive >= 26) return nullptr;
    for (const DriveConfig& d : Config().drives)
        if (d.letter - 'A' == drive) return &d;
    return nullptr;
}

std::optional<std::filesystem::path> DriveRoot(int drive) {
    const DriveConfig* config = FindDrive(drive);
    if (!config) return std::nullopt;
    if (!config->image.empty()) {
        struct stat st;
        if (stat(config->image.c_str(), &st) != 0) return std::nullopt;
        DriveMapState& s = State();
        {
            std::lock_guard lock(s.mutex);
            auto it = s.images.find(drive);
            if (it != s.images.end() && it->second.image == config->image &&
                it->second.size == st.st_size && it->second.modified.tv_sec == st.st_mtim.tv_sec &&
                it->second.modified.tv_nsec == st.st_mtim.tv_nsec)
                return it->second.folder;
        }
        auto folder = UnpackedImage(config->image, Config().prefix);
        std::lock_guard lock(s.mutex);
        s.images[drive] = ImageState{config->image, st.st_mtim, st.st_size, folder};
        return folder;
    }
    if (config->hostPath.empty()) return std::nullopt;
    struct stat st;
    if (stat(config->hostPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return config->hostPath;
}

bool SplitWindowsPath(std::string_view path, int* drive, std::vector<std::string>* components) {
    DriveMapState& s = State();
    int d;
    if (path.size() >= 2 && path[1] == ':') {
        char letter = Upper(path[0]);
        if (letter < 'A' || letter > 'Z') return false;
        d = letter - 'A';
        path.remove_prefix(2);
    } else {
        std::lock_guard lock(s.mutex);
        d = CurrentDriveLocked(s);
    }
    std::vector<std::string> parts;
    if (path.empty() || (path[0] != '\\' && path[0] != '/')) {
        std::lock_guard lock(s.mutex);
        auto it = s.currentFolders.find(d);
        if (it != s.currentFolders.end()) parts = it->second;
    }
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find_first_of("\\/", pos);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.emplace_back(part);
    }
    *drive = d;
    *components = std::move(parts);
    return true;
}

std::optional<ResolvedPath> ResolveComponents(int drive, const std::vector<std::string>& components,
                                              DWORD* error) {
    DWORD ignored;
    if (!error) error = &ignored;
    if (!FindDrive(drive)) {
        *error = kPathNotFound;
        return std::nullopt;
    }
    auto root = DriveRoot(drive);
    if (!root) {
        *error = kNotReady;
        return std::nullopt;
    }
    ResolvedPath result;
    result.drive = drive;
    result.root = *root;
    result.host = *root;
    result.exists = true;
    result.isDirectory = true;
    bool sawLink = false;
    for (size_t i = 0; i < components.size(); ++i) {
        const bool last = i + 1 == components.size();
        std::string name = components[i];
        // DOS ignores trailing dots and blanks of a name ("README." is README).
        while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
        if (name.empty() || !ValidComponent(name)) {
            *error = kInvalidName;
            return std::nullopt;
        }
        std::filesystem::path candidate = result.host / name;
        struct stat lst;
        std::string hostName;
        std::string dosName;
        bool isDirectory = false;
        bool found = false;
        if (lstat(candidate.c_str(), &lst) == 0) {
            found = true;
            hostName = name;
            if (S_ISLNK(lst.st_mode)) {
                sawLink = true;
                struct stat st;
                isDirectory = stat(candidate.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            } else {
                isDirectory = S_ISDIR(lst.st_mode);
            }
            if (IsValidShortName(name)) {
                dosName = UpperShortName(name);
            } else if (auto listing = ListFolder(result.host)) {
                const DirEntry* e = listing->Find(name);
                dosName = e ? e->shortName : ShortAlias(name, 0);
            }
        } else if (auto listing = ListFolder(result.host)) {
            if (const DirEntry* e = listing->Find(name)) {
                found = true;
                hostName = e->hostName;
                dosName = e->shortName;
                isDirectory = e->isDirectory;
                sawLink = sawLink || e->isLink;
            }
        }
        if (!found) {
            if (!last) {
                *error = kPathNotFound;
                return std::nullopt;
            }
            result.host /= name;
            result.dosNames.push_back(UpperShortName(name));
            result.exists = false;
            result.isDirectory = false;
            break;
        }
        if (!last && !isDirectory) {
            *error = kPathNotFound;
            return std::nullopt;
        }
        result.host /= hostName;
        result.dosNames.push_back(dosName);
        result.isDirectory = isDirectory;
    }
    if (sawLink && !StaysInside(result.host, result.exists, RealRoot(*root), *FindDrive(drive))) {
        *error = kAccessDenied;
        return std::nullopt;
    }
    return result;
}

bool LinkStaysOnDrive(int drive, const std::filesystem::path& host) {
    const DriveConfig* config = FindDrive(drive);
    auto root = DriveRoot(drive);
    return config && root && StaysInside(host, true, RealRoot(*root), *config);
}

std::optional<ResolvedPath> Resolve(std::string_view windowsPath, DWORD* error) {
    int drive;
    std::vector<std::string> components;
    if (!SplitWindowsPath(windowsPath, &drive, &components)) {
        if (error) *error = kPathNotFound;
        return std::nullopt;
    }
    return ResolveComponents(drive, components, error);
}

}  // namespace winhost::kernel

namespace winhost {

std::optional<std::string> FullWindowsPath(std::string_view windowsPath) {
    int drive;
    std::vector<std::string> components;
    if (!kernel::SplitWindowsPath(windowsPath, &drive, &components)) return std::nullopt;
    std::string full = std::string(1, static_cast<char>('A' + drive)) + ":\\";
    for (size_t i = 0; i < components.size(); ++i) {
        if (i) full += '\\';
        full += components[i];
    }
    return full;
}

std::optional<std::filesystem::path> ResolvePath(std::string_view windowsPath, DWORD* error) {
    auto resolved = kernel::Resolve(windowsPath, error);
    if (!resolved) return std::nullopt;
    return resolved->host;
}

int CurrentDrive() {
    kernel::DriveMapState& s = kernel::State();
    std::lock_guard lock(s.mutex);
    return kernel::CurrentDriveLocked(s);
}

bool SetCurrentDrive(int drive) {
    if (!kernel::FindDrive(drive)) return false;
    kernel::DriveMapState& s = kernel::State();
    std::lock_guard lock(s.mutex);
    s.currentDrive = drive;
    return true;
}

std::string CurrentFolder(int drive) {
    kernel::DriveMapState& s = kernel::State();
    std::lock_guard lock(s.mutex);
    std::string folder = "\\";
    auto it = s.currentFolders.find(drive);
    if (it == s.currentFolders.end()) return folder;
    for (size_t i = 0; i < it->second.size(); ++i) {
        if (i) folder += '\\';
        folder += it->second[i];
    }
    return folder;
}

bool ChangeFolder(std::string_view windowsPath) {
    auto resolved = kernel::Resolve(windowsPath, nullptr);
    if (!resolved || !resolved->exists || !resolved->isDirectory) return false;
    kernel::DriveMapState& s = kernel::State();
    std::lock_guard lock(s.mutex);
    s.currentFolders[resolved->drive] = resolved->dosNames;
    return true;
}

}  // namespace winhost
