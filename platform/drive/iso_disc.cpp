/*
 * Keeps ISO images in memory as trees that can be searched by host path, and remembers which disc
 * each drive number holds. Loading reads the tree, closes the image and then indexes every usable
 * folder, giving it a sorted listing and a map from exact names to entries. Lookups start from a
 * path below the image's own and go down one component at a time through those maps. The table of
 * held discs is shared by all threads under one mutex, and it hands out shared pointers, so a disc
 * in use outlives its replacement.
 */
#include "drive/iso_disc.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <mutex>
#include <numeric>
#include <set>

#include <winhost/machine.h>

#include "drive/short_names.h"

namespace winhost::drive {
namespace {

// A name a host path component can carry: no separators, not "." or "..".
bool SafeName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\0') return false;
    return true;
}

// Converts a recorded local time to UTC by taking off its offset in quarters of an hour: 12:00
// with -20 quarters (five hours west) gives 17:00. A time that cannot be converted gives
// `otherwise`.
time_t UtcOf(const kernel::IsoRecordingTime& t, time_t otherwise) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    time_t utc = timegm(&tm);
    if (utc == static_cast<time_t>(-1)) return otherwise;
    return utc - static_cast<time_t>(t.gmtOffsetQuarters) * 15 * 60;
}

struct HeldDiscs {
    std::mutex mutex;
    std::map<int, std::shared_ptr<const IsoDisc>> byDrive;
};

// The table is made on first use and deliberately not deleted, so it can still be reached while
// other static objects are being destroyed.
HeldDiscs& Held() {
    static HeldDiscs* held = new HeldDiscs;
    return *held;
}

// The hook's function empties the table only; a disc that someone still holds lives until its last
// shared pointer goes.
ResetHook forgetDiscs([] {
    HeldDiscs& h = Held();
    std::lock_guard lock(h.mutex);
    h.byDrive.clear();
});

// Device and inode tell a replaced file from the old one, while size and modification time, down
// to the nanosecond, tell a rewritten one.
bool SameImage(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

bool ReadAllAt(int fd, uint64_t offset, void* out, size_t length) {
    auto* bytes = static_cast<char*>(out);
    while (length > 0) {
        // A single pread may deliver less than asked, so the loop goes on from where it stopped.
        ssize_t n = pread(fd, bytes, length, static_cast<off_t>(offset));
        if (n <= 0) return false;
        bytes += n;
        length -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

std::shared_ptr<const IsoDisc> IsoDisc::Load(const std::filesystem::path& image,
                                             const struct stat& info) {
    int fd = open(image.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    auto tree =
        kernel::IsoReadTree([fd](uint64_t offset, void* out,
                                 size_t length) { return ReadAllAt(fd, offset, out, length); },
                            static_cast<uint64_t>(info.st_size));
    close(fd);
    if (!tree) return nullptr;
    auto disc = std::make_shared<IsoDisc>();
    disc->root_ = image;
    disc->image_ = info;
    // The tree must be in its final place before it is indexed, because the index is keyed by the
    // addresses of its entries. The image's stat is set earlier still, as StatOf draws on it
    // during indexing.
    disc->tree_ = std::move(*tree);
    disc->Index(disc->tree_);
    return disc;
}

// Builds the listing and name map of one folder, then those of the folders in it. The maps point
// into the tree, so the tree must not change afterwards.
void IsoDisc::Index(const kernel::IsoEntry& folder) {
    Folder& f = folders_[&folder];
    f.listing = std::make_shared<kernel::Listing>();
    f.listing->modified = StatOf(folder).st_mtim.tv_sec;
    std::vector<const kernel::IsoEntry*> children;
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const kernel::IsoEntry& child : folder.children) {
        // Of several entries with the same name the first is kept; the others are neither listed
        // nor indexed.
        if (!SafeName(child.name) || !seen.insert(child.name).second) continue;
        children.push_back(&child);
        names.push_back(child.name);
    }
    std::vector<std::string> shortNames = kernel::AssignShortNames(names);
    // Positions are sorted instead of the names themselves, so that names, short names and
    // children stay in step: short names "B", "A" give the order 1, 0.
    std::vector<size_t> order(children.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return shortNames[a] < shortNames[b]; });
    for (size_t i : order) {
        kernel::DirEntry entry;
        entry.hostName = names[i];
        entry.shortName = shortNames[i];
        entry.isDirectory = children[i]->isDirectory;
        entry.facts = StatOf(*children[i]);
        f.listing->entries.push_back(std::move(entry));
        f.byHostName.emplace(names[i], children[i]);
    }
    for (const kernel::IsoEntry* child : children)
        if (child->isDirectory) Index(*child);
}

// With the root "/d/x.iso", the path "/d/x.iso/A/B" looks up "A" in the root and then "B" in that
// folder. Names must match exactly, including case; Resolve in the image drive is where case and
// 8.3 names are dealt with.
const kernel::IsoEntry* IsoDisc::Find(const std::filesystem::path& host) const {
    const std::string& path = host.native();
    const std::string& root = root_.native();
    if (path.compare(0, root.size(), root) != 0) return nullptr;
    if (path.size() == root.size()) return &tree_;
    // Without this test "/d/x.iso2" would pass as a path on "/d/x.iso".
    if (path[root.size()] != '/') return nullptr;
    const kernel::IsoEntry* at = &tree_;
    size_t pos = root.size() + 1;
    while (at && pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        // Empty components, from a doubled or trailing slash, are passed over.
        if (end > pos) {
            if (!at->isDirectory) return nullptr;
            at = Child(*at, path.substr(pos, end - pos));
        }
        pos = end + 1;
    }
    return at;
}

const kernel::IsoEntry* IsoDisc::Child(const kernel::IsoEntry& folder,
                                       const std::string& hostName) const {
    auto f = folders_.find(&folder);
    // Files have no index of their own, so asking for a child of one ends here.
    if (f == folders_.end()) return nullptr;
    auto it = f->second.byHostName.find(hostName);
    return it == f->second.byHostName.end() ? nullptr : it->second;
}

std::shared_ptr<const kernel::Listing> IsoDisc::ListingOf(const kernel::IsoEntry& folder) const {
    auto f = folders_.find(&folder);
    return f == folders_.end() ? nullptr : f->second.listing;
}

struct stat IsoDisc::StatOf(const kernel::IsoEntry& entry) const {
    struct stat st {};
    st.st_dev = image_.st_dev;
    // The top bit marks the number as the disc's own, and the rest is the sector where the data
    // starts: offset 53248 gives sector 26.
    st.st_ino = static_cast<ino_t>((uint64_t{1} << 63) | (entry.offset / 2048));
    st.st_nlink = 1;
    st.st_mode = entry.isDirectory ? (S_IFDIR | 0555) : (S_IFREG | 0444);
    st.st_size = entry.isDirectory ? 0 : static_cast<off_t>(entry.size);
    // The root's record is the descriptor's own: it carries the image's time.
    const time_t when =
        &entry == &tree_ ? image_.st_mtim.tv_sec : UtcOf(entry.time, image_.st_mtim.tv_sec);
    st.st_mtim.tv_sec = st.st_ctim.tv_sec = st.st_atim.tv_sec = when;
    return st;
}

std::shared_ptr<const IsoDisc> DiscOf(const std::filesystem::path& host) {
    HeldDiscs& h = Held();
    std::lock_guard lock(h.mutex);
    for (const auto& [number, disc] : h.byDrive) {
        const std::string& root = disc->root().native();
        const std::string& path = host.native();
        // The prefix must end at the path's end or at a slash, as in Find, so that an image whose
        // name merely begins alike does not match.
        if (path.compare(0, root.size(), root) == 0 &&
            (path.size() == root.size() || path[root.size()] == '/'))
            return disc;
    }
    return nullptr;
}

// Replaces whatever disc the number held before; DiscOf no longer finds that one.
void HoldDisc(int number, std::shared_ptr<const IsoDisc> disc) {
    HeldDiscs& h = Held();
    std::lock_guard lock(h.mutex);
    h.byDrive[number] = std::move(disc);
}

std::shared_ptr<const IsoDisc> HeldDisc(int number, const std::filesystem::path& image,
                                        const struct stat& info) {
    HeldDiscs& h = Held();
    std::lock_guard lock(h.mutex);
    auto it = h.byDrive.find(number);
    // A disc that no longer fits is only passed over, and stays in the table until HoldDisc
    // replaces it.
    if (it == h.byDrive.end() || it->second->root() != image ||
        !SameImage(it->second->imageInfo(), info))
        return nullptr;
    return it->second;
}

}  // namespace winhost::drive
