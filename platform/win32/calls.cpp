// The calls whose Win32 form differs from what the programs expect of them.
#include <win/windows.h>

#include <cstddef>

#include "save_dialog.h"

namespace {

// The 32-bit system's size of every field up to lpTemplateName, which programs of that
// system give as a constant.
constexpr DWORD kThirtyTwoBitSize = 76;
constexpr DWORD kPlatformSize =
    static_cast<DWORD>(offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(LPCSTR));

template <typename Dialog>
BOOL WithPlatformSize(LPOPENFILENAMEA ofn, Dialog dialog) {
    if (!ofn || ofn->lStructSize != kThirtyTwoBitSize) return dialog(ofn);
    ofn->lStructSize = kPlatformSize;
    BOOL result = dialog(ofn);
    ofn->lStructSize = kThirtyTwoBitSize;
    return result;
}

}  // namespace

extern "C" {

// The system's FatalExit hands control to a debugger and may come back; the program's
// fatal path wants the process to end with the code.
void WINAPI win16_FatalExit(int code) {
    ExitProcess(static_cast<UINT>(code));
}

BOOL WINAPI win16_GetSaveFileName(LPOPENFILENAMEA ofn) {
    if (win16::CanSaveThroughWide(ofn)) return win16::SaveThroughWide(ofn);
    return WithPlatformSize(ofn, GetSaveFileNameA);
}

BOOL WINAPI win16_GetOpenFileName(LPOPENFILENAMEA ofn) {
    return WithPlatformSize(ofn, GetOpenFileNameA);
}

}  // extern "C"
