// Turning the host's errno values into the Windows error codes the programs test for.
#pragma once

#include <cerrno>

#include <win/kernel.h>

namespace winhost {

// Translates one host errno into the Windows error code a program expects, folding several host
// causes into one code where Windows draws no line between them: a read-only file system and a
// busy executable both become ERROR_ACCESS_DENIED.
inline DWORD WindowsErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case ENAMETOOLONG:
            return ERROR_INVALID_NAME;
        // The host reports EAGAIN when a non-blocking lock request meets a lock held elsewhere.
        case EAGAIN:
            return ERROR_LOCK_VIOLATION;
        case EIO:
            return ERROR_WRITE_FAULT;
        // Zero lands here too, so call this only after a failure.
        default:
            return ERROR_ACCESS_DENIED;
    }
}

}  // namespace winhost
