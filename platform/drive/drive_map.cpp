// The drive map: Windows paths as the programs see them, and the host files they stand for.
//
// ".." is applied to the Windows path before any host folder is looked at, so it never
// climbs above the drive's root; what the components below the root stand for is the
// drive's to say (drive/drive.h).
#include "drive/drive_map.h"

#include <map>
#include <mutex>

#include <winhost/paths.h>

#include "drive/directory_cache.h"
#include "drive/drive.h"

namespace winhost::kernel {
namespace {

constexpr DWORD kPathNotFound = 3;

// Both fields are read and written only under the mutex. A currentDrive of -1 means none has been
// chosen yet, and a drive without an entry in currentFolders is at its root.
struct DriveMapState {
    std::mutex mutex;
    int currentDrive = -1;
    std::map<int, std::vector<std::string>> currentFolders;
};

DriveMapState& State() {
    // Made once and never deleted, so code that still asks for the map while the process exits
    // finds it alive.
    static DriveMapState* state = new DriveMapState;
    return *state;
}

ResetHook forgetDriveMap([] {
    DriveMapState& s = State();
    std::lock_guard lock(s.mutex);
    s.currentDrive = -1;
    s.currentFolders.clear();
    ForgetListings();
});

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

int DefaultDrive() {
    // Drive 2 is C. With an empty table the answer is still 2, so a caller may get a number for
    // which FindDrive returns nullptr.
    if (FindDrive(2)) return 2;
    const auto& drives = Config().drives;
    return drives.empty() ? 2 : drives.front().letter - 'A';
}

// The caller holds s.mutex. It is not recursive, so locking it here again would deadlock.
int CurrentDriveLocked(DriveMapState& s) {
    if (s.currentDrive < 0) s.currentDrive = DefaultDrive();
    return s.currentDrive;
}

}  // namespace

// The pointer leads into the configuration's own table. Letters there have to be upper case: 'c' -
// 'A' is 34, outside the 0 to 25 accepted here.
const DriveConfig* FindDrive(int drive) {
    if (drive < 0 || drive >= 26) return nullptr;
    for (const DriveConfig& d : Config().drives)
        if (d.letter - 'A' == drive) return &d;
    return nullptr;
}

// Works on the text alone, apart from the current drive and folders. With C: in WINDOWS\SYSTEM,
// "C:..\TEMP" gives WINDOWS, TEMP, while "C:\TEMP" gives TEMP. The outputs are written only on
// success, and a letter without a drive is not refused here.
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
    // The bound includes path.size(), so an empty path or one ending in a separator yields one
    // last empty part, which is skipped. For "A\B" pos goes 0, 2, 4 and the loop ends.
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
    // A drive writes its error code without testing the pointer, so a null one is replaced here
    // before the drive sees it.
    DWORD ignored;
    if (!error) error = &ignored;
    auto d = drive::DriveAt(drive);
    if (!d) {
        *error = kPathNotFound;
        return std::nullopt;
    }
    return d->Resolve(components, error);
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

// No host file is looked at, so the path need not exist and its names keep the spelling they were
// given. "a.txt" with C: in WINDOWS gives "C:\WINDOWS\a.txt"; no components give "C:\".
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
    // The exists flag is dropped here: a path is not proof that the file is there, as a drive may
    // resolve a name that is yet to be made.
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

// The result starts with a backslash and has no drive letter: WINDOWS, SYSTEM becomes
// "\WINDOWS\SYSTEM", and a drive at its root gives "\".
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
    // Resolved before the lock is taken, because SplitWindowsPath locks the same mutex for a
    // relative path.
    auto resolved = kernel::Resolve(windowsPath, nullptr);
    if (!resolved || !resolved->exists || !resolved->isDirectory) return false;
    kernel::DriveMapState& s = kernel::State();
    std::lock_guard lock(s.mutex);
    // The folder is set for the drive named in the path; the current drive stays as it was. DOS
    // names are kept, so later relative paths are built from them.
    s.currentFolders[resolved->drive] = resolved->dosNames;
    return true;
}

}  // namespace winhost
