// Drives, folders, disk facts and file times under the C run time's names.
#include <sys/stat.h>

#include <win/dos.h>
#include <winhost/machine.h>
#include <winhost/paths.h>

#include "dos/disk_space.h"
#include "dos/dos_time.h"
#include "drive/drive_map.h"
#include "drive/file_handles.h"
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
    if (handle < 0 || !IsRegistered(handle) || !drive::StatHandle(handle, &st)) return 6;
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

}  // extern "C"
