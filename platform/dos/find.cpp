// Directory search: _dos_findfirst and _dos_findnext, which the interrupt 21h functions 4Eh
// and 4Fh also use for the record in the disk transfer area.
//
// The search state lives in the record's 21 reserved bytes, so that any number of
// searches can run interleaved, each in its own record:
//   byte 0       the drive number + 1 (0: the record holds no search)
//   bytes 1-11   the pattern in its 8 + 3 field form
//   byte 12      the attribute mask
//   bytes 13-16  the position of the next entry (little-endian)
//   bytes 17-20  the key of the folder in the table below (little-endian)
// The table maps keys to host folders; it holds the last 65,536 folders searched, and a
// record whose folder has left it simply finds no more entries. A search steps through the
// folder's listing as it was when the latest find-first in that folder began.
//
// A folder lists as: its label (root, volume-label bit), "." and ".." (all folders but the
// root), then its entries sorted by 8.3 name. Hidden entries (host names starting with
// ".") are never returned, nor are links that lead outside the drive.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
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
#include "machine/look_pace.h"
#include <winhost/machine.h>

#include "drive/directory_cache.h"
#include "dos/dos_time.h"
#include "drive/drive.h"
#include "drive/drive_map.h"
#include "dos/find.h"
#include "dos/volume_label.h"
#include "dos/wildcard.h"

namespace winhost::dos {
namespace {

constexpr unsigned kFileNotFound = 2;
constexpr unsigned kPathNotFound = 3;
constexpr unsigned kNoMoreFiles = 18;
constexpr size_t kFolderSlots = 65536;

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

struct Slot {
    uint32_t key = 0;
    std::shared_ptr<const Folder> folder;
};

struct FolderTable {
    std::mutex mutex;
    std::vector<Slot> slots = std::vector<Slot>(kFolderSlots);
    std::unordered_map<std::string, uint32_t> byHost;
    uint32_t nextKey = 1;
};

FolderTable& Folders() {
    static FolderTable* table = new FolderTable;
    return *table;
}

ResetHook forgetSearches([] {
    FolderTable& t = Folders();
    std::lock_guard lock(t.mutex);
    for (Slot& slot : t.slots) slot = Slot{};
    t.byHost.clear();
    t.nextKey = 1;
});

// The key of a folder's entry in the table, its listing brought up to date.
uint32_t KeyFor(Folder folder) {
    FolderTable& t = Folders();
    std::lock_guard lock(t.mutex);
    auto it = t.byHost.find(folder.host);
    if (it != t.byHost.end()) {
        Slot& slot = t.slots[it->second % kFolderSlots];
        if (slot.key == it->second) {
            // The same folder searched again (each pattern of a count): keep its entry.
            const Folder& held = *slot.folder;
            if (held.listing != folder.listing || held.drive != folder.drive ||
                held.isRoot != folder.isRoot || held.root != folder.root)
                slot.folder = std::make_shared<const Folder>(std::move(folder));
            return slot.key;
        }
    }
    auto shared = std::make_shared<const Folder>(std::move(folder));
    uint32_t key = t.nextKey++;
    if (t.nextKey == 0) t.nextKey = 1;
    Slot& slot = t.slots[key % kFolderSlots];
    if (slot.key) t.byHost.erase(slot.folder->host);
    slot = Slot{key, shared};
    t.byHost[shared->host] = key;
    return key;
}

std::shared_ptr<const Folder> FolderFor(uint32_t key) {
    if (!key) return nullptr;
    FolderTable& t = Folders();
    std::lock_guard lock(t.mutex);
    const Slot& slot = t.slots[key % kFolderSlots];
    return slot.key == key ? slot.folder : nullptr;
}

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

void Put32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t Get32(const char* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(p[i])} << (8 * i);
    return v;
}

void FillFromStat(_find_t* record, const struct stat& st, bool isDirectory) {
    uint16_t date, time;
    DosDateTime(st.st_mtim.tv_sec, &date, &time);
    record->wr_date = date;
    record->wr_time = time;
    if (isDirectory) {
        record->attrib = _A_SUBDIR;
        record->size = 0;
    } else {
        record->attrib = _A_ARCH;
        record->size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
    }
    if (!(st.st_mode & S_IWUSR)) record->attrib |= _A_RDONLY;
}

void SetName(_find_t* record, const std::string& name) {
    std::memset(record->name, 0, sizeof record->name);
    std::memcpy(record->name, name.data(), std::min(name.size(), sizeof record->name - 1));
}

// Goes on from the record's position to the next entry that the pattern and mask admit.
unsigned Continue(_find_t* record) {
    if (record->reserved[0] == 0) return kNoMoreFiles;
    const int drive = static_cast<uint8_t>(record->reserved[0]) - 1;
    const std::string_view pattern(record->reserved + 1, 11);
    const uint8_t mask = static_cast<uint8_t>(record->reserved[12]);
    uint32_t position = Get32(record->reserved + 13);
    auto folder = FolderFor(Get32(record->reserved + 17));
    if (!folder) return kNoMoreFiles;
    const kernel::Listing* listing = folder->listing.get();

    // Positions: 0 the label, 1 ".", 2 "..", 3 + i the listing's entry i.
    const bool labelOnly = mask == _A_VOLID;
    while (true) {
        const uint32_t here = position++;
        Put32(record->reserved + 13, position);
        if (here == 0) {
            if (!(mask & _A_VOLID) || !folder->isRoot) continue;
            auto raw = RawVolumeLabel(drive);
            if (!raw) continue;
            std::string label = DosLabelForm(*raw);
            if (label.empty() || !MatchesFieldForm(pattern, label)) continue;
            struct stat st {};
            if (auto d = drive::DriveAt(drive)) d->Stat(folder->host, &st);
            FillFromStat(record, st, false);
            record->attrib = _A_VOLID;
            record->size = 0;
            SetName(record, label);
            return 0;
        }
        if (labelOnly) {
            record->reserved[0] = 0;
            return kNoMoreFiles;
        }
        if (here == 1 || here == 2) {
            if (folder->isRoot || !(mask & _A_SUBDIR)) continue;
            std::string name = here == 1 ? "." : "..";
            if (!MatchesFieldForm(pattern, name)) continue;
            // Both carry the folder's own time, as on a FAT disk.
            struct stat st {};
            st.st_mtim.tv_sec = listing->modified;
            st.st_mode = S_IWUSR;
            FillFromStat(record, st, true);
            SetName(record, name);
            return 0;
        }
        const size_t index = here - 3;
        if (index >= listing->entries.size()) {
            record->reserved[0] = 0;
            return kNoMoreFiles;
        }
        const kernel::DirEntry& e = listing->entries[index];
        if (e.hidden) continue;
        if (e.isDirectory && !(mask & _A_SUBDIR)) continue;
        if (!MatchesFieldForm(pattern, e.shortName)) continue;
        if (e.isLink && !ShowsLink(drive, *folder, e)) continue;
        // The entry's own facts are read afresh as it is handed out: a file written in place
        // since the listing was made has its new size and time (and one removed since is
        // passed over). The listing gives only its name and whether it is a folder.
        struct stat st;
        if (e.facts)
            st = *e.facts;
        else if (!StatEntry(*folder, e.hostName, &st))
            continue;
        FillFromStat(record, st, e.isDirectory);
        SetName(record, e.shortName);
        return 0;
    }
}

}  // namespace

unsigned FindFirst(const char* searchPattern, unsigned attributes, _find_t* record) {
    if (!record) return kFileNotFound;
    std::memset(record->reserved, 0, sizeof record->reserved);
    if (!searchPattern) return kPathNotFound;
    std::string_view path(searchPattern);
    size_t cut = path.find_last_of("\\/:");
    std::string_view folderPart = cut == std::string_view::npos ? "" : path.substr(0, cut + 1);
    std::string_view pattern = cut == std::string_view::npos ? path : path.substr(cut + 1);

    int drive;
    std::vector<std::string> components;
    if (!kernel::SplitWindowsPath(folderPart, &drive, &components)) return kPathNotFound;
    auto d = drive::DriveAt(drive);
    if (!d) return kPathNotFound;
    const std::string key = KnownKey(drive, components);
    struct stat info;
    auto known = Recall(*d, key, &info);
    if (!known) {
        DWORD error = 0;
        auto folder = d->Resolve(components, &error);
        if (!folder) return error == 21 ? 21 : kPathNotFound;
        if (!folder->exists || !folder->isDirectory) return kPathNotFound;
        if (!d->Stat(folder->host, &info)) return kPathNotFound;
        Remember(*d, components, key, *folder, info);
        known = KnownFolder{folder->host.string(), folder->root};
    }
    if (pattern.empty()) return kNoMoreFiles;

    auto listing = d->List(known->host, info);
    if (!listing) return kPathNotFound;
    record->reserved[0] = static_cast<char>(drive + 1);
    std::string fields = FieldForm(pattern);
    std::memcpy(record->reserved + 1, fields.data(), 11);
    record->reserved[12] = static_cast<char>(attributes & 0xFF);
    Put32(record->reserved + 13, 0);
    Put32(record->reserved + 17, KeyFor(Folder{drive, components.empty(), known->host, known->root,
                                               listing, info.st_dev, info.st_ino}));
    return Continue(record);
}

unsigned FindNext(_find_t* record) {
    if (!record) return kNoMoreFiles;
    return Continue(record);
}

}  // namespace winhost::dos

extern "C" {

// A search step is work: the program's next look at the queue does not wait.
unsigned _dos_findfirst(const char* path, unsigned attributes, struct _find_t* fileinfo) {
    winhost::NoteWork();
    return winhost::dos::FindFirst(path, attributes, fileinfo);
}

unsigned _dos_findnext(struct _find_t* fileinfo) {
    winhost::NoteWork();
    return winhost::dos::FindNext(fileinfo);
}

}  // extern "C"
