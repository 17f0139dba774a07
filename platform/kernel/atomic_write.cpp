// Whole-file replacement through an unnamed temporary file.
#include "atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "host_errors.h"

namespace winhost {
namespace {

constexpr int kMaxLinkHops = 40;  // as the host's own path lookup allows

std::string TemporaryName(const std::filesystem::path& target, bool fixed) {
    std::string name = "." + target.filename().string();
    if (fixed) {
        name += ".new";
    } else {
        static thread_local std::mt19937_64 random{std::random_device{}()};
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(random()));
        name += suffix;
    }
    return (target.parent_path() / name).string();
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
