// A helper program for the Win32 tests: it runs for a while (another process of a chosen
// file name, once copied as ZIVU.EXE or the like) and, given a path, holds that file open
// without sharing it all that time.
//
//   win16_hold_file [PATH [MILLISECONDS]]   (30000 ms by default)
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
    HANDLE held = INVALID_HANDLE_VALUE;
    if (argc > 1) {
        held = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held == INVALID_HANDLE_VALUE) return 1;
    }
    Sleep(argc > 2 ? static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)) : 30000);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    return 0;
}
