// CopyFile by way of a temporary file in the target's folder, then one replace: the target
// is either the old file or the complete copy, never a part of one.
#include <win/windows.h>

namespace {

// Puts the error back after the clean-up calls, which may change it.
BOOL FailWith(DWORD error, LPCSTR temporary) {
    if (temporary) DeleteFileA(temporary);
    SetLastError(error);
    return FALSE;
}

}  // namespace

extern "C" BOOL WINAPI win16_CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName,
                                      BOOL bFailIfExists) {
    if (!lpExistingFileName || !lpNewFileName) return FailWith(ERROR_INVALID_PARAMETER, NULL);
    DWORD attributes = GetFileAttributesA(lpNewFileName);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (bFailIfExists) return FailWith(ERROR_FILE_EXISTS, NULL);
        // Replacing by rename would pass a read-only file by; copying over one is refused.
        if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
            return FailWith(ERROR_ACCESS_DENIED, NULL);
        // Nor may it replace a file the user may not write (another user's, where the folder
        // is the user's own): copying over it would have been refused.
        HANDLE target = CreateFileA(lpNewFileName, GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        if (target == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
            return FailWith(ERROR_ACCESS_DENIED, NULL);
        if (target != INVALID_HANDLE_VALUE) CloseHandle(target);
    }
    if (GetFileAttributesA(lpExistingFileName) == INVALID_FILE_ATTRIBUTES)
        return FailWith(GetLastError(), NULL);

    char full[MAX_PATH];
    LPSTR name = NULL;
    DWORD length = GetFullPathNameA(lpNewFileName, sizeof full, full, &name);
    if (length == 0 || length >= sizeof full || !name) return FailWith(ERROR_INVALID_NAME, NULL);
    *name = '\0';  // the folder, with its backslash

    char temporary[MAX_PATH];
    if (!GetTempFileNameA(full, "ulm", 0, temporary)) return FailWith(GetLastError(), NULL);
    if (!CopyFileA(lpExistingFileName, temporary, FALSE))
        return FailWith(GetLastError(), temporary);
    if (!MoveFileExA(temporary, lpNewFileName, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return FailWith(GetLastError(), temporary);
    return TRUE;
}
