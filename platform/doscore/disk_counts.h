// Free disk space as DOS function 36h gives it: four 16-bit counts whose product
// (sectors per cluster x bytes per sector x available clusters) is the free space.
#pragma once

#include <cstdint>

namespace winhost::dos {

struct DiskCounts {
    uint16_t sectorsPerCluster = 0;
    uint16_t bytesPerSector = 0;
    uint16_t availableClusters = 0;
    uint16_t totalClusters = 0;
};

// The counts for a free and a total byte count. The product is the free space exactly when
// 16-bit counts can express it (512-byte sectors and a cluster of a power of two sectors
// first, any factors otherwise), else the nearest smaller space they can; at and above
// 64 x 512 x 65535 bytes it is those largest counts, so it never exceeds 2 GiB - 1.
DiskCounts CountsFor(uint64_t freeBytes, uint64_t totalBytes);

}  // namespace winhost::dos
