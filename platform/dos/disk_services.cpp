// Drives, folders, disk facts and file times under the C run time's names, and the two
// KERNEL calls about drives: GetTempDrive and GetDriveType.
#include <sys/stat.h>

#include <algorithm>

#include <win/dos.h>
#include <winhost/machine.h>
#include <winhost/paths.h>

#include "dos/disk_space.h"
#include "dos/dos_time.h"
#include "kernel/drive_map.h"
#include "kernel/open_files.h"

using namespace winhost;

extern "C" {

unsigned _dos_getdiskfree(unsigned drive, struct _diskfree_t* diskspace) {
    int number = drive == 0 ? CurrentDrive() : static_cast<int>(drive) - 1;
    dos::DiskCounts counts;
    if (!diskspace || !dos::DriveCounts(number, &counts)) return 15;
    diskspace->total_clusters = counts.totalClusters;
    diskspace->avail_clusters = counts.availableClusters;
    diskspace->sectors_per_cluster = counts.sectorsPerCluster;
    diskspace->bytes_per_sector = counts.bytesPerSector;
    return 0;
}

unsigned _dos_getftime(int handle, unsigned* date, unsigned* time) {
    struct stat st;
    if (handle < 0 || !IsRegistered(handle) || fstat(handle, &st) != 0) return 6;
    uint16_t d, t;
    dos::DosDateTime(st.st_mtim.tv_sec, &d, &t);
    if (date) *date = d;
    if (time) *time = t;
    return 0;
}

void _dos_setdrive(unsigned drive, unsigned* drives) {
    if (drive >= 1) SetCurrentDrive(static_cast<int>(drive) - 1);
    if (drives) *drives = static_cast<unsigned>(Config().lastDrive - 'A' + 1);
}

void _dos_getdrive(unsigned* drive) {
    if (drive) *drive = static_cast<unsigned>(CurrentDrive() + 1);
}

int _chdir(const char* path) {
    return path && ChangeFolder(path) ? 0 : -1;
}

int _chdrive(int drive) {
    return SetCurrentDrive(drive - 1) ? 0 : -1;
}

int _getdrive(void) {
    return CurrentDrive() + 1;
}

BYTE WINAPI GetTempDrive(BYTE) {
    return static_cast<BYTE>(Config().tempDrive);
}

UINT WINAPI GetDriveType(int drive) {
    const DriveConfig* config = dos::FindDrive(drive);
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
