// An ISO 9660 image read into memory: its tree, and for every folder the listing a directory
// search presents (8.3 names, sorted), with each entry's facts as the image records them.
// Paths on it are host paths below the image's own path ("/discs/photo.iso/PHOTO_CD/X.PCD"),
// which no host call can open, since the image is a file: they are the drive's own names for
// its files, read at their extents in the image, never copied out.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "drive/directory_cache.h"
#include "drive/iso9660.h"

namespace winhost::drive {

class IsoDisc {
  public:
    // The disc of the image at `image` (whose stat is `info`); nullptr when it is not a
    // readable ISO 9660 image.
    static std::shared_ptr<const IsoDisc> Load(const std::filesystem::path& image,
                                               const struct stat& info);

    // The host path the disc's root stands for: the image's own path.
    const std::filesystem::path& root() const { return root_; }
    const struct stat& imageInfo() const { return image_; }

    // The entry a host path on the disc names; nullptr when there is none.
    const kernel::IsoEntry* Find(const std::filesystem::path& host) const;
    // The entry of a folder's listing entry.
    const kernel::IsoEntry* Child(const kernel::IsoEntry& folder,
                                  const std::string& hostName) const;
    // The listing of a folder of the disc.
    std::shared_ptr<const kernel::Listing> ListingOf(const kernel::IsoEntry& folder) const;
    // An entry's facts as a host stat: read-only, its recorded time, and an identity of its
    // own (the image's device, an inode number no file system hands out).
    struct stat StatOf(const kernel::IsoEntry& entry) const;

  private:
    struct Folder {
        std::shared_ptr<kernel::Listing> listing;
        std::unordered_map<std::string, const kernel::IsoEntry*> byHostName;
    };
    void Index(const kernel::IsoEntry& folder);

    std::filesystem::path root_;
    struct stat image_ {};
    kernel::IsoEntry tree_;
    std::unordered_map<const kernel::IsoEntry*, Folder> folders_;
};

// The disc a host path lies on, when it is a path on an image some drive holds now.
std::shared_ptr<const IsoDisc> DiscOf(const std::filesystem::path& host);

// Reads `length` bytes of the open image or device `fd` at `offset`; false when it ends first.
bool ReadAllAt(int fd, uint64_t offset, void* out, size_t length);

// Keeps the disc as the one drive `number` holds, for DiscOf.
void HoldDisc(int number, std::shared_ptr<const IsoDisc> disc);
// The disc drive `number` holds, when it is still the image with the stat `info`.
std::shared_ptr<const IsoDisc> HeldDisc(int number, const std::filesystem::path& image,
                                        const struct stat& info);

}  // namespace winhost::drive
