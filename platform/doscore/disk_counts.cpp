#include "doscore/disk_counts.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace winhost::dos {
namespace {

constexpr uint64_t kLargestCount = 0xFFFF;
constexpr uint64_t kLargestSectorsPerCluster = 0xFFFE;  // 0xFFFF marks an invalid drive
constexpr uint64_t kLargestSpace = 64 * 512 * kLargestCount;

std::vector<uint64_t> Divisors(uint64_t n) {
    std::vector<std::pair<uint64_t, int>> primes;
    uint64_t m = n;
    for (uint64_t p = 2; p * p <= m; ++p) {
        int k = 0;
        while (m % p == 0) {
            m /= p;
            ++k;
        }
        if (k) primes.emplace_back(p, k);
    }
    if (m > 1) primes.emplace_back(m, 1);
    std::vector<uint64_t> divisors{1};
    for (auto [p, k] : primes) {
        size_t count = divisors.size();
        uint64_t power = 1;
        for (int i = 0; i < k; ++i) {
            power *= p;
            for (size_t j = 0; j < count; ++j) divisors.push_back(divisors[j] * power);
        }
    }
    std::sort(divisors.begin(), divisors.end());
    return divisors;
}

// Three 16-bit factors of n, when there are any.
bool Factor(uint64_t n, uint64_t* spc, uint64_t* bps, uint64_t* clusters) {
    if (n == 0) return false;
    std::vector<uint64_t> divisors = Divisors(n);
    for (uint64_t a : divisors) {
        if (a > kLargestSectorsPerCluster) break;
        uint64_t rest = n / a;
        for (uint64_t b : divisors) {
            if (b > kLargestCount) break;
            if (rest % b == 0 && rest / b <= kLargestCount) {
                *spc = a;
                *bps = b;
                *clusters = rest / b;
                return true;
            }
        }
    }
    return false;
}

DiskCounts Make(uint64_t spc, uint64_t bps, uint64_t avail, uint64_t totalBytes) {
    DiskCounts c;
    c.sectorsPerCluster = static_cast<uint16_t>(spc);
    c.bytesPerSector = static_cast<uint16_t>(bps);
    c.availableClusters = static_cast<uint16_t>(avail);
    uint64_t total = totalBytes / (spc * bps);
    c.totalClusters = static_cast<uint16_t>(std::clamp<uint64_t>(total, avail, kLargestCount));
    return c;
}

}  // namespace

DiskCounts CountsFor(uint64_t freeBytes, uint64_t totalBytes) {
    if (freeBytes >= kLargestSpace) return Make(64, 512, kLargestCount, totalBytes);
    // As a disk of 512-byte sectors would give it, when the space is a whole number of such
    // clusters.
    for (uint64_t spc = 1; spc <= 64; spc *= 2) {
        uint64_t cluster = 512 * spc;
        if (freeBytes % cluster == 0 && freeBytes / cluster <= kLargestCount)
            return Make(spc, 512, freeBytes / cluster, totalBytes);
    }
    // Any three factors, for the space itself or the nearest smaller one that has them.
    for (uint64_t n = freeBytes, tries = 0; n > 0 && tries < 1000; --n, ++tries) {
        uint64_t spc, bps, clusters;
        if (Factor(n, &spc, &bps, &clusters)) return Make(spc, bps, clusters, totalBytes);
    }
    uint64_t spc = 1;
    while (freeBytes / (512 * spc) > kLargestCount) spc *= 2;
    return Make(spc, 512, freeBytes / (512 * spc), totalBytes);
}

}  // namespace winhost::dos
