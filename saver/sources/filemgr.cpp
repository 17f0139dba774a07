// Module "filemgr": its consistency checks name this module and the lines below, which are
// the program's own texts.
#include "sources/filemgr.h"

#include <cstring>
#include <new>

#include "common/fatal_assertion.h"
#include "common/saver_globals.h"
#include "sources/file_patterns.h"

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
    const uint16_t wanted = attributes & ~_A_NAMESONLY;
    if (wanted == 0) return static_cast<int16_t>(result);
    // With an attribute mask DOS also returns ordinary files; pass over those and the
    // "." and ".." entries.
    while (result == 0 && (!(findData.attrib & wanted) || findData.name[0] == '.'))
        result = _dos_findnext(&findData);
    return static_cast<int16_t>(result);
}

int16_t DirSearch::FindFirstOfAnyKind(const char* pattern, uint16_t attributes) {
    char searchPattern[kPathSize];
    lstrcpyn(searchPattern, dirPath.HasText() ? dirPath.Text() : "", kPathSize);
    lstrcpyn(searchPattern + lstrlen(searchPattern), pattern, kPathSize - lstrlen(searchPattern));
    return static_cast<int16_t>(_dos_findfirst(searchPattern, attributes, &findData));
}

int16_t DirSearch::FindNext(uint16_t attributes) {
    unsigned result = _dos_findnext(&findData);
    const uint16_t wanted = attributes & ~_A_NAMESONLY;
    if (wanted != 0)
        while (result == 0 && !(findData.attrib & wanted)) result = _dos_findnext(&findData);
    return static_cast<int16_t>(result);
}

void DirSearch::GetPath(OwnedString& out) const {
    char path[kPathSize];
    lstrcpyn(path, dirPath.HasText() ? dirPath.Text() : "", kPathSize);
    if (basedOn) lstrcpyn(path + lstrlen(path), findData.name, kPathSize - lstrlen(path));
    out = path;
}

DirSearch* NextDirectory(DirSearch* walker, OwnedString& path, const SubfolderStart* start) {
    if (!walker) {
        DirSearch* root = new (std::nothrow) DirSearch(path.Text());
        if (root) root->GetPath(path);
        return root;
    }
    DirSearch* deeper = new (std::nothrow) DirSearch(walker);
    // The walk reads the folders' names alone; the count may have found the first already.
    bool found = false;
    if (deeper && start && start->known) {
        found = start->any;
        if (found) deeper->Continue(start->first);
    } else if (deeper) {
        found = deeper->FindFirst("*.*", kSubdirectory | _A_NAMESONLY) == 0;
    }
    if (found) {
        walker = deeper;
    } else {
        delete deeper;
        // Climb until a search finds a further sibling directory, or the root is reached.
        while (walker->BasedOn() && walker->FindNext(kSubdirectory | _A_NAMESONLY) != 0) {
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

namespace {

constexpr int kMostPatterns = kPatternListSize / 2;

bool IsSeparator(char c) {
    return c == ';' || c == ',' || c == ' ';
}

// Splits the pattern list (in place) into its patterns; their number.
int SplitPatterns(char* list, char* patterns[kMostPatterns]) {
    int n = 0;
    char* cursor = list;
    while (n < kMostPatterns) {
        while (*cursor && IsSeparator(*cursor)) ++cursor;
        if (!*cursor) break;
        patterns[n++] = cursor;
        while (*cursor && !IsSeparator(*cursor)) ++cursor;
        if (*cursor) *cursor++ = '\0';
    }
    return n;
}

// Whether every pattern names files of the folder itself, whole: then one listing of the
// folder, matched against each, counts what a search of each pattern would.
bool CountableInOnePass(DirSearch* folder, char* patterns[], int n) {
    // The folder the searches look at is the one a search based on `folder` would.
    DirSearch probe(folder);
    OwnedString path;
    probe.GetPath(path);
    const int folderLength = path.HasText() ? lstrlen(path.Text()) : 0;
    // A pattern that would not fit behind the folder's path is cut short by the search.
    if (folderLength + 3 >= kPathSize - 1) return false;
    for (int i = 0; i < n; ++i) {
        for (const char* c = patterns[i]; *c; ++c)
            if (*c == '\\' || *c == '/' || *c == ':') return false;
        if (folderLength + lstrlen(patterns[i]) >= kPathSize - 1) return false;
    }
    return true;
}

// Counts in one pass over the folder's files, each matched against every pattern. The pass
// sees the subfolders too (in the listing's order, as the walk's own search would), and
// keeps the record at the first one for the walk.
int16_t CountInOnePass(DirSearch* directory, char* patterns[], int n, SubfolderStart* start) {
    char fields[kMostPatterns][kFieldFormSize];
    for (int i = 0; i < n; ++i) FieldForm(patterns[i], fields[i]);
    DirSearch* search = new (std::nothrow) DirSearch(directory);
    if (!search) return 0;
    int16_t count = 0;
    uint16_t arrived = 0;
    bool subfolderSeen = false;
    int16_t result = search->FindFirstOfAnyKind("*.*", kSubdirectory | _A_NAMESONLY);
    while (result == 0 && !arrived && count < INT16_MAX) {
        const _find_t& entry = search->FindData();
        if (entry.attrib & kSubdirectory) {
            if (!subfolderSeen && entry.name[0] != '.' && start) start->first = entry;
            subfolderSeen = subfolderSeen || entry.name[0] != '.';
            result = search->FindNext(_A_NAMESONLY);
            continue;
        }
        char name[kFieldFormSize];
        FieldForm(search->FindData().name, name);
        for (int i = 0; i < n && count < INT16_MAX; ++i) {
            if (!FieldsMatch(fields[i], name)) continue;
            // Each picture counted is one look for input, as in a search of its pattern.
            ++count;
            arrived = LOWORD(GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON));
            inputPending = arrived;
            if (arrived) break;
        }
        if (!arrived) result = search->FindNext(_A_NAMESONLY);
    }
    // Only a pass that went through the whole listing knows whether there is a subfolder.
    if (start && !arrived && (result != 0 || subfolderSeen)) {
        start->known = true;
        start->any = subfolderSeen;
    }
    delete search;
    return arrived ? static_cast<int16_t>(-1) : count;
}

}  // namespace

int16_t CountOrFindPicture(DirSearch* directory, int16_t index, const char* patterns,
                           OwnedString& outPath, SubfolderStart* start) {
    char copy[kPatternListSize];
    lstrcpyn(copy, patterns ? patterns : "", kPatternListSize);
    char* list[kMostPatterns];
    const int n = SplitPatterns(copy, list);
    // The count is a 16-bit number: it stops at the largest one, so that a folder of more
    // matching files is counted as that many instead of wrapping round to a negative count
    // (at -1 it would read as input, and the walk would count that folder for ever).
    if (index < 0 && CountableInOnePass(directory, list, n))
        return CountInOnePass(directory, list, n, start);

    // A find takes the patterns in turn, each in the folder's order, as the numbering of
    // the folder's pictures does.
    int16_t count = 0;
    bool found = false;
    uint16_t arrived = 0;
    for (int p = 0; p < n && !found && !arrived && count < INT16_MAX; ++p) {
        DirSearch* search = new (std::nothrow) DirSearch(directory);
        if (!search) break;
        int16_t result = search->FindFirst(list[p], _A_NAMESONLY);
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
            result = search->FindNext(_A_NAMESONLY);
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
