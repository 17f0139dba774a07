// The input is a whole disc image: its label and its directory tree are read from memory.
#include <cstdint>
#include <cstring>

#include "drive/iso9660.h"

namespace {

size_t CountEntries(const winhost::kernel::IsoEntry& entry, size_t imageSize) {
    size_t n = 1;
    uint64_t total = 0;
    for (const auto& e : entry.extents) {
        if (e.offset > imageSize || e.length > imageSize - e.offset) __builtin_trap();
        total += e.length;
    }
    if (!entry.isDirectory && total != entry.size) __builtin_trap();
    for (const auto& child : entry.children) n += CountEntries(child, imageSize);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    winhost::kernel::ImageReader read = [data, size](uint64_t offset, void* out, size_t length) {
        if (offset > size || length > size - offset) return false;
        std::memcpy(out, data + offset, length);
        return true;
    };
    auto label = winhost::kernel::IsoVolumeIdentifier(read);
    if (label && label->size() > 32) __builtin_trap();
    if (auto tree = winhost::kernel::IsoReadTree(read, size)) {
        // Every extent the reader hands out lies inside the image.
        volatile size_t entries = CountEntries(*tree, size);
        (void)entries;
    }
    return 0;
}
