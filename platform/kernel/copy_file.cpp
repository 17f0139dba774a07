// CopyFile and DeleteFile. A copy never damages what it copies: the new file is written
// beside the target as a file without a name, flushed to disk and renamed over the target,
// so the target is at every moment either the old file or the whole new one, and a copy
// killed midway leaves nothing behind. A file another process locks or writes is neither
// copied from nor deleted, as Windows refuses both while another program has it open.
// A file this process copied is deleted only while it is still the file that was copied: one
// that another process appended to since holds what the copy lacks, so it stays.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <win/kernel.h>
#include <winhost/machine.h>
#include <winhost/paths.h>

#include "drive/file_handles.h"
#include "atomic_write.h"
#include "file_in_use.h"
#include "profile_store.h"
#include "host_errors.h"
#include "machine/regular_file.h"
#include "open_files.h"

using namespace winhost;

namespace {

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Another process's POSIX lock anywhere on the file (our own locks never conflict).
bool LockedByAnotherProcess(const std::filesystem::path& host) {
    int fd = OpenRegularFile(host.c_str(), O_RDONLY);
    if (fd < 0) fd = OpenRegularFile(host.c_str(), O_WRONLY);
    if (fd < 0) return false;
    struct flock query = {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    query.l_start = 0;
    query.l_len = 0;
    bool locked = ::fcntl(fd, F_GETLK, &query) == 0 && query.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

// The free space machine.ini gives the drive of a Windows path, when it gives one.
std::optional<uint64_t> SimulatedFreeSpace(LPCSTR windowsPath) {
    auto full = FullWindowsPath(windowsPath);
    if (!full || full->size() < 2) return std::nullopt;
    for (const DriveConfig& drive : Config().drives)
        if (drive.letter == (*full)[0]) return drive.freeBytes;
    return std::nullopt;
}

// The source of this process's last copy as it was copied.
struct Copied {
    bool valid = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified = {}, changed = {};
};
Copied lastCopied;

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The unlink itself changes the status time, so the look after it leaves that out.
bool IsAsCopied(const struct stat& now, bool statusTime = true) {
    return now.st_size == lastCopied.size && SameTime(now.st_mtim, lastCopied.modified) &&
           (!statusTime || SameTime(now.st_ctim, lastCopied.changed));
}

// Puts back a copied source whose last bytes came after the check and before the unlink: the
// descriptor still holds them. A file made at that name meanwhile is not overwritten.
void Restore(int fd, const std::filesystem::path& host) {
    int to = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (to < 0) return;
    DWORD ignored = NO_ERROR;
    struct stat info;
    if (::fstat(fd, &info) == 0) (void)!::fchmod(to, info.st_mode & 07777);
    ::lseek(fd, 0, SEEK_SET);
    char buffer[64 * 1024];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        if (!WriteAll(to, buffer, static_cast<size_t>(got), &ignored)) break;
    ::fsync(to);
    ::close(to);
}

bool CopyBytes(int from, int to, DWORD* error) {
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = drive::ReadHandle(from, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            *error = ERROR_READ_FAULT;
            return false;
        }
        if (got == 0) return true;
        if (!WriteAll(to, buffer, static_cast<size_t>(got), error)) return false;
    }
}

}  // namespace

extern "C" {

BOOL WINAPI CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists) {
    DWORD error = NO_ERROR;
    auto source = HostPath(existingFileName, &error);
    if (!source) return Fail(error);
    auto named = HostPathForWriting(newFileName, &error);
    if (!named) return Fail(error);
    // A target that is a symbolic link stays one: the file it names gets the copy.
    const std::filesystem::path target = WriteTarget(*named);
    // A profile file copied is copied as the profile calls see it; one copied over takes
    // no journalled write of the file it replaces.
    FoldProfileJournal(*source);
    FoldProfileJournal(target);

    int from = drive::OpenResolved(*source, O_RDONLY | O_CLOEXEC, 0);
    if (from < 0) return Fail(WindowsErrorFromErrno(errno));
    struct stat sourceInfo;
    if (!drive::StatHandle(from, &sourceInfo) || !S_ISREG(sourceInfo.st_mode)) {
        drive::CloseHandle(from);
        return Fail(ERROR_ACCESS_DENIED);
    }
    FileIdentity sourceId{sourceInfo.st_dev, sourceInfo.st_ino};
    auto refuse = [&](DWORD code) {
        drive::CloseHandle(from);
        return Fail(code);
    };
    if (OpenDeniesRead(sourceId)) return refuse(ERROR_SHARING_VIOLATION);
    if (DWORD held = HeldByAnotherProcess(from, Intent::Read)) return refuse(held);

    struct stat targetInfo;
    bool targetExists = stat(target.c_str(), &targetInfo) == 0;
    if (targetExists) {
        // The same file under another name (case, 8.3 alias, "..", a link) is still itself.
        if (FileIdentity{targetInfo.st_dev, targetInfo.st_ino} == sourceId)
            return refuse(ERROR_SHARING_VIOLATION);
        if (failIfExists) return refuse(ERROR_FILE_EXISTS);
        if (!S_ISREG(targetInfo.st_mode)) return refuse(ERROR_ACCESS_DENIED);
        if (OpenDeniesWrite(FileIdentity{targetInfo.st_dev, targetInfo.st_ino}))
            return refuse(ERROR_SHARING_VIOLATION);
        if (LockedByAnotherProcess(target)) return refuse(ERROR_LOCK_VIOLATION);
        // A read-only target (no owner write bit: the DOS read-only attribute) is refused.
        if (!(targetInfo.st_mode & S_IWUSR) || ::access(target.c_str(), W_OK) != 0)
            return refuse(ERROR_ACCESS_DENIED);
    }
    if (auto freeBytes = SimulatedFreeSpace(newFileName);
        freeBytes && static_cast<uint64_t>(sourceInfo.st_size) > *freeBytes)
        return refuse(ERROR_DISK_FULL);

    // The copy takes the source's permissions, as it takes its read-only attribute; an
    // existing target keeps its owner.
    bool copied = ReplaceFile(
        target, ReplaceHow{sourceInfo.st_mode & 0777, false, false},
        [&](int to, DWORD* e) {
            if (!CopyBytes(from, to, e)) return false;
            struct timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
            ::futimens(to, times);
            // A source that changed while it was read was being written: not a copy of it.
            struct stat after;
            if (!drive::StatHandle(from, &after) || after.st_size != sourceInfo.st_size ||
                after.st_mtim.tv_sec != sourceInfo.st_mtim.tv_sec ||
                after.st_mtim.tv_nsec != sourceInfo.st_mtim.tv_nsec) {
                *e = ERROR_SHARING_VIOLATION;
                return false;
            }
            return true;
        },
        &error);
    // The source as it was read (the copy checked that it stayed so to its end): a change
    // after it is seen by the delete.
    if (copied)
        lastCopied = Copied{true,
                            sourceInfo.st_dev,
                            sourceInfo.st_ino,
                            sourceInfo.st_size,
                            sourceInfo.st_mtim,
                            sourceInfo.st_ctim};
    drive::CloseHandle(from);
    if (!copied) return Fail(error);
    return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR fileName) {
    DWORD error = NO_ERROR;
    auto host = HostPathForWriting(fileName, &error);
    if (!host) return Fail(error);
    struct stat info;
    if (lstat(host->c_str(), &info) != 0) return Fail(WindowsErrorFromErrno(errno));
    if (S_ISDIR(info.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    // A read-only file is refused, though the host would unlink it.
    if (S_ISREG(info.st_mode) && !(info.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED);
    // A file held open by this process cannot be deleted, as under DOS and Windows; nor one
    // another process locks or writes.
    if (auto identity = IdentityOf(*host); identity && IsOpen(*identity))
        return Fail(ERROR_SHARING_VIOLATION);
    if (!S_ISREG(info.st_mode)) {
        if (::unlink(host->c_str()) != 0) return Fail(WindowsErrorFromErrno(errno));
        return TRUE;
    }
    int fd = OpenRegularFile(host->c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) {
        if (::unlink(host->c_str()) != 0) return Fail(WindowsErrorFromErrno(errno));
        return TRUE;
    }
    struct stat held;
    bool copiedSource = ::fstat(fd, &held) == 0 && lastCopied.valid &&
                        held.st_dev == lastCopied.device && held.st_ino == lastCopied.inode;
    auto refuse = [&](DWORD code) {
        ::close(fd);
        return Fail(code);
    };
    // The copied source is looked at before and after the look for writers, so that bytes
    // a writer added and closed during it are seen too.
    if (copiedSource && !IsAsCopied(held)) return refuse(ERROR_SHARING_VIOLATION);
    if (HeldByAnotherProcess(fd, Intent::Delete)) return refuse(ERROR_SHARING_VIOLATION);
    if (copiedSource && (::fstat(fd, &held) != 0 || !IsAsCopied(held)))
        return refuse(ERROR_SHARING_VIOLATION);
    if (::unlink(host->c_str()) != 0) return refuse(WindowsErrorFromErrno(errno));
    if (copiedSource) {
        lastCopied.valid = false;
        // Appended to in the moment between the last look and the unlink: it comes back.
        struct stat gone;
        if (::fstat(fd, &gone) == 0 && !IsAsCopied(gone, false)) {
            Restore(fd, *host);
            return refuse(ERROR_SHARING_VIOLATION);
        }
    }
    ::close(fd);
    return TRUE;
}

}  // extern "C"
