// Drives, disk facts and file times under the C run time's names.
#include <win/dos.h>

#include "doscore/services.h"

using namespace winhost::dos;

extern "C" {

unsigned _dos_getdiskfree(unsigned drive, struct _diskfree_t* diskspace) {
    int number = drive == 0 ? services::CurrentDrive() : static_cast<int>(drive) - 1;
    DiskCounts counts;
    if (!diskspace || !services::DriveCounts(number, &counts)) return 15;
    diskspace->total_clusters = counts.totalClusters;
    diskspace->avail_clusters = counts.availableClusters;
    diskspace->sectors_per_cluster = counts.sectorsPerCluster;
    diskspace->bytes_per_sector = counts.bytesPerSector;
    return 0;
}

unsigned _dos_getftime(int handle, unsigned* date, unsigned* time) {
    uint16_t d, t;
    if (handle < 0 || !services::FileStamp(handle, &d, &t)) return 6;
    if (date) *date = d;
    if (time) *time = t;
    return 0;
}

void _dos_setdrive(unsigned drive, unsigned* drives) {
    if (drive >= 1) services::SelectDrive(static_cast<int>(drive) - 1);
    if (drives) *drives = static_cast<unsigned>(services::LastDrive());
}

void _dos_getdrive(unsigned* drive) {
    if (drive) *drive = static_cast<unsigned>(services::CurrentDrive() + 1);
}

}  // extern "C"
