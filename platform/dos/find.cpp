// The folders of winhost's drives as the DOS core's directory search lists them.
//
// A folder lists as: its label (the root), "." and ".." (all folders but the root), then
// its entries sorted by 8.3 name. Hidden entries (host names starting with ".") are never
// returned, nor are links that lead outside the drive. The listing comes from the kernel's
// directory cache; an entry's own facts are read afresh as the search hands it out.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include <win/dos.h>
#include <winhost/machine.h>

#include "doscore/label_form.h"
#include "doscore/services.h"
#include "dos/dos_time.h"
#include "dos/volume_label.h"
#include "drive/directory_cache.h"
#include "drive/drive.h"
#include "drive/drive_map.h"
#include "drive/short_names.h"
#include "machine/look_pace.h"

namespace winhost::dos {
namespace {

using services::FoundEntry;

constexpr unsigned kPathNotFound = 3;

// What the searches asked of the host, for the tests: folders opened and entries statted.
std::atomic<uint64_t> folderOpens{0};
std::atomic<uint64_t> entryStats{0};

// What a search needs of its folder: the listing taken when the search (or the latest search
// of the same folder) began, so that stepping through it costs no look at the host folder.
struct Folder {
    int drive = 0;
    bool isRoot = false;
    std::string host;
    std::filesystem::path root;
    std::shared_ptr<const kernel::Listing> listing;
    dev_t device = 0;  // the folder that was listed
    ino_t inode = 0;
};

// Folders that find-first resolved, so that the count's find-first of each pattern in one
// folder looks at the folder once instead of at every component of its path. An entry is
// used again only while the folder's device, inode, change and modification times are
// what they were, and only for paths whose every component was found under its own name on
// a drive that is a host folder: no new entry beside a component can change what such a
// path names, and a component renamed, removed or pointed elsewhere changes the stat.
struct KnownFolder {
    std::string host;
    std::filesystem::path root;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{}, changed{};
};

struct KnownFolders {
    std::mutex mutex;
    std::unordered_map<std::string, KnownFolder> byPath;
};

constexpr size_t kKnownFolders = 16384;

KnownFolders& Known() {
    static KnownFolders* known = new KnownFolders;
    return *known;
}

bool SameStamp(const KnownFolder& k, const struct stat& st) {
    return k.device == st.st_dev && k.inode == st.st_ino &&
           k.modified.tv_sec == st.st_mtim.tv_sec && k.modified.tv_nsec == st.st_mtim.tv_nsec &&
           k.changed.tv_sec == st.st_ctim.tv_sec && k.changed.tv_nsec == st.st_ctim.tv_nsec;
}

std::string KnownKey(int drive, const std::vector<std::string>& components) {
    std::string key(1, static_cast<char>('A' + drive));
    for (const std::string& c : components) key.append(1, '\\').append(c);
    return key;
}

// Whether the folder's entry, a symbolic link, is one the drive shows.
bool ShowsLink(int drive, const Folder& folder, const kernel::DirEntry& e) {
    auto found = drive::DriveAt(drive);
    return found && found->ShowsLink(folder.host, e);
}

// The folder a path named before, if it still is that folder; `info` gets its stat.
std::optional<KnownFolder> Recall(const drive::Drive& drive, const std::string& key,
                                  struct stat* info) {
    KnownFolders& k = Known();
    KnownFolder known;
    {
        std::lock_guard lock(k.mutex);
        auto it = k.byPath.find(key);
        if (it == k.byPath.end()) return std::nullopt;
        known = it->second;
    }
    if (!drive.KeepsFolders()) return std::nullopt;
    if (stat(known.host.c_str(), info) != 0 || !SameStamp(known, *info)) return std::nullopt;
    return known;
}

void Remember(const drive::Drive& drive, const std::vector<std::string>& components,
              const std::string& key, const kernel::ResolvedPath& folder, const struct stat& info) {
    if (!drive.KeepsFolders()) return;
    std::filesystem::path own = folder.root;
    for (const std::string& c : components) own /= c;
    if (own != folder.host) return;  // some component was found under another spelling
    KnownFolders& k = Known();
    std::lock_guard lock(k.mutex);
    if (k.byPath.size() >= kKnownFolders) k.byPath.clear();
    k.byPath[key] = KnownFolder{folder.host.string(), folder.root,  info.st_dev,
                                info.st_ino,          info.st_mtim, info.st_ctim};
}

// A folder first met in a walk, found beneath its parent that a search resolved before: the
// parent as it still is, and the last component its own entry there, a folder and no link
// (spelled as an 8.3 name, the very name of the host entry), is what a resolution from the
// root would give, for one stat of the parent and one of the folder.
std::optional<KnownFolder> Beneath(const drive::Drive& drive, int number,
                                   const std::vector<std::string>& components,
                                   const std::string& key, struct stat* info) {
    if (components.empty() || !kernel::IsValidShortName(components.back())) return std::nullopt;
    const std::vector<std::string> above(components.begin(), components.end() - 1);
    struct stat parentInfo;
    auto parent = Recall(drive, KnownKey(number, above), &parentInfo);
    if (!parent) return std::nullopt;
    KnownFolder folder{parent->host + "/" + components.back(), parent->root};
    if (lstat(folder.host.c_str(), info) != 0 || !S_ISDIR(info->st_mode)) return std::nullopt;
    folder.device = info->st_dev;
    folder.inode = info->st_ino;
    folder.modified = info->st_mtim;
    folder.changed = info->st_ctim;
    KnownFolders& k = Known();
    std::lock_guard lock(k.mutex);
    if (k.byPath.size() >= kKnownFolders) k.byPath.clear();
    k.byPath[key] = folder;
    return folder;
}

// The last few folders stepped through, held open, so that the stat of each entry handed
// out looks up one name in its folder instead of walking the whole host path again. Held by
// device and inode: the very folder that was listed.
struct OpenFolder {
    dev_t device = 0;
    ino_t inode = 0;
    int fd = -1;
    uint64_t used = 0;  // when it was last used: the least recent one is closed for a new one
};

struct OpenFolders {
    std::mutex mutex;
    std::array<OpenFolder, 8> open;
    uint64_t clock = 0;
};

OpenFolders& Open() {
    static OpenFolders* open = new OpenFolders;
    return *open;
}

ResetHook forgetFolders([] {
    {
        KnownFolders& k = Known();
        std::lock_guard lock(k.mutex);
        k.byPath.clear();
    }
    OpenFolders& o = Open();
    std::lock_guard lock(o.mutex);
    for (OpenFolder& f : o.open) {
        if (f.fd >= 0) ::close(f.fd);
        f = OpenFolder{};
    }
});

// The stat of an entry of the folder (following a link), as it is now.
bool StatEntry(const Folder& folder, const std::string& name, struct stat* st) {
    OpenFolders& o = Open();
    std::lock_guard lock(o.mutex);
    for (OpenFolder& f : o.open) {
        if (f.fd >= 0 && f.device == folder.device && f.inode == folder.inode) {
            f.used = ++o.clock;
            return fstatat(f.fd, name.c_str(), st, 0) == 0;
        }
    }
    int fd = ::open(folder.host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat self;
    if (fd < 0 || fstat(fd, &self) != 0 || self.st_dev != folder.device ||
        self.st_ino != folder.inode) {
        if (fd >= 0) ::close(fd);
        return false;  // the folder listed is no longer there: nor is its entry
    }
    OpenFolder* slot = &o.open[0];
    for (OpenFolder& f : o.open)
        if (f.used < slot->used) slot = &f;
    if (slot->fd >= 0) ::close(slot->fd);
    *slot = OpenFolder{folder.device, folder.inode, fd, ++o.clock};
    return fstatat(fd, name.c_str(), st, 0) == 0;
}

void SetFacts(FoundEntry* out, const struct stat& st, bool isDirectory) {
    DosDateTime(st.st_mtim.tv_sec, &out->date, &out->time);
    if (isDirectory) {
        out->attrib = _A_SUBDIR;
        out->size = 0;
    } else {
        out->attrib = _A_ARCH;
        out->size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
    }
    if (!(st.st_mode & S_IWUSR)) out->attrib |= _A_RDONLY;
}

// A host folder of a drive, with the listing taken when the search began.
class HostFolder : public services::SearchFolder {
  public:
    explicit HostFolder(Folder folder) : folder(std::move(folder)) {}

    int Drive() const override { return folder.drive; }
    bool IsRoot() const override { return folder.isRoot; }
    size_t Count() const override { return folder.listing->entries.size(); }
    std::string_view Name(size_t i) const override { return folder.listing->entries[i].shortName; }
    uint8_t Kind(size_t i) const override {
        return folder.listing->entries[i].isDirectory ? _A_SUBDIR : 0;
    }

    bool Entry(size_t i, FoundEntry* out) const override {
        NoteWork();  // a search step: the program's next look at the queue does not wait
        const kernel::DirEntry& e = folder.listing->entries[i];
        if (e.hidden) return false;
        if (e.isLink && !ShowsLink(folder.drive, folder, e)) return false;
        // The entry's own facts are read afresh as it is handed out: a file written in place
        // since the listing was made has its new size and time (and one removed since is
        // passed over). The listing gives only its name and whether it is a folder.
        struct stat st;
        if (e.facts) {
            st = *e.facts;
        } else {
            entryStats.fetch_add(1, std::memory_order_relaxed);
            if (!StatEntry(folder, e.hostName, &st)) return false;
        }
        SetFacts(out, st, e.isDirectory);
        out->name = e.shortName;
        return true;
    }

    // A caller of names alone: the listing's name and entry type are what it reads, so no
    // entry is looked at on the host (the listing is as new as the folder's change time). A
    // link is still followed, as a search never hands out one that leads nowhere.
    bool EntryName(size_t i, FoundEntry* out) const override {
        const kernel::DirEntry& e = folder.listing->entries[i];
        if (e.facts || e.isLink) return Entry(i, out);
        NoteWork();
        if (e.hidden) return false;
        out->attrib = e.isDirectory ? _A_SUBDIR : _A_ARCH;
        out->date = out->time = 0;
        out->size = 0;
        out->name = e.shortName;
        return true;
    }

    bool Dot(int which, FoundEntry* out) const override {
        // Both carry the folder's own time, as on a FAT disk.
        struct stat st {};
        st.st_mtim.tv_sec = folder.listing->modified;
        st.st_mode = S_IWUSR;
        SetFacts(out, st, true);
        out->name = which == 0 ? "." : "..";
        return true;
    }

    bool Label(FoundEntry* out) const override {
        auto raw = RawVolumeLabel(folder.drive);
        if (!raw) return false;
        struct stat st {};
        if (auto d = drive::DriveAt(folder.drive)) d->Stat(folder.host, &st);
        SetFacts(out, st, false);
        out->name = DosLabelForm(*raw);
        return true;
    }

  private:
    Folder folder;
};

}  // namespace

namespace services {

std::shared_ptr<const SearchFolder> OpenSearchFolder(std::string_view folderPart,
                                                     std::string* identity, unsigned* error) {
    NoteWork();  // as every search step
    folderOpens.fetch_add(1, std::memory_order_relaxed);
    int drive;
    std::vector<std::string> components;
    if (!kernel::SplitWindowsPath(folderPart, &drive, &components)) return nullptr;
    auto d = drive::DriveAt(drive);
    if (!d) return nullptr;
    const std::string key = KnownKey(drive, components);
    struct stat info;
    auto known = Recall(*d, key, &info);
    if (!known) known = Beneath(*d, drive, components, key, &info);
    if (!known) {
        DWORD code = 0;
        auto folder = d->Resolve(components, &code);
        if (!folder) {
            *error = code == 21 ? 21 : kPathNotFound;
            return nullptr;
        }
        if (!folder->exists || !folder->isDirectory) return nullptr;
        if (!d->Stat(folder->host, &info)) return nullptr;
        Remember(*d, components, key, *folder, info);
        known = KnownFolder{folder->host.string(), folder->root};
    }
    auto listing = d->List(known->host, info);
    if (!listing) return nullptr;
    *identity = known->host;
    return std::make_shared<const HostFolder>(Folder{
        drive, components.empty(), known->host, known->root, listing, info.st_dev, info.st_ino});
}

}  // namespace services
}  // namespace winhost::dos

namespace winhost {

uint64_t SearchFolderOpenCount() {
    return dos::folderOpens.load(std::memory_order_relaxed);
}

uint64_t SearchEntryStatCount() {
    return dos::entryStats.load(std::memory_order_relaxed);
}

}  // namespace winhost
