// The drive queries and the clock of 16-bit Windows.
#include <win/windows.h>

namespace {

const DWORD programStart = GetTickCount();

}  // namespace

extern "C" {

BYTE WINAPI win16_GetTempDrive(BYTE) {
    char folder[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof folder, folder);
    if (n == 0 || n > sizeof folder || folder[1] != ':') return 'C';
    char letter = folder[0];
    return static_cast<BYTE>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
}

UINT WINAPI win16_GetDriveType(int drive) {
    if (drive < 0 || drive >= 26) return 0;
    char root[4] = {static_cast<char>('A' + drive), ':', '\\', '\0'};
    switch (GetDriveTypeA(root)) {
        case DRIVE_REMOVABLE:
            return DRIVE_REMOVABLE;
        case DRIVE_FIXED:
        case DRIVE_RAMDISK:
            return DRIVE_FIXED;
        case DRIVE_REMOTE:
        case DRIVE_CDROM:  // the CD-ROM extensions made a drive look like a network one
            return DRIVE_REMOTE;
        default:
            return 0;
    }
}

DWORD win16_clock(void) {
    return GetTickCount() - programStart;
}

}  // extern "C"
