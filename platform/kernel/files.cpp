// File handles: _lopen, _lcreat, _lread, _lwrite, _llseek, _lclose. An HFILE is the host's
// descriptor (for a file of an ISO image, the image's: see drive/file_handles.h); the sharing
// rules are kept by the open-file table.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include <win/kernel.h>
#include "machine/look_pace.h"

#include "drive/file_handles.h"
#include "host_errors.h"
#include "open_files.h"
#include "profile_store.h"

namespace winhost {

HFILE OpenHostFile(LPCSTR path, int mode, bool create, int attribute) {
    DWORD error = NO_ERROR;
    bool writing = create || (mode & 3) != OF_READ;
    auto host = writing ? HostPathForWriting(path, &error) : HostPath(path, &error);
    if (!host) {
        SetLastError(error);
        return HFILE_ERROR;
    }
    Access access = Access::Read;
    int flags = O_RDONLY;
    switch (mode & 3) {
        case OF_WRITE:
            access = Access::Write, flags = O_WRONLY;
            break;
        case OF_READWRITE:
            access = Access::ReadWrite, flags = O_RDWR;
            break;
        default:
            break;
    }
    if (create) {
        access = (mode & 3) == OF_READ ? Access::ReadWrite : access;
        flags = (access == Access::Write ? O_WRONLY : O_RDWR) | O_CREAT | O_TRUNC;
    }
    int shareMode = mode & 0x70;
    if (shareMode == OF_SHARE_COMPAT) shareMode = OF_SHARE_DENY_NONE;
    // A profile file read or written through a handle holds what the profile calls see.
    FoldProfileJournal(*host);

    // A file another open of ours refuses must not even be truncated: look before opening.
    struct stat before;
    if (drive::StatResolved(*host, &before)) {
        FileIdentity existing{before.st_dev, before.st_ino};
        bool wantsWrite = access != Access::Read;
        bool wantsRead = access != Access::Write;
        // The DOS read-only attribute is the missing owner write bit; it holds for every
        // user, the host's administrator too.
        if (wantsWrite && S_ISREG(before.st_mode) && !(before.st_mode & S_IWUSR)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return HFILE_ERROR;
        }
        if ((wantsWrite && OpenDeniesWrite(existing)) || (wantsRead && OpenDeniesRead(existing))) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return HFILE_ERROR;
        }
    }
    mode_t permissions = (create && (attribute & FILE_ATTRIBUTE_READONLY)) ? 0444 : 0666;
    int fd = drive::OpenResolved(*host, flags | O_CLOEXEC, permissions);
    if (fd < 0) {
        SetLastError(WindowsErrorFromErrno(errno));
        return HFILE_ERROR;
    }
    struct stat info;
    if (!drive::StatHandle(fd, &info) || !S_ISREG(info.st_mode)) {
        drive::CloseHandle(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return HFILE_ERROR;
    }
    if (!RegisterOpen(fd, FileIdentity{info.st_dev, info.st_ino}, access, shareMode)) {
        drive::CloseHandle(fd);
        SetLastError(ERROR_SHARING_VIOLATION);
        return HFILE_ERROR;
    }
    return fd;
}

}  // namespace winhost

using namespace winhost;

extern "C" {

HFILE WINAPI _lopen(LPCSTR path, int mode) {
    return OpenHostFile(path, mode, false, 0);
}

HFILE WINAPI _lcreat(LPCSTR path, int attribute) {
    return OpenHostFile(path, OF_READWRITE, true, attribute);
}

LONG WINAPI _hread(HFILE file, LPVOID buffer, LONG bytes) {
    if (bytes < 0 || (bytes > 0 && !buffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    winhost::NoteWork();  // the program's next look at the clock or the queue does not wait
    char* out = static_cast<char*>(buffer);
    LONG done = 0;
    while (done < bytes) {
        ssize_t got = drive::ReadHandle(file, out + done, static_cast<size_t>(bytes - done));
        if (got < 0) {
            if (errno == EINTR) continue;
            SetLastError(errno == EBADF ? ERROR_INVALID_HANDLE : ERROR_READ_FAULT);
            return HFILE_ERROR;
        }
        if (got == 0) break;  // end of file: a short read, as DOS gave
        done += static_cast<LONG>(got);
    }
    return done;
}

UINT WINAPI _lread(HFILE file, LPVOID buffer, UINT bytes) {
    // Without this limit a count such as 0xFFFFFFFF would turn into -1 and be refused as invalid.
    if (bytes > static_cast<UINT>(INT32_MAX)) bytes = INT32_MAX;
    LONG done = _hread(file, buffer, static_cast<LONG>(bytes));
    return done < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(done);
}

LONG WINAPI _hwrite(HFILE file, LPCSTR buffer, LONG bytes) {
    if (bytes < 0 || (bytes > 0 && !buffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    if (bytes == 0) {
        // Writing nothing cuts the file at the current position, as DOS did.
        off_t here = ::lseek(file, 0, SEEK_CUR);
        // At position 100 of a 500-byte file, this leaves the first 100 bytes.
        if (here < 0 || ::ftruncate(file, here) != 0) {
            SetLastError(WindowsErrorFromErrno(errno));
            return HFILE_ERROR;
        }
        return 0;
    }
    LONG done = 0;
    // A write may take just part of the data: if 600 of 1000 bytes go out, the next round sends
    // 400 from buffer + 600.
    while (done < bytes) {
        ssize_t put = ::write(file, buffer + done, static_cast<size_t>(bytes - done));
        if (put < 0) {
            if (errno == EINTR) continue;
            SetLastError(WindowsErrorFromErrno(errno));
            return HFILE_ERROR;
        }
        done += static_cast<LONG>(put);
    }
    return done;
}

UINT WINAPI _lwrite(HFILE file, LPCSTR buffer, UINT bytes) {
    if (bytes > static_cast<UINT>(INT32_MAX)) bytes = INT32_MAX;
    LONG done = _hwrite(file, buffer, static_cast<LONG>(bytes));
    return done < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(done);
}

LONG WINAPI _llseek(HFILE file, LONG offset, int origin) {
    int whence = origin == FILE_CURRENT ? SEEK_CUR : origin == FILE_END ? SEEK_END : SEEK_SET;
    if (origin < FILE_BEGIN || origin > FILE_END) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    off_t position = drive::SeekHandle(file, offset, whence);
    if (position < 0) {
        SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : WindowsErrorFromErrno(errno));
        return HFILE_ERROR;
    }
    if (position > INT32_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    return static_cast<LONG>(position);
}

HFILE WINAPI _lclose(HFILE file) {
    if (!IsRegistered(file)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return HFILE_ERROR;
    }
    ForgetOpen(file);
    if (drive::CloseHandle(file) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return HFILE_ERROR;
    }
    return 0;
}

}  // extern "C"
