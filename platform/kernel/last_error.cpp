// The calling thread's last error code, and the error mode.
#include <atomic>

#include <win/kernel.h>

namespace {
thread_local DWORD lastError = 0;
std::atomic<UINT> errorMode{0};
}  // namespace

extern "C" {

DWORD WINAPI GetLastError(void) {
    return lastError;
}

void WINAPI SetLastError(DWORD errorCode) {
    lastError = errorCode;
}

// No critical-error box is ever shown, so the mode is only remembered for the caller.
UINT WINAPI SetErrorMode(UINT mode) {
    return errorMode.exchange(mode);
}

}  // extern "C"
