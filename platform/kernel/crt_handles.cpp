// The C run time's handle duplication and closing, under which the DOS core's streams read:
// the duplicate shares the file position with the original, as DOS handles did.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <win/kernel.h>

#include "drive/file_handles.h"
#include "host_errors.h"
#include "open_files.h"

using namespace winhost;

extern "C" {

HFILE _dup(HFILE handle) {
    int copy = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        SetLastError(WindowsErrorFromErrno(errno));
        return HFILE_ERROR;
    }
    drive::HandleDuplicated(handle, copy);
    return copy;
}

int _close(HFILE handle) {
    if (IsRegistered(handle)) ForgetOpen(handle);
    if (drive::CloseHandle(handle) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    return 0;
}

}  // extern "C"
