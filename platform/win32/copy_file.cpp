// CopyFile by way of a temporary file in the target's folder, then one replace: the target
// is either the old file or the complete copy, never a part of one. The files are reached by
// their wide names, so that a stand-in the Save As dialog gave for a name the ANSI code page
// cannot spell (wide_names.h) reaches the file the user chose.
#include <win/windows.h>

#include <string>

#include "wide_names.h"

namespace {

// Puts the error back after the clean-up calls, which may change it.
BOOL FailWith(DWORD error, const wchar_t* temporary) {
    if (temporary) DeleteFileW(temporary);
    SetLastError(error);
    return FALSE;
}

}  // namespace

extern "C" BOOL WINAPI win16_CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName,
                                      BOOL bFailIfExists) {
    if (!lpExistingFileName || !lpNewFileName) return FailWith(ERROR_INVALID_PARAMETER, NULL);
    const std::wstring source = win16::WideName(lpExistingFileName);
    const std::wstring target = win16::WideName(lpNewFileName);
    DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (bFailIfExists) return FailWith(ERROR_FILE_EXISTS, NULL);
        // Replacing by rename would pass a read-only file by; copying over one is refused.
        if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
            return FailWith(ERROR_ACCESS_DENIED, NULL);
        // Nor may it replace a file the user may not write (another user's, where the folder
        // is the user's own): copying over it would have been refused.
        HANDLE held = CreateFileW(target.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        if (held == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
            return FailWith(ERROR_ACCESS_DENIED, NULL);
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    }
    if (GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES)
        return FailWith(GetLastError(), NULL);

    wchar_t full[MAX_PATH];
    LPWSTR name = NULL;
    DWORD length = GetFullPathNameW(target.c_str(), MAX_PATH, full, &name);
    if (length == 0 || length >= MAX_PATH || !name) return FailWith(ERROR_INVALID_NAME, NULL);
    *name = L'\0';  // the folder, with its backslash

    wchar_t temporary[MAX_PATH];
    if (!GetTempFileNameW(full, L"ulm", 0, temporary)) return FailWith(GetLastError(), NULL);
    if (!CopyFileW(source.c_str(), temporary, FALSE)) return FailWith(GetLastError(), temporary);
    if (!MoveFileExW(temporary, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return FailWith(GetLastError(), temporary);
    return TRUE;
}
