// The handles under the C run time's streams on Win32: _dup and _close, and the reads and
// seeks the DOS core's streams make. The duplicate shares the file position with the
// original, as DOS handles did (DuplicateHandle gives the same file object).
#include <win/windows.h>

#include <cstdint>

#include "doscore/services.h"

namespace {

HANDLE Handle(HFILE file) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(file));
}

}  // namespace

namespace winhost::dos::services {

long ReadHandle(int handle, void* out, size_t bytes) {
    DWORD got = 0;
    DWORD asked = bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(bytes);
    if (!ReadFile(Handle(handle), out, asked, &got, nullptr)) return -1;
    return static_cast<long>(got);
}

long SeekHandle(int handle, long offset, int origin) {
    return _llseek(handle, offset, origin);
}

bool HandleIsOpen(int handle) {
    return handle != HFILE_ERROR && _llseek(handle, 0, FILE_CURRENT) >= 0;
}

}  // namespace winhost::dos::services

extern "C" {

HFILE win16_dup(HFILE handle) {
    HANDLE copy;
    HANDLE self = GetCurrentProcess();
    if (!DuplicateHandle(self, Handle(handle), self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return HFILE_ERROR;
    return static_cast<HFILE>(reinterpret_cast<intptr_t>(copy));
}

int win16_close(HFILE handle) {
    return _lclose(handle) == HFILE_ERROR ? -1 : 0;
}

}  // extern "C"
