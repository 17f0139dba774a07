// DOS directory search over FindFirstFile and FindNextFile, for _dos_findfirst and
// _dos_findnext and the interrupt 21h functions 4Eh and 4Fh.
//
// Entries are seen by their 8.3 names: the short name the volume keeps, or else the name
// itself when it is a valid 8.3 name, or else a stable alias made from it. A folder lists
// as: its label (the root, with the volume-label bit), "." and ".." (every folder but the
// root), then its entries sorted by 8.3 name, so that the order is the same on every call
// whatever order the file system gives. DOS's attribute rule: hidden, system and folder
// entries only when the mask asks for them; the mask _A_VOLID alone finds only the label.
//
// The search state lives in the record's 21 reserved bytes:
//   byte 0       1 while the record holds a search
//   bytes 1-11   the pattern in its 8 + 3 field form
//   byte 12      the attribute mask
//   bytes 13-16  the position of the next entry (little-endian)
//   bytes 17-20  the key of the folder listing in the table below (little-endian)
// The table keeps the last 256 listings; a record whose listing has left it finds no more.
#include <win/windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "drive/short_names.h"
#include "dos/volume_label.h"
#include "dos/wildcard.h"
#include "dos_find.h"

namespace {

using winhost::dos::FieldForm;
using winhost::dos::MatchesFieldForm;

constexpr unsigned kFileNotFound = 2;
constexpr unsigned kPathNotFound = 3;
constexpr unsigned kNoMoreFiles = 18;
constexpr size_t kListings = 256;
constexpr uint8_t kFilteredBits = _A_HIDDEN | _A_SYSTEM | _A_SUBDIR;

struct Entry {
    std::string shortName;
    uint8_t attrib = 0;
    uint16_t date = 0, time = 0;
    uint32_t size = 0;
};

struct Listing {
    bool isRoot = false;
    std::string label;  // DOS form; empty when the volume has none
    uint16_t labelDate = 0, labelTime = 0;
    std::vector<Entry> dots;     // "." and ".."
    std::vector<Entry> entries;  // sorted by shortName
};

struct ListingTable {
    std::mutex mutex;
    uint32_t nextKey = 1;
    std::shared_ptr<const Listing> slots[kListings];
    uint32_t keys[kListings] = {};
};

ListingTable& Listings() {
    static ListingTable* table = new ListingTable;
    return *table;
}

uint32_t Keep(std::shared_ptr<const Listing> listing) {
    ListingTable& t = Listings();
    std::lock_guard lock(t.mutex);
    uint32_t key = t.nextKey++;
    if (t.nextKey == 0) t.nextKey = 1;
    t.slots[key % kListings] = std::move(listing);
    t.keys[key % kListings] = key;
    return key;
}

std::shared_ptr<const Listing> Find(uint32_t key) {
    ListingTable& t = Listings();
    std::lock_guard lock(t.mutex);
    if (t.keys[key % kListings] != key) return nullptr;
    return t.slots[key % kListings];
}

void Put32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * i));
}

uint32_t Get32(const char* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(p[i])) << (8 * i);
    return v;
}

void DosStamp(const FILETIME& written, uint16_t* date, uint16_t* time) {
    FILETIME local;
    WORD d = 0, t = 0;
    if (FileTimeToLocalFileTime(&written, &local)) FileTimeToDosDateTime(&local, &d, &t);
    *date = d;
    *time = t;
}

Entry EntryOf(const WIN32_FIND_DATAA& data, std::string shortName) {
    Entry e;
    e.shortName = std::move(shortName);
    e.attrib = static_cast<uint8_t>(data.dwFileAttributes & 0x37);
    DosStamp(data.ftLastWriteTime, &e.date, &e.time);
    // A file of 4 GB or more has no DOS size: it shows the largest one.
    e.size = data.nFileSizeHigh ? 0xFFFFFFFFu : data.nFileSizeLow;
    return e;
}

std::string Upper(const char* name) {
    std::string s(name);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// "C:\", "\" or "" (the current folder) as a full path, and whether that is a drive's root.
bool IsRootFolder(const std::string& folder, std::string* root) {
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(folder.empty() ? "." : folder.c_str(), sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) return false;
    std::string path(full, n);
    if (path.size() >= 2 && path[1] == ':') *root = path.substr(0, 2) + "\\";
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    return path.size() == 3 && path[1] == ':';
}

std::shared_ptr<Listing> ReadFolder(const std::string& folder, unsigned* error) {
    std::string root;
    auto listing = std::make_shared<Listing>();
    listing->isRoot = IsRootFolder(folder, &root);

    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        // An empty folder still exists; a missing one is a path DOS does not find.
        DWORD attributes = GetFileAttributesA(folder.empty() ? "." : folder.c_str());
        if (code == ERROR_FILE_NOT_FOUND && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            // nothing inside
        } else {
            *error = code == ERROR_NOT_READY ? 21 : kPathNotFound;
            return nullptr;
        }
    } else {
        std::vector<WIN32_FIND_DATAA> found;
        do found.push_back(data);
        while (FindNextFileA(search, &data));
        FindClose(search);

        // Names without a short name of the volume's own get aliases, assigned over the
        // folder in byte order so that they are the same every time.
        std::vector<std::string> longNames;
        for (const auto& f : found) {
            std::string name = f.cFileName;
            if (name == "." || name == "..") continue;
            if (f.cAlternateFileName[0] == '\0' && !winhost::kernel::IsValidShortName(name))
                longNames.push_back(name);
        }
        std::sort(longNames.begin(), longNames.end());
        std::vector<std::string> aliases = winhost::kernel::AssignShortNames(longNames);

        for (const auto& f : found) {
            std::string name = f.cFileName;
            if (name == "." || name == "..") {
                if (!listing->isRoot) listing->dots.push_back(EntryOf(f, name));
                continue;
            }
            std::string shortName;
            if (f.cAlternateFileName[0] != '\0')
                shortName = Upper(f.cAlternateFileName);
            else if (winhost::kernel::IsValidShortName(name))
                shortName = winhost::kernel::UpperShortName(name);
            else
                shortName = aliases[static_cast<size_t>(
                    std::lower_bound(longNames.begin(), longNames.end(), name) -
                    longNames.begin())];
            listing->entries.push_back(EntryOf(f, shortName));
        }
        std::sort(listing->entries.begin(), listing->entries.end(),
                  [](const Entry& a, const Entry& b) { return a.shortName < b.shortName; });
        std::sort(listing->dots.begin(), listing->dots.end(), [](const Entry& a, const Entry& b) {
            return a.shortName.size() < b.shortName.size();
        });
    }

    if (listing->isRoot && !root.empty()) {
        char label[MAX_PATH + 1] = "";
        if (GetVolumeInformationA(root.c_str(), label, sizeof label, nullptr, nullptr, nullptr,
                                  nullptr, 0))
            listing->label = winhost::dos::DosLabelForm(label);
        WIN32_FILE_ATTRIBUTE_DATA facts;
        if (GetFileAttributesExA(root.c_str(), GetFileExInfoStandard, &facts))
            DosStamp(facts.ftLastWriteTime, &listing->labelDate, &listing->labelTime);
    }
    return listing;
}

void Fill(_find_t* record, const std::string& name, uint8_t attrib, uint16_t date, uint16_t time,
          uint32_t size) {
    record->attrib = static_cast<char>(attrib);
    record->wr_date = date;
    record->wr_time = time;
    record->size = size;
    std::memset(record->name, 0, sizeof record->name);
    std::memcpy(record->name, name.data(), std::min(name.size(), sizeof record->name - 1));
}

unsigned Continue(_find_t* record) {
    if (record->reserved[0] == 0) return kNoMoreFiles;
    const std::string_view pattern(record->reserved + 1, 11);
    const uint8_t mask = static_cast<uint8_t>(record->reserved[12]);
    uint32_t position = Get32(record->reserved + 13);
    auto listing = Find(Get32(record->reserved + 17));
    if (!listing) {
        record->reserved[0] = 0;
        return kNoMoreFiles;
    }
    // Positions: 0 the label, 1 and 2 the dots, 3 + i entry i.
    while (true) {
        const uint32_t here = position++;
        Put32(record->reserved + 13, position);
        if (here == 0) {
            if (!(mask & _A_VOLID) || listing->label.empty()) continue;
            if (!MatchesFieldForm(pattern, listing->label)) continue;
            Fill(record, listing->label, _A_VOLID, listing->labelDate, listing->labelTime, 0);
            return 0;
        }
        if (mask == _A_VOLID) break;
        const Entry* e = nullptr;
        if (here < 3) {
            if (here - 1 < listing->dots.size()) e = &listing->dots[here - 1];
        } else if (here - 3 < listing->entries.size()) {
            e = &listing->entries[here - 3];
        } else {
            break;
        }
        if (!e) continue;
        if ((e->attrib & kFilteredBits & ~mask) != 0) continue;
        if (!MatchesFieldForm(pattern, e->shortName)) continue;
        Fill(record, e->shortName, e->attrib, e->date, e->time, e->size);
        return 0;
    }
    record->reserved[0] = 0;
    return kNoMoreFiles;
}

}  // namespace

namespace win16 {

unsigned FindFirst(const char* path, unsigned attributes, _find_t* record) {
    if (!record) return kFileNotFound;
    std::memset(record->reserved, 0, sizeof record->reserved);
    if (!path) return kPathNotFound;
    std::string_view search(path);
    size_t cut = search.find_last_of("\\/:");
    std::string folder(cut == std::string_view::npos ? "" : search.substr(0, cut + 1));
    std::string_view pattern = cut == std::string_view::npos ? search : search.substr(cut + 1);

    unsigned error = kPathNotFound;
    auto listing = ReadFolder(folder, &error);
    if (!listing) return error;
    if (pattern.empty()) return kNoMoreFiles;

    record->reserved[0] = 1;
    std::string fields = FieldForm(pattern);
    std::memcpy(record->reserved + 1, fields.data(), 11);
    record->reserved[12] = static_cast<char>(attributes & 0xFF);
    Put32(record->reserved + 13, 0);
    Put32(record->reserved + 17, Keep(std::move(listing)));
    return Continue(record);
}

unsigned FindNext(_find_t* record) {
    return record ? Continue(record) : kNoMoreFiles;
}

}  // namespace win16

extern "C" {

unsigned win16_dos_findfirst(const char* path, unsigned attributes, struct _find_t* fileinfo) {
    return win16::FindFirst(path, attributes, fileinfo);
}

unsigned win16_dos_findnext(struct _find_t* fileinfo) {
    return win16::FindNext(fileinfo);
}

unsigned win16_dos_getftime(int handle, unsigned* date, unsigned* time) {
    FILETIME written;
    HANDLE file = reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
    if (handle <= 0 || !GetFileTime(file, nullptr, nullptr, &written)) return 6;
    uint16_t d, t;
    DosStamp(written, &d, &t);
    if (date) *date = d;
    if (time) *time = t;
    return 0;
}

}  // extern "C"
