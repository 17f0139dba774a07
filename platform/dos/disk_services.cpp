// Drives and folders under the C run time's names (the DOS core has the rest of them).
#include <win/dos.h>
#include <winhost/paths.h>

using namespace winhost;

extern "C" {

int _chdir(const char* path) {
    return path && ChangeFolder(path) ? 0 : -1;
}

int _chdrive(int drive) {
    return SetCurrentDrive(drive - 1) ? 0 : -1;
}

int _getdrive(void) {
    return CurrentDrive() + 1;
}

}  // extern "C"
