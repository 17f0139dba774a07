// Directory search: _dos_findfirst and _dos_findnext, which the interrupt 21h functions 4Eh
// and 4Fh also use for the record in the disk transfer area.
//
// A search lists its folder once, at find-first (the target's OpenSearchFolder), and steps
// through that listing: its label (the root, with the volume-label bit), "." and ".." (every
// folder but the root), then its entries by 8.3 name. DOS's attribute rule: hidden, system
// and folder entries only when the mask asks for them; the mask _A_VOLID alone finds only
// the label.
//
// The table below maps keys to listed folders. A folder searched again (the next pattern
// of a count, or a walk that comes back to it) keeps its slot and takes the new listing, so
// a walk uses one slot per folder it is in: a parent's listing stays while its children
// are searched, however many siblings they have. The table holds 65,536 folders; a record
// whose folder has left it finds no more entries.
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <win/dos.h>

#include "doscore/find.h"
#include "doscore/search_record.h"
#include "doscore/services.h"
#include "doscore/wildcard.h"

namespace winhost::dos {
namespace {

using services::FoundEntry;
using services::SearchFolder;

constexpr unsigned kFileNotFound = 2;
constexpr unsigned kPathNotFound = 3;
constexpr unsigned kNoMoreFiles = 18;
constexpr size_t kFolderSlots = 65536;
constexpr uint8_t kNoDrive = 0xFF;
constexpr uint8_t kMaskedBits = _A_HIDDEN | _A_SYSTEM | _A_SUBDIR;

struct Slot {
    uint32_t key = 0;
    std::string identity;
    std::shared_ptr<const SearchFolder> folder;
};

struct FolderTable {
    std::mutex mutex;
    std::vector<Slot> slots = std::vector<Slot>(kFolderSlots);
    std::unordered_map<std::string, uint32_t> byIdentity;
    uint32_t nextKey = 1;
};

FolderTable& Folders() {
    static FolderTable* table =
        new FolderTable;  // kept to the end: calls may come from destructors
    return *table;
}

// The key of the folder's slot, holding its new listing.
uint32_t KeyFor(const std::string& identity, std::shared_ptr<const SearchFolder> folder) {
    FolderTable& t = Folders();
    std::lock_guard lock(t.mutex);
    auto it = t.byIdentity.find(identity);
    if (it != t.byIdentity.end()) {
        Slot& slot = t.slots[it->second % kFolderSlots];
        if (slot.key == it->second) {
            slot.folder = std::move(folder);
            return slot.key;
        }
    }
    uint32_t key = t.nextKey++;
    if (t.nextKey == 0) t.nextKey = 1;
    Slot& slot = t.slots[key % kFolderSlots];
    if (slot.key) t.byIdentity.erase(slot.identity);
    slot = Slot{key, identity, std::move(folder)};
    t.byIdentity[identity] = key;
    return key;
}

std::shared_ptr<const SearchFolder> FolderFor(uint32_t key) {
    if (!key) return nullptr;
    FolderTable& t = Folders();
    std::lock_guard lock(t.mutex);
    const Slot& slot = t.slots[key % kFolderSlots];
    return slot.key == key ? slot.folder : nullptr;
}

void Fill(_find_t* record, const FoundEntry& e) {
    record->attrib = static_cast<char>(e.attrib);
    record->wr_date = e.date;
    record->wr_time = e.time;
    record->size = e.size;
    std::memset(record->name, 0, sizeof record->name);
    std::memcpy(record->name, e.name.data(), std::min(e.name.size(), sizeof record->name - 1));
}

bool Admitted(uint8_t attrib, uint8_t mask) {
    return (attrib & kMaskedBits & ~mask) == 0;
}

unsigned End(_find_t* record) {
    record->reserved[0] = 0;
    return kNoMoreFiles;
}

// Goes on from the record's position to the next entry that the pattern and mask admit.
unsigned Continue(_find_t* record) {
    SearchState s = ReadSearch(*record);
    if (s.drive == 0) return kNoMoreFiles;
    auto folder = FolderFor(s.key);
    if (!folder) return End(record);
    const std::string_view pattern(s.fields, sizeof s.fields);

    // Positions: 0 the label, 1 ".", 2 "..", 3 + i the listing's entry i.
    FoundEntry e;
    while (true) {
        const uint32_t here = s.position++;
        PutLittle32(record->reserved + 13, s.position);
        if (here == 0) {
            if (!(s.mask & _A_VOLID) || !folder->IsRoot() || !folder->Label(&e)) continue;
            if (e.name.empty() || !MatchesFieldForm(pattern, e.name)) continue;
            e.attrib = _A_VOLID;
            e.size = 0;
            Fill(record, e);
            return 0;
        }
        if ((s.mask & ~_A_NAMESONLY) == _A_VOLID) return End(record);
        if (here <= 2) {
            if (folder->IsRoot() || !folder->Dot(static_cast<int>(here - 1), &e)) continue;
            if (!Admitted(e.attrib, s.mask) || !MatchesFieldForm(pattern, e.name)) continue;
            Fill(record, e);
            return 0;
        }
        const size_t index = here - 3;
        if (index >= folder->Count()) return End(record);
        if (!Admitted(folder->Kind(index), s.mask)) continue;
        if (!MatchesFieldForm(pattern, folder->Name(index))) continue;
        const bool found =
            s.mask & _A_NAMESONLY ? folder->EntryName(index, &e) : folder->Entry(index, &e);
        if (!found) continue;
        Fill(record, e);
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

    std::string identity;
    unsigned error = kPathNotFound;
    auto folder = services::OpenSearchFolder(folderPart, &identity, &error);
    if (!folder) return error;
    if (pattern.empty()) return kNoMoreFiles;

    SearchState s;
    int drive = folder->Drive();
    s.drive = drive >= 0 && drive < 26 ? static_cast<uint8_t>(drive + 1) : kNoDrive;
    std::string fields = FieldForm(pattern);
    std::memcpy(s.fields, fields.data(), sizeof s.fields);
    s.mask = static_cast<uint8_t>(attributes & 0xFF);
    s.key = KeyFor(identity, std::move(folder));
    WriteSearch(s, record);
    return Continue(record);
}

unsigned FindNext(_find_t* record) {
    return record ? Continue(record) : kNoMoreFiles;
}

void ForgetSearches() {
    FolderTable& t = Folders();
    std::lock_guard lock(t.mutex);
    for (Slot& slot : t.slots) slot = Slot{};
    t.byIdentity.clear();
    t.nextKey = 1;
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
