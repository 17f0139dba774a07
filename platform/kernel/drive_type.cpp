// The two KERNEL calls about drives: GetTempDrive and GetDriveType, from the machine's
// drive table.
#include <algorithm>

#include <win/dos.h>
#include <winhost/machine.h>

#include "drive/drive_map.h"

using namespace winhost;

extern "C" {

BYTE WINAPI GetTempDrive(BYTE) {
    return static_cast<BYTE>(Config().tempDrive);
}

UINT WINAPI GetDriveType(int drive) {
    const DriveConfig* config = kernel::FindDrive(drive);
    if (!config) return 0;
    switch (config->kind) {
        case DriveKind::Fixed:
            return DRIVE_FIXED;
        case DriveKind::Removable:
            return DRIVE_REMOVABLE;
        case DriveKind::Network:
            return DRIVE_REMOTE;
        case DriveKind::Cdrom: {
            // Windows 3.1 sees a CD-ROM drive through the extensions, as a network drive;
            // without them DOS has no such drive.
            const MachineConfig& m = Config();
            bool served = m.cdromExtensions && std::find(m.cdromDrives.begin(), m.cdromDrives.end(),
                                                         drive) != m.cdromDrives.end();
            return served ? DRIVE_REMOTE : 0;
        }
    }
    return 0;
}

}  // extern "C"
