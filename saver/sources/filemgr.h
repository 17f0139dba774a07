// filemgr: directory searches that chain into a depth-first walk of a directory tree, the
// count-or-find of picture files in one directory, and the list of picture directories.
#pragma once

#include <cstdint>

#include <win/windows.h>

#include "common/owned_string.h"
#include "sources/text_set.h"

// One directory search, possibly based on another: a chain of them is the path from the
// walk's root to the directory being looked at, each link remembering where it stands.
class DirSearch {
  public:
    explicit DirSearch(const char* szDir);
    explicit DirSearch(DirSearch* pBasedOn);
    ~DirSearch() = default;
    DirSearch(const DirSearch&) = delete;
    DirSearch& operator=(const DirSearch&) = delete;

    // 0 when an entry was found.
    int16_t FindFirst(const char* pattern, uint16_t attributes);
    int16_t FindNext(uint16_t attributes);
    // The same without passing over entries the mask does not ask for by name (DOS's own
    // rule: ordinary files come with any mask).
    int16_t FindFirstOfAnyKind(const char* pattern, uint16_t attributes);
    // Takes over a search record standing on an entry of this search's folder.
    void Continue(const _find_t& record) { findData = record; }
    void GetPath(OwnedString& out) const;

    DirSearch* BasedOn() const { return basedOn; }
    const _find_t& FindData() const { return findData; }

  private:
    _find_t findData{};
    DirSearch* basedOn = nullptr;
    OwnedString dirPath;
};

// Where the walk into a folder's subfolders starts, as the count of the folder saw it on its
// way through the folder's listing: its first subfolder's search record, or that it has none.
struct SubfolderStart {
    bool known = false;
    bool any = false;
    _find_t first{};
};

// The next directory of a depth-first walk: the root first, then every directory once, a
// directory before its subdirectories. Returns the new deepest search, or null at the end.
// With a `start` the count of the walker's directory gave, the walk goes into its
// subfolders from there instead of searching the directory again.
DirSearch* NextDirectory(DirSearch* walker, OwnedString& path,
                         const SubfolderStart* start = nullptr);

// Counts the files of `directory` matching `patterns` (";", "," or " " between them), or
// finds the one at `index` (0-based) and stops: the result is then index + 1. -1 when
// input arrived during the count. A count that went through the whole listing fills
// `start` (when given) for the walk's NextDirectory.
int16_t CountOrFindPicture(DirSearch* directory, int16_t index, const char* patterns,
                           OwnedString& outPath, SubfolderStart* start = nullptr);

struct PictureDirectory {
    PictureDirectory* next = nullptr;
    int16_t count = 0;
    OwnedString path;
};

class PictureDirectoryList {
  public:
    PictureDirectoryList() = default;
    ~PictureDirectoryList();
    PictureDirectoryList(const PictureDirectoryList&) = delete;
    PictureDirectoryList& operator=(const PictureDirectoryList&) = delete;

    void AddDirectory(const char* path, int16_t count);
    bool Contains(const char* path) const;
    // A listed directory counted again.
    void SetCount(PictureDirectory* entry, int16_t count);
    int32_t Total();
    PictureDirectory* Head() const { return head; }

  private:
    PictureDirectory* head = nullptr;
    int32_t total = 0;
    TextSet paths{false};  // every entry's path, so that a walk of 5,000 folders is not O(n^2)
};
