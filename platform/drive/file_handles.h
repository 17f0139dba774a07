// The host descriptors behind file handles. A file of an ISO image is the image opened
// afresh, read at the file's extents: its descriptor's file position is the position in the
// file (so that a duplicate shares it, as DOS handles do), and reads end at the file's end.
// Every other file is the host file's own descriptor. Handles are read, moved, asked for
// their facts, duplicated and closed through these calls, whatever file they are.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>

namespace winhost::drive {

// Opens a host path a drive resolved (open(2)'s flags and mode); -1 with errno set. A file
// of an image opens for reading only (EROFS otherwise).
int OpenResolved(const std::filesystem::path& host, int flags, mode_t mode);
// The facts of a host path a drive resolved, following links; false with errno set.
bool StatResolved(const std::filesystem::path& host, struct stat* st);

// read(2), lseek(2) and fstat(2) of a handle.
ssize_t ReadHandle(int fd, void* out, size_t bytes);
off_t SeekHandle(int fd, off_t offset, int whence);
bool StatHandle(int fd, struct stat* st);
// `copy` is a duplicate of `fd` (dup(2)).
void HandleDuplicated(int fd, int copy);
// close(2) of a handle.
int CloseHandle(int fd);

}  // namespace winhost::drive
