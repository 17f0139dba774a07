// Listings of host folders with the 8.3 name of every entry, sorted by that name: the order
// in which directory searches present a folder (sorted, so that it is the same on every
// call for the same contents whatever order the host file system returns). Listings are
// kept and used again while the folder's change time and modification time stay the same,
// so that walking and counting the same folders again reads each one once.
#pragma once

#include <cstdint>
#include <ctime>

#include <sys/stat.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace winhost::kernel {

struct DirEntry {
    std::string hostName;
    std::string shortName;  // 8.3, upper case
    bool isDirectory = false;
    bool isLink = false;  // the host entry is a symbolic link
    bool hidden = false;  // host names beginning with ".", and the machine's prefix
    // The entry's facts, for a medium that never changes (an image's); otherwise they are
    // read afresh from the host.
    std::optional<struct stat> facts;
};

struct Listing {
    std::vector<DirEntry> entries;  // sorted by shortName
    time_t modified = 0;            // the folder's modification time when it was listed

    // The entry a DOS name component stands for (the upper-case host name or the 8.3 name).
    const DirEntry* Find(std::string_view component) const;

  private:
    // Upper-case host name and short name -> index into entries; made on the first Find, as
    // a walk or a count of the folder never needs it.
    mutable std::once_flag indexed_;
    mutable std::unordered_map<std::string, size_t> byName_;
};

// The listing of a host folder; nullptr when it is not a readable folder.
std::shared_ptr<const Listing> ListFolder(const std::filesystem::path& folder);
// The same, for a caller that has just taken the folder's stat (`info`, of `folder`).
std::shared_ptr<const Listing> ListFolder(const std::string& folder, const struct stat& info);

// Forgets every listing (machine reset).
void ForgetListings();

}  // namespace winhost::kernel
