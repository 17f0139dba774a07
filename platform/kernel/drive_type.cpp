// The two KERNEL calls about drives: GetTempDrive and GetDriveType, from the machine's
// drive table.
#include <win/dos.h>
#include <winhost/machine.h>

#include "drive/drive.h"

using namespace winhost;

extern "C" {

BYTE WINAPI GetTempDrive(BYTE) {
    return static_cast<BYTE>(Config().tempDrive);
}

UINT WINAPI GetDriveType(int drive) {
    auto found = drive::DriveAt(drive);
    return found ? found->WindowsType() : 0;
}

}  // extern "C"
