// Whole-file replacement through an unnamed temporary file.
#include "atomic_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

#include "machine/regular_file.h"

#include "host_errors.h"

namespace winhost {
namespace {

constexpr int kMaxLinkHops = 40;  // as the host's own path lookup allows
// A temporary whose lock is free and that no one wrote for this long has no writer, even
// when its writer ran on another computer of a network folder.
constexpr time_t kUnlockedAge = 60;

// This boot of this computer, in 16 hex digits: a process id means something only within it.
const std::string& BootId() {
    static const std::string id = [] {
        std::string hex;
        if (auto text = ReadRegularFile("/proc/sys/kernel/random/boot_id", 64))
            for (char c : *text)
                if (std::isxdigit(static_cast<unsigned char>(c)) && hex.size() < 16)
                    hex.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        hex.resize(16, '0');
        return hex;
    }();
    return id;
}

// ".NAME.~" : what every temporary of NAME begins with.
std::string TemporaryStem(const std::filesystem::path& target) {
    return "." + target.filename().string() + ".~";
}

// A temporary's name says whose it is: ".NAME.~BOOT.PID.RANDOM", so that the next writer of
// NAME can tell one whose writer is gone (see RemoveAbandonedTemporaries).
std::string TemporaryName(const std::filesystem::path& target, bool fixed) {
    if (fixed) return (target.parent_path() / ("." + target.filename().string() + ".new")).string();
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "%s.%ld.%012llx", BootId().c_str(),
                  static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    return (target.parent_path() / (TemporaryStem(target) + suffix)).string();
}

// Whether the writer of a temporary named ".NAME.~BOOT.PID.RANDOM" (`owner`: "BOOT.PID...")
// is gone. A writer holds its temporary locked from the moment it made it, so a held lock
// says it lives; a free one says so for a process of this boot that no longer runs, or for a
// file no one wrote for a while (a writer on another computer of a network folder).
bool Abandoned(int folder, const char* name, std::string_view owner) {
    int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    bool lockFree = regular && (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK);
    ::close(fd);
    if (!lockFree) return false;
    size_t dot = owner.find('.');
    if (dot != std::string_view::npos && owner.substr(0, dot) == BootId()) {
        long pid = std::strtol(std::string(owner.substr(dot + 1)).c_str(), nullptr, 10);
        if (pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
            errno == ESRCH)
            return true;
    }
    return info.st_mtime + kUnlockedAge < ::time(nullptr);
}

// Removes the temporaries of `target` that writers killed midway left beside it.
void RemoveAbandonedTemporaries(const std::filesystem::path& target,
                                const std::filesystem::path& folder) {
    const std::string stem = TemporaryStem(target);
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    int fd = ::dirfd(listing);
    while (const struct dirent* entry = ::readdir(listing)) {
        if (std::strncmp(entry->d_name, stem.c_str(), stem.size()) != 0) continue;
        if (Abandoned(fd, entry->d_name, entry->d_name + stem.size()))
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(listing);
}

// Gives the unnamed file `fd` a name beside `target`; a name already taken is tried again
// (or, when it is fixed, is a leftover and goes).
bool LinkUnnamed(int fd, const std::filesystem::path& target, bool fixed, std::string* name,
                 DWORD* error) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 8; ++attempt) {
        *name = TemporaryName(target, fixed);
        if (fixed) ::unlink(name->c_str());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name->c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST) break;
    }
    *error = WindowsErrorFromErrno(errno);
    return false;
}

}  // namespace

std::filesystem::path WriteTarget(const std::filesystem::path& host) {
    std::filesystem::path path = host;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<size_t>(length) >= link.size()) return path;
        link.resize(static_cast<size_t>(length));
        std::filesystem::path next(link);
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;  // a loop: the write fails as the host fails it
}

bool WriteAll(int fd, const char* data, size_t size, DWORD* error) {
    for (size_t done = 0; done < size;) {
        ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            *error = WindowsErrorFromErrno(errno);
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

bool ReplaceFile(const std::filesystem::path& target, const ReplaceHow& how,
                 const std::function<bool(int fd, DWORD* error)>& fill, DWORD* error,
                 struct stat* written) {
    mode_t mode = how.mode;
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    struct stat old;
    bool exists = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (exists && how.keepMode) mode = old.st_mode & 07777;

    RemoveAbandonedTemporaries(target, folder);
    bool named = false;
    std::string name;
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // No unnamed files here: a named one, removed on every way out below.
        name = TemporaryName(target, false) + "XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        named = fd >= 0;
    }
    if (fd < 0) {
        *error = WindowsErrorFromErrno(errno);
        return false;
    }
    // Held while this writer lives: the next writer then leaves this temporary alone. (Where
    // the file system has no such locks, the process id in the name still tells.)
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    // The umask does not cut the mode of the file being replaced.
    bool ok = ::fchmod(fd, mode) == 0;
    if (!ok) *error = WindowsErrorFromErrno(errno);
    // Keeping the owner needs the right to give files away; without it the writer owns it.
    if (ok && exists) (void)!::fchown(fd, old.st_uid, old.st_gid);
    ok = ok && fill(fd, error);
    if (ok && ::fsync(fd) != 0) *error = WindowsErrorFromErrno(errno), ok = false;
    if (ok && !named) named = ok = LinkUnnamed(fd, target, how.writersExclusive, &name, error);
    if (::close(fd) != 0 && ok) *error = WindowsErrorFromErrno(errno), ok = false;
    if (ok && ::rename(name.c_str(), target.c_str()) != 0)
        *error = WindowsErrorFromErrno(errno), ok = false;
    if (!ok) {
        if (named) ::unlink(name.c_str());
        return false;
    }
    // The link and the rename changed its status time: what the next look will see.
    if (written && ::stat(target.c_str(), written) != 0) *written = {};
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace winhost
