// The files this process holds open through _lopen, _lcreat and OpenFile, with the access
// and sharing each open asked for, so that a later open, copy or delete can meet DOS's
// sharing rules.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

#include <win/kernel.h>

namespace winhost {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of an open descriptor or of a host file (following links).
std::optional<FileIdentity> IdentityOf(int fd);
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& host);

enum class Access { Read, Write, ReadWrite };

// Records an open; false (and nothing recorded) when an open of the same file conflicts.
bool RegisterOpen(int fd, FileIdentity identity, Access access, int shareMode);
void ForgetOpen(int fd);
bool IsRegistered(int fd);

// Whether the process holds the file open in a way that refuses another opener that wants
// to read (or to write) it.
bool OpenDeniesRead(FileIdentity identity);
bool OpenDeniesWrite(FileIdentity identity);
bool IsOpen(FileIdentity identity);

// A Windows path turned into its host file, with a Windows error code on failure.
std::optional<std::filesystem::path> HostPath(LPCSTR windowsPath, DWORD* error);
// The same for a path about to be written, created or deleted: a CD-ROM drive is read-only,
// so such a path there fails with 5 (access denied) whatever the host folder allows.
std::optional<std::filesystem::path> HostPathForWriting(LPCSTR windowsPath, DWORD* error);

// Opens the host file of a Windows path with the access and share mode of an OF_ mode,
// creating (and truncating) it when `create` is set, and records the open. Sets the last
// error on failure.
HFILE OpenHostFile(LPCSTR path, int mode, bool create, int attribute);

}  // namespace winhost
