// DOS's standard handles for _lread and _lwrite: 0 input, 1 output, 2 error. Every other
// handle is the file _lopen or _lcreat gave.
#include <win/windows.h>

// The system's own _lread and _lwrite for every other handle.
#undef _lread
#undef _lwrite

namespace {

HANDLE StandardHandle(HFILE file) {
    switch (file) {
        case 0:
            return GetStdHandle(STD_INPUT_HANDLE);
        case 1:
            return GetStdHandle(STD_OUTPUT_HANDLE);
        case 2:
            return GetStdHandle(STD_ERROR_HANDLE);
        default:
            return NULL;
    }
}

}  // namespace

extern "C" {

UINT WINAPI win16_lread(HFILE file, LPVOID buffer, UINT bytes) {
    if (HANDLE standard = StandardHandle(file)) {
        DWORD got = 0;
        if (!ReadFile(standard, buffer, bytes, &got, nullptr))
            return GetLastError() == ERROR_BROKEN_PIPE ? 0 : static_cast<UINT>(HFILE_ERROR);
        return got;
    }
    return ::_lread(file, buffer, bytes);
}

UINT WINAPI win16_lwrite(HFILE file, LPCSTR buffer, UINT bytes) {
    if (HANDLE standard = StandardHandle(file)) {
        DWORD written = 0;
        if (!WriteFile(standard, buffer, bytes, &written, nullptr))
            return static_cast<UINT>(HFILE_ERROR);
        return written;
    }
    return ::_lwrite(file, buffer, bytes);
}

}  // extern "C"
