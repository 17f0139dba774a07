/*
 * Turns a drive's free and total bytes into DOS disk counts, leaving `counts` untouched when the
 * drive or its space is unavailable.
 */
#include "doscore/services.h"

#include <algorithm>

#include "drive/drive.h"

namespace winhost::dos::services {

bool DriveCounts(int drive, DiskCounts* counts) {
    auto found = drive::DriveAt(drive);
    uint64_t freeBytes = 0, totalBytes = 0;
    if (!found || !found->Space(&freeBytes, &totalBytes)) return false;
    *counts = CountsFor(freeBytes, totalBytes);
    return true;
}

}  // namespace winhost::dos::services
