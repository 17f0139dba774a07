// DOS's sharing rules between the opens of this process.
#include "open_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <unordered_map>

#include <winhost/machine.h>
#include <winhost/paths.h>

#include "drive/drive.h"
#include "drive/file_handles.h"

namespace winhost {
namespace {

struct OpenFileRecord {
    FileIdentity identity;
    Access access;
    int shareMode;
};

// Keyed by descriptor, since one file may be open several times with different sharing. The mutex
// guards each use of the map.
struct OpenTable {
    std::mutex mutex;
    std::unordered_map<int, OpenFileRecord> byFd;
};

OpenTable& Table() {
    // Allocated and not freed, so it can still be used while other static objects are destroyed at
    // exit.
    static OpenTable* table = new OpenTable;
    return *table;
}

bool Reads(Access access) {
    return access != Access::Write;
}
bool Writes(Access access) {
    return access != Access::Read;
}

bool ShareDeniesRead(int shareMode) {
    return shareMode == OF_SHARE_EXCLUSIVE || shareMode == OF_SHARE_DENY_READ;
}
bool ShareDeniesWrite(int shareMode) {
    return shareMode == OF_SHARE_EXCLUSIVE || shareMode == OF_SHARE_DENY_WRITE;
}

// Files a program left open belong to the machine that is going away.
ResetHook closeLeftovers([] {
    OpenTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (const auto& [fd, record] : table.byFd) drive::CloseHandle(fd);
    table.byFd.clear();
});

}  // namespace

std::optional<FileIdentity> IdentityOf(int fd) {
    struct stat info;
    if (!drive::StatHandle(fd, &info)) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& host) {
    struct stat info;
    if (!drive::StatResolved(host, &info)) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

// Sharing is checked both ways. If the file is open for Read with OF_SHARE_DENY_WRITE, a ReadWrite
// open fails on the earlier open's mode, and a Read open with OF_SHARE_DENY_READ fails on its own.
// Check and record happen under one lock, so two conflicting opens cannot both pass.
bool RegisterOpen(int fd, FileIdentity identity, Access access, int shareMode) {
    OpenTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (const auto& [otherFd, other] : table.byFd) {
        if (other.identity != identity) continue;
        if (ShareDeniesRead(other.shareMode) && Reads(access)) return false;
        if (ShareDeniesWrite(other.shareMode) && Writes(access)) return false;
        if (ShareDeniesRead(shareMode) && Reads(other.access)) return false;
        if (ShareDeniesWrite(shareMode) && Writes(other.access)) return false;
    }
    table.byFd[fd] = OpenFileRecord{identity, access, shareMode};
    return true;
}

// Needed whenever a descriptor is closed: a record left behind would go on refusing other opens
// and would describe the wrong file once the number is reused.
void ForgetOpen(int fd) {
    OpenTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.byFd.erase(fd);
}

bool IsRegistered(int fd) {
    OpenTable& table = Table();
    std::lock_guard lock(table.mutex);
    return table.byFd.count(fd) != 0;
}

// Every recorded open counts, including one the caller made itself.
bool OpenDeniesRead(FileIdentity identity) {
    OpenTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (const auto& [fd, record] : table.byFd)
        if (record.identity == identity && ShareDeniesRead(record.shareMode)) return true;
    return false;
}

bool OpenDeniesWrite(FileIdentity identity) {
    OpenTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (const auto& [fd, record] : table.byFd)
        if (record.identity == identity && ShareDeniesWrite(record.shareMode)) return true;
    return false;
}

bool IsOpen(FileIdentity identity) {
    OpenTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (const auto& [fd, record] : table.byFd)
        if (record.identity == identity) return true;
    return false;
}

std::optional<std::filesystem::path> HostPath(LPCSTR windowsPath, DWORD* error) {
    if (!windowsPath || !*windowsPath) {
        *error = ERROR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    *error = NO_ERROR;
    auto host = ResolvePath(windowsPath, error);
    // Makes sure a failure carries an error code even when ResolvePath has set none.
    if (!host && *error == NO_ERROR) *error = ERROR_PATH_NOT_FOUND;
    return host;
}

std::optional<std::filesystem::path> HostPathForWriting(LPCSTR windowsPath, DWORD* error) {
    if (windowsPath && *windowsPath) {
        if (auto full = FullWindowsPath(windowsPath)) {
            auto drive = drive::DriveAt((*full)[0] - 'A');
            if (drive && drive->ReadOnly()) {
                *error = ERROR_ACCESS_DENIED;
                return std::nullopt;
            }
        }
    }
    return HostPath(windowsPath, error);
}

}  // namespace winhost
