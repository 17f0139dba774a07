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
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <win/dos.h>
#include <winhost/machine.h>

#include "dos/directory_cache.h"
#include "dos/dos_time.h"
#include "dos/drive_map.h"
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
    std::shared_ptr<const Listing> listing;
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
    auto shared = std::make_shared<const Folder>(std::move(folder));
    std::lock_guard lock(t.mutex);
    auto it = t.byHost.find(shared->host);
    if (it != t.byHost.end()) {
        Slot& slot = t.slots[it->second % kFolderSlots];
        if (slot.key == it->second) {
            slot.folder = shared;
            return slot.key;
        }
    }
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
    const Listing* listing = folder->listing.get();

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
            stat(folder->host.c_str(), &st);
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
        const DirEntry& e = listing->entries[index];
        if (e.hidden) continue;
        if (e.isDirectory && !(mask & _A_SUBDIR)) continue;
        if (!MatchesFieldForm(pattern, e.shortName)) continue;
        std::string host = folder->host + "/" + e.hostName;
        if (e.isLink && !LinkStaysOnDrive(drive, host)) continue;
        // The entry's own facts are read afresh: a file written in place since the listing
        // was made has its new size and time (and one removed since is passed over).
        struct stat st;
        if (stat(host.c_str(), &st) != 0) continue;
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
    if (!SplitWindowsPath(folderPart, &drive, &components)) return kPathNotFound;
    DWORD error = 0;
    auto folder = ResolveComponents(drive, components, &error);
    if (!folder) return error == 21 ? 21 : kPathNotFound;
    if (!folder->exists || !folder->isDirectory) return kPathNotFound;
    if (pattern.empty()) return kNoMoreFiles;

    auto listing = ListFolder(folder->host);
    if (!listing) return kPathNotFound;
    record->reserved[0] = static_cast<char>(drive + 1);
    std::string fields = FieldForm(pattern);
    std::memcpy(record->reserved + 1, fields.data(), 11);
    record->reserved[12] = static_cast<char>(attributes & 0xFF);
    Put32(record->reserved + 13, 0);
    Put32(record->reserved + 17,
          KeyFor(Folder{drive, components.empty(), folder->host.string(), folder->root, listing}));
    return Continue(record);
}

unsigned FindNext(_find_t* record) {
    if (!record) return kNoMoreFiles;
    return Continue(record);
}

}  // namespace winhost::dos

extern "C" {

unsigned _dos_findfirst(const char* path, unsigned attributes, struct _find_t* fileinfo) {
    return winhost::dos::FindFirst(path, attributes, fileinfo);
}

unsigned _dos_findnext(struct _find_t* fileinfo) {
    return winhost::dos::FindNext(fileinfo);
}

}  // extern "C"
