// A small read-only ISO 9660 reader: the primary volume descriptor's volume identifier and
// the directory tree of the primary hierarchy (ISO names, ";1" versions dropped). Every
// read is bounded: sizes are checked against the image, directories larger than 16 MB, trees
// deeper than 32 levels, more than 1,000,000 entries in all and directory loops end the
// walk, and a corrupt image is simply an image without a label or files. A file recorded in
// several extents (one directory record each, all but the last marked "more to come") is one
// entry with its extents in order; a file with an extent outside the image is left out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace winhost::kernel {

// Reads `length` bytes at `offset` of the image into `out`; false when it cannot.
using ImageReader = std::function<bool(uint64_t offset, void* out, size_t length)>;

struct IsoRecordingTime {
    int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int gmtOffsetQuarters = 0;  // quarters of an hour east of Greenwich
};

struct IsoExtent {
    uint64_t offset = 0;  // byte offset in the image
    uint32_t length = 0;
};

struct IsoEntry {
    std::string name;  // as recorded, without ";1" and a trailing "."
    bool isDirectory = false;
    uint64_t offset = 0;             // byte offset of the (first extent's) data in the image
    uint64_t size = 0;               // all extents together
    std::vector<IsoExtent> extents;  // files only, in the order of the file's bytes
    IsoRecordingTime time;
    std::vector<IsoEntry> children;  // directories only
};

// The volume identifier of the primary volume descriptor (at byte 32768), trailing blanks
// removed; nullopt when the image has no valid descriptor or the identifier is blank.
std::optional<std::string> IsoVolumeIdentifier(const ImageReader& read);

// The whole tree below the root directory; nullopt when the image has no valid primary
// volume descriptor. `imageSize` bounds every extent.
std::optional<IsoEntry> IsoReadTree(const ImageReader& read, uint64_t imageSize);

}  // namespace winhost::kernel
