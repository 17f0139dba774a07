// The host's environment, paths and small settings files as a front-end reads them, and the
// machine it is about to start its program on.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <winhost/host_run.h>
#include <winhost/machine.h>
#include <winhost/paths.h>

namespace winhost {
namespace {

namespace fs = std::filesystem;

// Blanks inside the text stay: " /a b\n" has start 1 and end 4, so four characters, "/a b", are
// kept. Text of blanks alone gives "".
std::string Trimmed(const std::string& text) {
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

}  // namespace

// An unset variable gives nullopt and one set to nothing gives "", so a caller can tell them
// apart.
std::optional<std::string> HostEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

// An empty HOME counts as unset, so the result is never empty.
std::string HostHomeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

std::string HostPicturesFolder() {
    std::string home = HostHomeFolder();
    std::string named;
    // A missing command still gives a pipe, since popen starts a shell; fgets then reads nothing
    // and `named` stays empty.
    if (FILE* answer = popen("xdg-user-dir PICTURES 2>/dev/null", "r")) {
        char line[4096];
        if (std::fgets(line, sizeof line, answer)) named = Trimmed(line);
        pclose(answer);
    }
    std::error_code ec;
    // xdg-user-dir answers with the home folder itself when no pictures folder is configured, and
    // that must not stand for the pictures. equivalent() also catches home under another spelling
    // or through a link; on an error it returns false, so a named folder that does not exist is
    // still returned.
    if (!named.empty() && fs::path(named) != fs::path(home) &&
        fs::equivalent(named, home, ec) == false)
        return named;
    return (fs::path(home) / "Pictures").string();
}

void SayOnStandardError(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

// stat follows links: a link to a folder is a Folder, a dangling one is Missing.
HostPathKind HostPathKindOf(const std::string& path) {
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) return HostPathKind::Missing;
    if (S_ISDIR(st.st_mode)) return HostPathKind::Folder;
    if (S_ISREG(st.st_mode)) return HostPathKind::File;
    return HostPathKind::Other;
}

std::string HostFolderProblem(const std::string& folder) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return folder + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return folder + ": not a folder";
    // stat succeeds on a folder the user has no right to list, so only opening it shows that it
    // can be read.
    DIR* dir = opendir(folder.c_str());
    if (!dir) return folder + ": cannot be read: " + std::strerror(errno);
    closedir(dir);
    return "";
}

// Every part of the path must exist to be resolved; otherwise the path comes back unchanged,
// possibly still relative.
std::string HostCanonicalPath(const std::string& path) {
    std::error_code ec;
    fs::path canonical = fs::canonical(path, ec);
    return ec ? path : canonical.string();
}

// "/a/b" gives "/a"; a bare name such as "b" has no parent part and gives "/".
std::string HostParentFolder(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? "/" : parent.string();
}

std::optional<std::string> ReadHostSettingsFile(const std::string& path, size_t maxBytes) {
    // Opened without waiting for a writer (a pipe), then refused unless it is a regular file.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    // Checked on the open descriptor, not the path, so the file tested is the one read even if the
    // path is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) > maxBytes) {
        close(fd);
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
        if (text.size() > maxBytes) {  // it grew while being read
            close(fd);
            return std::nullopt;
        }
    }
    close(fd);
    return text;
}

// The text goes to a temporary file in the same folder, which rename then puts in place in one
// step: a reader sees the old text or the new, and a failed write leaves the old file as it was.
bool WriteHostSettingsFile(const std::string& path, const std::string& text, std::string* problem) {
    struct stat st;
    mode_t mode = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    std::string temporary = path + "." + std::to_string(getpid()) + ".new";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        *problem = path + ": " + std::strerror(errno);
        return false;
    }
    // The umask may have cut the mode given to open, and a leftover temporary file keeps its old
    // one.
    fchmod(fd, mode);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        done += static_cast<size_t>(wrote);
    }
    // Flushed before the rename, so that a crash cannot leave the final name on a file whose data
    // never reached the disk.
    bool written = done == text.size() && fsync(fd) == 0;
    // Saved now because close and unlink may change errno before the message is made.
    int error = errno;
    close(fd);
    if (written && rename(temporary.c_str(), path.c_str()) == 0) return true;
    if (written) error = errno;
    unlink(temporary.c_str());
    *problem = path + ": " + std::strerror(error);
    return false;
}

std::optional<std::string> HostNameOnDrive(const char* windowsPath) {
    if (!windowsPath || !*windowsPath) return std::nullopt;
    DWORD error = 0;
    auto host = ResolvePath(windowsPath, &error);
    if (!host) return std::nullopt;
    std::string path = host->lexically_normal().string();
    std::optional<std::string> name;
    size_t longest = 0;  // the drive whose root is the file's nearest
    for (const DriveConfig& drive : Config().drives) {
        if (drive.hostPath.empty()) continue;
        std::string root = drive.hostPath.lexically_normal().string();
        // The closing slash keeps a root "/data" from matching "/database/x".
        if (!root.empty() && root.back() != '/') root += '/';
        // With roots "/home/u/" and "/home/u/pics/", the file "/home/u/pics/a.png" matches both;
        // the longer wins, in whatever order the drives stand, and the name is "a.png".
        if (path.rfind(root, 0) == 0 && root.size() > longest) {
            longest = root.size();
            name = path.substr(root.size());
        }
    }
    return name;
}

// ShowOnMonitor keeps the configured screen size when this is true.
bool MachineHasOwnDescription() {
    return !Config().machineIni.empty();
}

// Only ever raises the memory; a machine that already has more keeps it.
void UseHostMemory(uint64_t bytes) {
    MachineConfig& config = MutableConfig();
    if (config.memoryBytes < bytes) config.memoryBytes = bytes;
}

bool MachineHasOpticalDrive() {
    return !Config().cdromDrives.empty();
}

}  // namespace winhost
