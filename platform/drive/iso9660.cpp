/*
 * Turns the bytes of an ISO 9660 image into a tree of entries, reached only through a caller's
 * read function. Both entry points first check the volume descriptor; one then takes the
 * identifier from it, the other takes the root directory's place and size and walks down from
 * there. One Walk is shared by the whole descent, so the entry count and the set of visited
 * directories hold across all branches. A directory that fails its checks below the root stays in
 * the tree without children, while a failure at the root gives no tree.
 */
#include "drive/iso9660.h"

#include <cstring>
#include <set>

namespace winhost::kernel {
namespace {

constexpr uint64_t kSector = 2048;
constexpr uint64_t kDescriptorOffset = 16 * kSector;
constexpr uint32_t kLargestDirectory = 16u * 1024 * 1024;
constexpr int kDeepest = 32;
constexpr size_t kMostEntries = 1000000;

uint32_t Both32(const uint8_t* p) {  // little-endian half of a both-endian 32-bit field
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

bool ReadDescriptor(const ImageReader& read, uint8_t (&pvd)[kSector]) {
    if (!read(kDescriptorOffset, pvd, kSector)) return false;
    return pvd[0] == 1 && std::memcmp(pvd + 1, "CD001", 5) == 0 && pvd[6] == 1;
}

// The state of one tree walk. It borrows the reader by reference, so it must not outlive the
// IsoReadTree call that made it.
struct Walk {
    const ImageReader& read;
    uint64_t imageSize;
    size_t entries = 0;
    std::set<uint64_t> visited;
};

// Reads one directory's records into its children, then descends. False means that the directory
// was refused, and the caller then drops whatever children it had gathered.
bool ReadDirectory(Walk& walk, IsoEntry& directory, int depth) {
    if (depth > kDeepest || directory.size > kLargestDirectory) return false;
    // The size is compared with what is left after the offset, since offset plus size could wrap
    // around.
    if (directory.offset > walk.imageSize || directory.size > walk.imageSize - directory.offset)
        return false;
    if (!walk.visited.insert(directory.offset).second) return false;  // a loop
    std::vector<uint8_t> data(directory.size);
    if (directory.size && !walk.read(directory.offset, data.data(), data.size())) return false;
    size_t pos = 0;
    bool continuing = false;  // the last file's record said more extents follow
    while (pos < data.size()) {
        uint8_t length = data[pos];
        // For example, at position 2100 a zero length moves on to (2100 / 2048 + 1) * 2048 = 4096.
        if (length == 0) {  // records never cross a sector: go on at the next one
            pos = (pos / kSector + 1) * kSector;
            continue;
        }
        // A record has 33 fixed bytes and at least one name byte. A shorter or overrunning one
        // ends this directory, but the entries read so far are kept.
        if (length < 34 || pos + length > data.size()) break;
        const uint8_t* r = data.data() + pos;
        // Stepping on before the checks below lets each of them skip a record without reading it
        // again.
        pos += length;
        uint8_t nameLength = r[32];
        if (33u + nameLength > length) continue;
        if (nameLength == 1 && (r[33] == 0 || r[33] == 1)) continue;  // itself and its parent
        const IsoExtent extent{uint64_t{Both32(r + 2)} * kSector, Both32(r + 10)};
        const bool isDirectory = (r[25] & 0x02) != 0;
        // The last child is the file being continued: the flag stays set only after a file was
        // added, and a directory record or an empty name clears it.
        if (!isDirectory && continuing) {
            // The next extent of the file the previous record began.
            IsoEntry& file = directory.children.back();
            file.extents.push_back(extent);
            file.size += extent.length;
            continuing = (r[25] & 0x80) != 0;
            continue;
        }
        continuing = !isDirectory && (r[25] & 0x80) != 0;
        if (++walk.entries > kMostEntries) return false;
        IsoEntry entry;
        entry.name.assign(reinterpret_cast<const char*>(r + 33), nameLength);
        // "README.;1" becomes "README." here and "README" once trailing dots are gone.
        if (size_t semi = entry.name.find(';'); semi != std::string::npos) entry.name.resize(semi);
        while (!entry.name.empty() && entry.name.back() == '.') entry.name.pop_back();
        entry.isDirectory = isDirectory;
        entry.offset = extent.offset;
        entry.size = extent.length;
        if (!isDirectory) entry.extents.push_back(extent);
        entry.time.year = 1900 + r[18];
        entry.time.month = r[19];
        entry.time.day = r[20];
        entry.time.hour = r[21];
        entry.time.minute = r[22];
        entry.time.second = r[23];
        entry.time.gmtOffsetQuarters = static_cast<int8_t>(r[24]);
        if (entry.name.empty()) {
            continuing = false;
            continue;
        }
        directory.children.push_back(std::move(entry));
    }
    // A file that reads past the image's end cannot be read: leave it out.
    std::erase_if(directory.children, [&](const IsoEntry& child) {
        // Directories have no extents and so pass this test; their bounds are checked when they
        // are entered.
        for (const IsoExtent& e : child.extents)
            if (e.offset > walk.imageSize || e.length > walk.imageSize - e.offset) return true;
        return false;
    });
    // The records are read; descend only now, so that one directory's bytes are held at a time.
    std::vector<uint8_t>().swap(data);
    // The children vector no longer grows or shrinks, so the reference handed to the recursion
    // stays valid.
    for (IsoEntry& child : directory.children)
        if (child.isDirectory && !ReadDirectory(walk, child, depth + 1)) child.children.clear();
    return true;
}

}  // namespace

std::optional<std::string> IsoVolumeIdentifier(const ImageReader& read) {
    uint8_t pvd[kSector];
    if (!ReadDescriptor(read, pvd)) return std::nullopt;
    std::string id(reinterpret_cast<const char*>(pvd + 40), 32);
    while (!id.empty() && (id.back() == ' ' || id.back() == '\0')) id.pop_back();
    if (id.empty()) return std::nullopt;
    return id;
}

std::optional<IsoEntry> IsoReadTree(const ImageReader& read, uint64_t imageSize) {
    uint8_t pvd[kSector];
    if (!ReadDescriptor(read, pvd)) return std::nullopt;
    // The root directory's own record lies inside the descriptor, so no further read is needed to
    // find it.
    const uint8_t* rootRecord = pvd + 156;
    if (rootRecord[0] < 34) return std::nullopt;
    IsoEntry root;
    root.isDirectory = true;
    root.offset = uint64_t{Both32(rootRecord + 2)} * kSector;
    root.size = Both32(rootRecord + 10);
    Walk walk{read, imageSize, 0, {}};
    if (!ReadDirectory(walk, root, 0)) return std::nullopt;
    return root;
}

}  // namespace winhost::kernel
