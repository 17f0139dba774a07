/*
 * Resolves DOS path components one by one to host files below a root folder, and answers for that
 * folder's label, its space and the links a search may show. Each name is tried as the host spells
 * it, then looked up in the folder's listing. Symbolic links are followed, but a path that crossed
 * one must still lie inside the root, judged by real paths with every link resolved. Searches
 * apply the same test to links, and further ones that keep a walk from going round in circles. The
 * real paths of folders are remembered until the machine is reset.
 */
#include "drive/host_folder_drive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>

#include "drive/short_names.h"

namespace winhost::drive {
namespace {

constexpr DWORD kPathNotFound = 3;
constexpr DWORD kAccessDenied = 5;
constexpr DWORD kInvalidName = 123;

// Folder path as it was given, mapped to its real path. An entry stays until the reset hook clears
// the map, so a link changed in between is not noticed.
struct RealFolders {
    std::mutex mutex;
    std::map<std::string, std::string> byPath;
};

RealFolders& Reals() {
    static RealFolders* reals = new RealFolders;
    return *reals;
}

ResetHook forgetRealFolders([] {
    RealFolders& r = Reals();
    std::lock_guard lock(r.mutex);
    r.byPath.clear();
});

bool ValidComponent(const std::string& name) {
    // Read as unsigned char, so that bytes from 0x80 up, as in UTF-8 names, do not turn negative
    // and count as control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == '"' || c == '*' || c == ':' || c == '<' || c == '>' || c == '?' ||
            c == '|')
            return false;
    return true;
}

std::optional<std::string> LabelOfFile(const std::filesystem::path& root) {
    // O_NONBLOCK keeps the open from waiting for a writer should the name belong to a named pipe.
    int fd = open((root / kLabelFileName).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    char buffer[64];
    ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    if (n <= 0) return std::nullopt;
    std::string text(buffer, static_cast<size_t>(n));
    // Only the first line counts, and only what fits in the buffer; without a line end the whole
    // text stays. "  GAMES \r\n" ends up as "GAMES", and a blank line as no label.
    text = text.substr(0, text.find_first_of("\r\n"));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return std::nullopt;
    return text.substr(start);
}

}  // namespace

std::string RealFolder(const std::filesystem::path& folder) {
    RealFolders& r = Reals();
    std::lock_guard lock(r.mutex);
    auto it = r.byPath.find(folder.string());
    if (it != r.byPath.end()) return it->second;
    char buffer[PATH_MAX];
    // When realpath fails, the path as given stands in for it and is remembered just the same.
    std::string real = realpath(folder.c_str(), buffer) ? buffer : folder.string();
    r.byPath.emplace(folder.string(), real);
    return real;
}

bool Inside(const std::string& real, const std::string& folder) {
    if (real == folder) return true;
    if (folder == "/") return true;
    // The slash after the prefix matters: "/data/cd2" starts with "/data/cd" but is not inside it.
    // The root "/" is answered above, since it has no further slash to find.
    return real.size() > folder.size() && real.compare(0, folder.size(), folder) == 0 &&
           real[folder.size()] == '/';
}

// True when no component below the folder begins with a dot, the mark of a hidden entry. For "/d"
// and "/d/games/.x" the loop looks at index 3, 'g', then at index 9, '.', and answers false.
bool PlainlyInside(const std::string& real, const std::string& folder) {
    if (!Inside(real, folder)) return false;
    const size_t start = folder == "/" ? 1 : folder.size() + 1;
    for (size_t at = start; at < real.size(); at = real.find('/', at) + 1) {
        if (real[at] == '.') return false;
        // Without this break, npos + 1 would wrap to 0 and the scan would start again at the front
        // of the path.
        if (real.find('/', at) == std::string::npos) break;
    }
    return true;
}

std::optional<std::string> HostFolderDrive::RecordedLabel() const {
    // The label on the disc in the configured device wins; the label file is the fallback.
    if (!config().device.empty())
        if (auto label = LabelOfDisc(config().device)) return label;
    return LabelOfFile(root_);
}

void HostFolderDrive::MediumSpace(uint64_t* freeBytes, uint64_t* totalBytes) const {
    struct statvfs vfs;
    // On failure both numbers keep the zeros that Space put there. The block counts are widened to
    // 64 bits before they are multiplied.
    if (statvfs(root_.c_str(), &vfs) == 0) {
        *totalBytes = uint64_t{vfs.f_blocks} * vfs.f_frsize;
        *freeBytes = uint64_t{vfs.f_bavail} * vfs.f_frsize;
    }
    if (config().kind == DriveKind::Cdrom) *freeBytes = 0;  // a disc is full
}

bool HostFolderDrive::Reaches(const std::string& real) const {
    // `real` must already be free of links. The root is resolved too, as it may itself be reached
    // through one.
    return Inside(real, RealFolder(root_));
}

bool HostFolderDrive::StaysInside(const std::filesystem::path& host, bool exists) const {
    char buffer[PATH_MAX];
    // realpath fails for a file that is yet to be made, so its parent folder is judged instead.
    if (!realpath((exists ? host : host.parent_path()).c_str(), buffer))
        return false;  // a dangling link
    return Reaches(buffer);
}

bool HostFolderDrive::ReachedWithoutLink(const std::string& real,
                                         const std::filesystem::path&) const {
    // Such a target is met as an ordinary folder on a walk from the root, so showing the link as
    // well would present it twice.
    return PlainlyInside(real, RealFolder(root_));
}

// Climbs from the folder up to and including the root. Folders are compared by device and inode,
// because one folder can have several paths. The climb stops by path length, so `folder` has to be
// spelled as a path below root_.
bool HostFolderDrive::IsOnTheWay(const std::filesystem::path& folder,
                                 const struct stat& target) const {
    const size_t rootLength = root_.native().size();
    for (std::filesystem::path at = folder;; at = at.parent_path()) {
        struct stat st;
        if (stat(at.c_str(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino)
            return true;
        if (at.native().size() <= rootLength || !at.has_relative_path()) return false;
    }
}

// A link is shown when it stays on the drive; a link to a folder only when it is the one
// way a walk of the drive gets there: never round to a folder it lies in, never to a folder
// the walk reaches anyway.
bool HostFolderDrive::ShowsLink(const std::filesystem::path& folder,
                                const kernel::DirEntry& entry) const {
    const std::filesystem::path host = folder / entry.hostName;
    char buffer[PATH_MAX];
    if (!realpath(host.c_str(), buffer)) return false;  // a dangling link
    const std::string real = buffer;
    if (!Reaches(real)) return false;
    // A link to a file cannot lead a walk in circles, so staying on the drive is enough.
    if (!entry.isDirectory) return true;
    struct stat target;
    // With root /d, a link /d/a/up to /d is hidden here: a walk entering it would come back to
    // itself without end.
    if (stat(host.c_str(), &target) != 0 || IsOnTheWay(folder, target)) return false;
    return !ReachedWithoutLink(real, folder);
}

// No components give the root itself. Only the last component may be missing: the result then has
// `exists` false and the host path where the file would be made.
std::optional<kernel::ResolvedPath> HostFolderDrive::Resolve(
    const std::vector<std::string>& components, DWORD* error) const {
    kernel::ResolvedPath result;
    result.drive = number();
    result.root = root_;
    result.host = root_;
    result.exists = true;
    result.isDirectory = true;
    // Components that are not links cannot leave the root, so the costlier real path check at the
    // end is made only when a link was crossed.
    bool sawLink = false;
    for (size_t i = 0; i < components.size(); ++i) {
        const bool last = i + 1 == components.size();
        std::string name = components[i];
        // DOS ignores trailing dots and blanks of a name ("README." is README).
        while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
        // A name made of dots alone is empty by now, so ".." is refused here and cannot climb out
        // of the root.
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
        // The exact spelling is tried first, as it takes no listing. lstat is used so that a link
        // is noticed rather than followed.
        if (lstat(candidate.c_str(), &lst) == 0) {
            found = true;
            hostName = name;
            if (S_ISLNK(lst.st_mode)) {
                sawLink = true;
                struct stat st;
                // A dangling link counts as found but not as a folder; as the last component it is
                // refused by the check after the loop.
                isDirectory = stat(candidate.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            } else {
                isDirectory = S_ISDIR(lst.st_mode);
            }
            // A name that already fits 8.3 is its own DOS name. For others the listing is asked,
            // so that the name agrees with what a directory search shows.
            if (kernel::IsValidShortName(name)) {
                dosName = kernel::UpperShortName(name);
            } else if (auto listing = kernel::ListFolder(result.host)) {
                const kernel::DirEntry* e = listing->Find(name);
                dosName = e ? e->shortName : kernel::ShortAlias(name, 0);
            }
        } else if (auto listing = kernel::ListFolder(result.host)) {
            if (const kernel::DirEntry* e = listing->Find(name)) {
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
            result.dosNames.push_back(kernel::UpperShortName(name));
            result.exists = false;
            result.isDirectory = false;
            break;
        }
        // A file in the middle of a path, as in README.TXT\A, is reported like a missing folder.
        if (!last && !isDirectory) {
            *error = kPathNotFound;
            return std::nullopt;
        }
        result.host /= hostName;
        result.dosNames.push_back(dosName);
        result.isDirectory = isDirectory;
    }
    if (sawLink && !StaysInside(result.host, result.exists)) {
        *error = kAccessDenied;
        return std::nullopt;
    }
    return result;
}

}  // namespace winhost::drive
