#include "doscore/services.h"

#include <sys/statvfs.h>

#include <algorithm>

#include "kernel/drive_map.h"

namespace winhost::dos::services {

bool DriveCounts(int drive, DiskCounts* counts) {
    const DriveConfig* config = kernel::FindDrive(drive);
    if (!config) return false;
    auto root = kernel::DriveRoot(drive);
    if (!root) return false;
    uint64_t freeBytes = 0, totalBytes = 0;
    struct statvfs vfs;
    if (statvfs(root->c_str(), &vfs) == 0) {
        totalBytes = uint64_t{vfs.f_blocks} * vfs.f_frsize;
        freeBytes = uint64_t{vfs.f_bavail} * vfs.f_frsize;
    }
    if (config->kind == DriveKind::Cdrom) freeBytes = 0;  // a disc is full
    if (config->freeBytes) {
        freeBytes = *config->freeBytes;
        totalBytes = std::max(totalBytes, freeBytes);
    }
    *counts = CountsFor(freeBytes, totalBytes);
    return true;
}

}  // namespace winhost::dos::services
