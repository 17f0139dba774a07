// Module "filemgr": its consistency checks name this module and the lines below, which are
// the program's own texts.
#include "sources/filemgr.h"

#include <cstring>
#include <new>

#include "common/fatal_assertion.h"
#include "common/saver_globals.h"

namespace {

constexpr uint16_t kSubdirectory = 0x10;
constexpr int kPathSize = 260;
// The file patterns are the whole Extensions setting, which is read up to 299 characters.
constexpr int kPatternListSize = 300;

// Copies `text` into `out` and appends a backslash when it does not end in one.
void WithBackslash(char* out, const char* text) {
    lstrcpyn(out, text, kPathSize - 1);
    int length = lstrlen(out);
    if (length == 0 || out[length - 1] != '\\') lstrcat(out, "\\");
}

}  // namespace

DirSearch::DirSearch(const char* szDir) {
    if (!szDir) FatalAssertion("szDir", "filemgr", 172);
    if (!szDir[0]) FatalAssertion("szDir[0]", "filemgr", 173);
    char path[kPathSize];
    WithBackslash(path, szDir);
    dirPath = path;
}

DirSearch::DirSearch(DirSearch* pBasedOn) : basedOn(pBasedOn) {
    if (!pBasedOn) FatalAssertion("pBasedOn", "filemgr", 154);
    char path[kPathSize];
    lstrcpyn(path, pBasedOn->dirPath.HasText() ? pBasedOn->dirPath.Text() : "", kPathSize);
    // A search based on a root search looks at the root's own directory; deeper ones at the
    // directory that their parent's current entry names.
    if (pBasedOn->basedOn) {
        lstrcpyn(path + lstrlen(path), pBasedOn->findData.name, kPathSize - lstrlen(path));
    }
    char withSlash[kPathSize];
    WithBackslash(withSlash, path);
    dirPath = withSlash;
}

int16_t DirSearch::FindFirst(const char* pattern, uint16_t attributes) {
    char searchPattern[kPathSize];
    lstrcpyn(searchPattern, dirPath.HasText() ? dirPath.Text() : "", kPathSize);
    lstrcpyn(searchPattern + lstrlen(searchPattern), pattern, kPathSize - lstrlen(searchPattern));
    unsigned result = _dos_findfirst(searchPattern, attributes, &findData);
    if (attributes == 0) return static_cast<int16_t>(result);
    // With an attribute mask DOS also returns ordinary files; pass over those and the
    // "." and ".." entries.
    while (result == 0 && (!(findData.attrib & attributes) || findData.name[0] == '.'))
        result = _dos_findnext(&findData);
    return static_cast<int16_t>(result);
}

int16_t DirSearch::FindNext(uint16_t attributes) {
    unsigned result = _dos_findnext(&findData);
    if (attributes != 0)
        while (result == 0 && !(findData.attrib & attributes)) result = _dos_findnext(&findData);
    return static_cast<int16_t>(result);
}

void DirSearch::GetPath(OwnedString& out) const {
    char path[kPathSize];
    lstrcpyn(path, dirPath.HasText() ? dirPath.Text() : "", kPathSize);
    if (basedOn) lstrcpyn(path + lstrlen(path), findData.name, kPathSize - lstrlen(path));
    out = path;
}

DirSearch* NextDirectory(DirSearch* walker, OwnedString& path) {
    if (!walker) {
        DirSearch* root = new (std::nothrow) DirSearch(path.Text());
        if (root) root->GetPath(path);
        return root;
    }
    DirSearch* deeper = new (std::nothrow) DirSearch(walker);
    if (deeper && deeper->FindFirst("*.*", kSubdirectory) == 0) {
        walker = deeper;
    } else {
        delete deeper;
        // Climb until a search finds a further sibling directory, or the root is reached.
        while (walker->BasedOn() && walker->FindNext(kSubdirectory) != 0) {
            DirSearch* parent = walker->BasedOn();
            delete walker;
            walker = parent;
        }
        if (!walker->BasedOn()) {
            delete walker;
            return nullptr;
        }
    }
    walker->GetPath(path);
    return walker;
}

int16_t CountOrFindPicture(DirSearch* directory, int16_t index, const char* patterns,
                           OwnedString& outPath) {
    char copy[kPatternListSize];
    lstrcpyn(copy, patterns ? patterns : "", kPatternListSize);
    int16_t count = 0;
    bool found = false;
    uint16_t arrived = 0;
    auto isSeparator = [](char c) { return c == ';' || c == ',' || c == ' '; };
    char* cursor = copy;
    // The count is a 16-bit number: it stops at the largest one, so that a folder of more
    // matching files is counted as that many instead of wrapping round to a negative count
    // (at -1 it would read as input, and the walk would count that folder for ever).
    while (!found && !arrived && count < INT16_MAX) {
        while (*cursor && isSeparator(*cursor)) ++cursor;
        if (!*cursor) break;
        char* pattern = cursor;
        while (*cursor && !isSeparator(*cursor)) ++cursor;
        if (*cursor) *cursor++ = '\0';

        DirSearch* search = new (std::nothrow) DirSearch(directory);
        if (!search) break;
        int16_t result = search->FindFirst(pattern, 0);
        while (result == 0) {
            ++count;
            if (index >= 0 && count == index + 1) {
                search->GetPath(outPath);
                found = true;
                break;
            }
            arrived = LOWORD(GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON));
            inputPending = arrived;
            if (arrived || count == INT16_MAX) break;
            result = search->FindNext(0);
        }
        delete search;
    }
    return arrived ? static_cast<int16_t>(-1) : count;
}

PictureDirectoryList::~PictureDirectoryList() {
    while (head) {
        PictureDirectory* next = head->next;
        delete head;
        head = next;
    }
}

bool PictureDirectoryList::Contains(const char* path) const {
    if (paths.Usable()) return paths.Contains(path);
    // The set ran out of memory: the list itself still knows.
    for (PictureDirectory* entry = head; entry; entry = entry->next)
        if (entry->path.HasText() && std::strcmp(entry->path.Text(), path) == 0) return true;
    return false;
}

void PictureDirectoryList::AddDirectory(const char* path, int16_t count) {
    if (Contains(path)) return;
    PictureDirectory* entry = new (std::nothrow) PictureDirectory;
    if (!entry) return;
    entry->count = count;
    entry->path = path;
    entry->next = head;
    head = entry;
    total = -1;
    if (entry->path.HasText()) paths.Add(entry->path.Text());
}

void PictureDirectoryList::SetCount(PictureDirectory* entry, int16_t count) {
    entry->count = count;
    total = -1;
}

int32_t PictureDirectoryList::Total() {
    if (total == -1) {
        total = 0;
        for (PictureDirectory* entry = head; entry; entry = entry->next) total += entry->count;
    }
    return total;
}
