// What the DOS core asks of the system under it. The core (interrupts 21h, 2Fh and 31h,
// the directory search, the selector table, the C run time's streams) is the same on every
// target; each target answers these calls: winhost from its drive map, the Win32 build
// from the system's own files and volumes. Drives are numbered from 0 = A.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doscore/disk_counts.h"
#include "doscore/far_pointer.h"

namespace winhost::dos::services {

// ---- Drives and folders -------------------------------------------------------------------

int CurrentDrive();
bool SelectDrive(int drive);  // false when there is no such drive
int LastDrive();              // the number of drive letters programs may use (LASTDRIVE)
int DrivesPresent();          // the number of drives that exist
bool ChangeFolder(const std::string& path);
// The drive's current folder without the drive and the root's backslash ("PICS\2001");
// nullopt for a drive that does not exist.
std::optional<std::string> CurrentFolder(int drive);
// False for a drive that does not exist or holds no disc.
bool DriveCounts(int drive, DiskCounts* counts);
// The last-write date and time, in DOS form, of a file opened with _lopen.
bool FileStamp(int handle, uint16_t* date, uint16_t* time);

// ---- Handles under the C run time's streams ----------------------------------------------

// Reads and seeks of a handle from _lopen or _dup, for the streams' buffering: a count of
// bytes (0 at the end) or the new position; -1 on an error. Origins 0, 1, 2: from the
// start, the current position, the end.
long ReadHandle(int handle, void* out, size_t bytes);
long SeekHandle(int handle, long offset, int origin);
bool HandleIsOpen(int handle);

// ---- Memory the system's own selectors and segments stand for ------------------------------

// GlobalDosAlloc's blocks: the host memory at selector:offset (Protected) or segment:offset
// (Real) when `bytes` bytes fit there; nullptr otherwise.
void* SystemMemory(AddressSpace space, uint16_t segment, uint16_t offset, size_t bytes);

// ---- The CD-ROM extensions --------------------------------------------------------------

struct CdromExtensions {
    bool loaded = false;
    uint16_t version = 0;     // major in the high byte
    std::vector<int> drives;  // the drives they serve, in order
};
CdromExtensions Cdrom();

// ---- Folders for the directory search -----------------------------------------------------

// An entry as a search hands it out.
struct FoundEntry {
    std::string name;  // 8.3 name, upper case
    uint8_t attrib = 0;
    uint16_t date = 0, time = 0;
    uint32_t size = 0;
};

// A folder as find-first listed it; find-next steps through the same listing. Entries come
// in the order of their 8.3 names.
class SearchFolder {
  public:
    virtual ~SearchFolder() = default;
    virtual int Drive() const = 0;  // -1 when the folder is on no lettered drive
    virtual bool IsRoot() const = 0;
    virtual size_t Count() const = 0;
    // The 8.3 name of entry i, and which of the bits the search's mask decides on
    // (_A_SUBDIR, _A_HIDDEN, _A_SYSTEM) it has: known from the listing alone.
    virtual std::string_view Name(size_t i) const = 0;
    virtual uint8_t Kind(size_t i) const = 0;
    // Entry i as it is now; false when it has gone or is not shown to programs.
    virtual bool Entry(size_t i, FoundEntry* out) const = 0;
    // Entry i for a search that reads only names and the folder bit (_A_NAMESONLY): a
    // target whose listing knows no more need read nothing else.
    virtual bool EntryName(size_t i, FoundEntry* out) const { return Entry(i, out); }
    // "." (0) and ".." (1) of a folder that is not a root.
    virtual bool Dot(int which, FoundEntry* out) const = 0;
    // The volume label, found in the root; false when the volume has none.
    virtual bool Label(FoundEntry* out) const = 0;
};

// The folder that `folder` names ("C:\PICS\", "..\", "" for the current one), listed now.
// `identity` receives what tells it from every other folder (two spellings of one folder
// give the same), so that the searches of one folder share one place in the core's table.
// nullptr with *error = 3 (path not found) or 21 (drive not ready).
std::shared_ptr<const SearchFolder> OpenSearchFolder(std::string_view folder, std::string* identity,
                                                     unsigned* error);

}  // namespace winhost::dos::services

namespace winhost::dos {

// What the core keeps between calls, for a target to drop when its machine starts afresh:
// the searches' folders and the disk transfer area.
void ForgetSearches();
void ForgetTransferArea();

}  // namespace winhost::dos
