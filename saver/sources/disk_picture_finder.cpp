#include "sources/disk_picture_finder.h"

#include <algorithm>
#include <cstring>

#include <win/windows.h>

#include "common/millisecond_clock.h"
#include "common/saver_globals.h"
#include "settings/settings.h"
#include "sources/cdrom_drives.h"
#include "sources/disk_catalog.h"
#include "sources/text_set.h"

int32_t lastPick = -1;
int32_t previousPick = -1;
int32_t sequenceCounter = -1;

namespace {

constexpr char kControlIni[] = "control.ini";
constexpr char kDefaultExtensions[] = "*.bmp;*.gif;*.dib;*.pcx;*.pcd";
constexpr int kValueSize = 300;
constexpr int kLabelSize = 260;
constexpr DWORD kSectionReadSize = 65536;
constexpr int kSliceMs = 700;

// The ten category folders of the maker's photo discs, in the order of cat1..cat10.
constexpr const char* kCategoryFolders[10] = {"\\ANIMALS", "\\FANTASY", "\\LANDMARK", "\\MISC",
                                              "\\NATURE",  "\\SPACE",   "\\SPEED",    "\\SPORT",
                                              "\\TRAVEL",  "\\WATER"};

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The number a profile value reads as (GetPrivateProfileInt's reading): blanks, then the
// decimal digits up to the first other character, in 32-bit arithmetic; an empty value, or
// one that starts with anything else (a minus sign too), reads as 0.
UINT ProfileNumber(const char* value) {
    while (*value == ' ' || *value == '\t') ++value;
    UINT number = 0;
    for (; *value >= '0' && *value <= '9'; ++value) number = number * 10u + UINT(*value - '0');
    return number;
}

// All lines of a catalog section ("name=value", each ended by a NUL), read into a global
// memory block (`*block`, left locked) that grows until the whole section fits; null when
// no block could be had at all.
char* ReadCatalogSection(const char* section, HGLOBAL* block) {
    DWORD size = kSectionReadSize;
    char* lines = nullptr;
    for (;;) {
        HGLOBAL larger = GlobalAlloc(GMEM_MOVEABLE, size);
        char* text = larger ? static_cast<char*>(GlobalLock(larger)) : nullptr;
        if (!text) {
            if (larger) GlobalFree(larger);
            return lines;  // what the smaller block holds, if anything
        }
        if (*block) {
            GlobalUnlock(*block);
            GlobalFree(*block);
        }
        *block = larger;
        lines = text;
        if (GetPrivateProfileSection(section, lines, size, catalogFileName) < size - 2)
            return lines;
        if (size > 0x7FFFFFFF / 2) return lines;
        size *= 2;
    }
}

// Calls `use` with the name and value of each key of the section lines (split in place),
// each name once (without regard to case) with the value of its first line, for as many
// names as the list of key names would hold in `keyNameBytes` bytes.
template <typename Use>
void EachCatalogKey(char* lines, int32_t keyNameBytes, TextSet& seen, Use use) {
    int32_t nameBytes = 0;
    for (char* line = lines; *line; line += lstrlen(line) + 1) {
        char* value = line;
        while (*value && *value != '=') ++value;
        if (*value) *value++ = '\0';
        const char* name = line;
        line = value;  // so that the step past it reaches the next line
        if (!name[0] || seen.Contains(name)) continue;
        int32_t length = lstrlen(name);
        if (nameBytes + length + 2 > keyNameBytes) return;
        nameBytes += length + 1;
        if (!seen.Add(name)) return;  // out of memory: no longer sure which names came before
        use(name, value);
    }
}

PictureDirectory* Listed(PictureDirectoryList& list, const char* path) {
    for (PictureDirectory* entry = list.Head(); entry; entry = entry->next)
        if (entry->path.HasText() && std::strcmp(entry->path.Text(), path) == 0) return entry;
    return nullptr;
}

}  // namespace

DiskPictureFinder::DiskPictureFinder() {
    state = FinderIdle;
    char value[kValueSize];
    GetPrivateProfileString(saverSection, "Extensions", kDefaultExtensions, value, kValueSize,
                            kControlIni);
    extensions = value;

    GetPrivateProfileString(saverSection, "CdromDrive", "?", value, kValueSize, kControlIni);
    if (value[0] == '\0' || value[0] == '?') {
        if (CdromDriveCount() <= 0) {
            state = FinderNoCdExtensions;
            return;
        }
        char letters[32] = "";
        ListCdromDriveLetters(letters);
        cdDriveLetters = letters;
    }
    // Any other CdromDrive value switches the CD-ROM drives off; the letter is not used.
    cdDrivesLeft = LetterCount();
    ProbeNextSource();
}

DiskPictureFinder::~DiskPictureFinder() {
    // A walk still in progress: delete its chain from the deepest search up.
    while (walker) {
        DirSearch* parent = walker->BasedOn();
        delete walker;
        walker = parent;
    }
}

int16_t DiskPictureFinder::LetterCount() const {
    return static_cast<int16_t>(cdDriveLetters.HasText() ? lstrlen(cdDriveLetters.Text()) : 0);
}

void DiskPictureFinder::ProbeNextSource() {
    theSettings->photoDiscInDrive = 0;
    theSettings->multimediaDiscInDrive = 0;
    theSettings->modified = 1;

    sourceCursor = static_cast<uint16_t>(sourceCursor + 1);
    if (sourceCursor == static_cast<uint16_t>(LetterCount())) sourceCursor = kDefaultDiskCursor;

    if (sourceCursor == kDefaultDiskCursor) {
        ProbeDefaultDisk();
    } else if (sourceCursor == kDefaultDiskCursor + 1) {
        sourceCursor = 0xFFFF;
        state = FinderExhausted;
    } else {
        ProbeCdromDrive(cdDriveLetters.Text()[sourceCursor]);
    }
}

void DiskPictureFinder::ProbeCdromDrive(char letter) {
    char label[kLabelSize];
    if (ReadVolumeLabel(letter, label, kLabelSize - 1) < 0) {
        state = FinderNoSuitableCd;
        return;
    }
    catalogSection = label;
    theSettings->SetDiscTitle(label);

    bool categoryDisc = false;
    if (StartsWith(label, "TAVEX_")) {
        theSettings->photoDiscInDrive = 1;
    } else {
        char folder[64];
        wsprintf(folder, "%c:\\PHOTOS", letter);
        if (_chdir(folder) == 0) {
            categoryDisc = true;
            for (const char* category : kCategoryFolders) {
                char path[64];
                wsprintf(path, "%c:\\PHOTOS%s", letter, category);
                if (_chdir(path) != 0) {
                    WritePrivateProfileString("test", path, "not found   it", catalogFileName);
                    categoryDisc = false;
                }
            }
        }
    }
    if (StartsWith(label, "TAVEX_MM")) {
        theSettings->photoDiscInDrive = 0;
        theSettings->multimediaDiscInDrive = 1;
    }
    if (categoryDisc) {
        WritePrivateProfileString(catalogSection.Text(), "Scanned", "complete", catalogFileName);
        for (int i = 0; i < 10; ++i) {
            char key[32];
            wsprintf(key, "\\PHOTOS%s", kCategoryFolders[i]);
            WritePrivateProfileString(catalogSection.Text(), key,
                                      theSettings->Category(i + 1) ? "20" : "0", catalogFileName);
        }
    }
    if (StartsWith(label, "GLIMMORA_CD")) theSettings->photoDiscInDrive = 1;

    char root[4] = {letter, ':', '\\', '\0'};
    rootPath = root;
    theSettings->SetCdDriveLetter(letter);
    LoadCatalog(catalogSection.Text());
}

void DiskPictureFinder::ProbeDefaultDisk() {
    const char* fallback = theSettings->FallbackPath;
    char root[kValueSize];
    if (!fallback || fallback[0] == '\0' || fallback[0] == '?' || fallback[0] == ' ') {
        wsprintf(root, "%c:\\", static_cast<char>(GetTempDrive(0)));
    } else {
        lstrcpyn(root, fallback, kValueSize);
    }
    rootPath = root;

    char label[kLabelSize];
    if (ReadVolumeLabel(root[0], label, kLabelSize - 1) >= 0)
        catalogSection = label;
    else
        catalogSection = root;
    LoadCatalog(catalogSection.Text());
}

void DiskPictureFinder::LoadCatalog(const char* section) {
    if (!section) return;
    char scanned[16];
    GetPrivateProfileString(section, "Scanned", "?", scanned, sizeof scanned, catalogFileName);
    switch (scanned[0]) {
        case '?':
            state = FinderUnscanned;
            break;
        case 'C':
        case 'c':
        case 'F':
        case 'f':
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            state = FinderReady;
            break;
        default:
            state = FinderScanning;
            break;
    }

    // The whole section in one read, as "name=value" lines; only the names that the list
    // of key names (CatalogKeyBytes long) would hold count, each name once, with the value
    // of its first line (what GetPrivateProfileInt would read for it).
    HGLOBAL block = nullptr;
    char* lines = ReadCatalogSection(section, &block);
    if (lines) {
        TextSet seen(true);
        const char* root = rootPath.HasText() ? rootPath.Text() : "";
        EachCatalogKey(lines, theSettings->CatalogKeyBytes, seen,
                       [&](const char* name, const char* text) {
                           if (name[0] != '\\') return;
                           // A count that is not a number, 0 or negative ("-1": excluded with no
                           // count known, then included again) lists no directory. A count is a
                           // 16-bit number of pictures; larger ones are taken as the most one
                           // directory can be counted to.
                           int value = static_cast<int>(ProfileNumber(text));
                           if (value <= 0) return;
                           int count = value > 32767 ? 32767 : value;
                           char path[kValueSize];
                           wsprintf(path, "%c%c", root[0], root[0] ? root[1] : '\0');
                           lstrcpyn(path + lstrlen(path), name, kValueSize - lstrlen(path));
                           directories.AddDirectory(path, static_cast<int16_t>(count));
                       });
        GlobalUnlock(block);
    }
    if (block) GlobalFree(block);

    // A front-end run walks a complete catalog's tree again, slice by slice, for folders
    // changed since it was written; its pictures are shown meanwhile.
    if (state == FinderReady && theSettings->RescanChangedFolders) {
        char stamp[16];
        GetPrivateProfileString(section, "ScannedTime", "", stamp, sizeof stamp, catalogFileName);
        changedSince = static_cast<uint32_t>(DecimalToLong(stamp));
        if (changedSince != 0) state = FinderScanning;
    }

    if (state == FinderReady && directories.Total() == 0) state = FinderNoPictures;
}

// A folder's last change by its directory entry; the root has none and is counted again.
bool DiskPictureFinder::ChangedSinceCatalog(const char* path) const {
    if (lstrlen(path) <= 3) return true;
    _find_t entry;
    if (_dos_findfirst(path, _A_SUBDIR | _A_HIDDEN | _A_SYSTEM | _A_RDONLY, &entry) != 0)
        return true;
    uint32_t written = static_cast<uint32_t>(entry.wr_date) << 16 | entry.wr_time;
    return written >= changedSince;
}

// The catalog's own time once the walk is complete: folders changed later are walked again.
void DiskPictureFinder::StampCatalog() {
    OFSTRUCT where;
    HFILE file = OpenFile(catalogFileName, &where, OF_READ);
    if (file == HFILE_ERROR) return;
    unsigned date = 0, time = 0;
    if (_dos_getftime(file, &date, &time) == 0) {
        char stamp[16];
        wsprintf(stamp, "%lu", static_cast<unsigned long>(date) << 16 | time);
        WritePrivateProfileString(catalogSection.Text(), "ScannedTime", stamp, catalogFileName);
    }
    _lclose(file);
}

void DiskPictureFinder::StartScan() {
    WritePrivateProfileString(catalogSection.Text(), "Scanned", "partial", catalogFileName);
    state = FinderScanning;
    ScanSlice();
}

int16_t DiskPictureFinder::ScanSlice() {
    uint32_t deadline = MillisecondClock() + kSliceMs;
    OwnedString path;
    if (!walker) {
        path = rootPath;
        walker = NextDirectory(nullptr, path);
    } else {
        walker->GetPath(path);
    }
    while (walker && !ClockHasPassed(MillisecondClock(), deadline)) {
        // A listed folder is counted again only when it changed since the catalog was
        // written (a front-end run's rescan); the hash set answers for all the others.
        bool known = path.HasText() && directories.Contains(path.Text());
        PictureDirectory* listed = known && changedSince != 0 && ChangedSinceCatalog(path.Text())
                                       ? Listed(directories, path.Text())
                                       : nullptr;
        SubfolderStart subfolders;
        if (path.HasText() && (!known || listed)) {
            OwnedString unused;
            int16_t count = CountOrFindPicture(walker, -1, extensions.Text(), unused, &subfolders);
            if (count == -1) return 1;  // input arrived: resume on this directory next time
            if (listed) {
                // Counted again: the catalog and the list take the new count.
                char value[8];
                wsprintf(value, "%d", count);
                WritePrivateProfileString(catalogSection.Text(), path.Text() + 2, value,
                                          catalogFileName);
                directories.SetCount(listed, count);
            } else if (count > 0) {
                char value[8];
                wsprintf(value, "%d", count);
                WritePrivateProfileString(catalogSection.Text(), path.Text() + 2, value,
                                          catalogFileName);
                directories.AddDirectory(path.Text(), count);
            }
        }
        walker = NextDirectory(walker, path, &subfolders);
    }
    if (!walker) {
        WritePrivateProfileString(catalogSection.Text(), "Scanned", "complete", catalogFileName);
        if (theSettings->RescanChangedFolders) StampCatalog();
        changedSince = 0;
        state = FinderReady;
    }
    return 1;
}

bool DiskPictureFinder::NextPicture(OwnedString& fileName) {
    if (state != FinderScanning && state != FinderReady) return false;
    int32_t total = directories.Total();
    int32_t pick;
    // The shuffle is the random order without repeats; an order in sequence stays one.
    const bool shuffled = theSettings->Random && theSettings->more.shuffle;
    // A show on several monitors, one process each: the shows walk one order from the seed
    // they share, and unless every monitor shows the same, each takes its own lane of every
    // round of picks, so that no picture is on two monitors at once.
    const bool onMonitors = frontEndMonitorCount > 1;
    const int16_t lanes = onMonitors && theSettings->more.monitors != MonitorsSame
                              ? std::min<int16_t>(frontEndMonitorCount, kMostLanes)
                              : int16_t(1);
    const int16_t lane = lanes > 1 ? static_cast<int16_t>(frontEndMonitor % lanes) : int16_t(0);
    if (shuffled && onMonitors) {
        pick = -1;
        for (int16_t i = 0; i < lanes; ++i) {
            int32_t drawn = NextShuffled(total);
            if (i == lane) pick = drawn;
        }
        if (pick < 0) return false;
    } else if (shuffled) {
        pick = NextShuffled(total);
        if (pick < 0) return false;
    } else if (theSettings->Random && onMonitors) {
        pick = SharedRandomPick(total, lanes, lane);
    } else if (onMonitors) {
        if (total <= 0) return false;
        sequenceCounter = sequenceCounter < 0 ? lane % total : (sequenceCounter + lanes) % total;
        pick = sequenceCounter;
    } else if (theSettings->Random) {
        // The product is taken in 64 bits: with more than 65,538 pictures a 32-bit product
        // would overflow and the draw would land nowhere. One draw has 32,768 values, so
        // above that many pictures two draws make one of 30 bits; otherwise pictures between
        // the reachable ones would never be shown.
        do {
            if (total > 32768) {
                int64_t wide = static_cast<int64_t>(rand()) << 15 | rand();
                pick = static_cast<int32_t>(total * wide >> 30);
            } else {
                pick = static_cast<int32_t>(static_cast<int64_t>(total) * rand() / 32768);
            }
        } while (total >= 3 && (pick == lastPick || pick == previousPick));
    } else {
        if (total <= 0) return false;
        sequenceCounter = (sequenceCounter + 1) % total;
        pick = sequenceCounter;
    }
    previousPick = lastPick;
    lastPick = pick;

    // The shuffle numbers pictures in catalog order, so that folders catalogued later take
    // the numbers after the others' and a kept place still means the same pictures. The list
    // holds the newest folder first: a folder's first number is the total of those after it.
    int32_t after = total;
    for (PictureDirectory* entry = directories.Head(); entry; entry = entry->next) {
        if (shuffled) {
            after -= entry->count;
            if (pick < after) continue;
            pick -= after;
        } else if (pick - entry->count >= 0) {
            pick -= entry->count;
            continue;
        }
        if (!entry->path.HasText()) return false;
        DirSearch root(entry->path.Text());
        OwnedString found;
        int16_t number = static_cast<int16_t>(pick);
        if (CountOrFindPicture(&root, number, extensions.Text(), found) != number + 1) return false;
        fileName = found;
        if (shuffled) KeepShufflePick(found);
        return true;
    }
    return false;
}

int32_t DiskPictureFinder::NextShuffled(int32_t total) {
    if (!shuffleRestored) {
        char place[kShuffleTextSize];
        GetPrivateProfileString(saverSection, "ShufflePlace", "", place, kShuffleTextSize,
                                kControlIni);
        shuffle.Restore(place);
        shuffleRestored = true;
    }
    // A new cycle's key: the tick count differs at every start, the generator at every draw.
    // The shows on several monitors key it with their shared seed (and the cycle before),
    // so that they agree on every cycle.
    uint32_t freshKey = frontEndMonitorCount > 1
                            ? frontEndMonitorSeed
                            : GetTickCount() ^ static_cast<uint32_t>(rand()) << 12;
    return shuffle.Next(total, freshKey);
}

namespace {

bool Holds(const int32_t* picks, int16_t count, int32_t pick) {
    for (int16_t i = 0; i < count; ++i)
        if (picks[i] == pick) return true;
    return false;
}

}  // namespace

int32_t DiskPictureFinder::SharedRandomPick(int32_t total, int16_t lanes, int16_t lane) {
    if (total <= 0) return 0;
    int32_t round[kMostLanes];
    for (int16_t i = 0; i < lanes; ++i) {
        int32_t drawn = 0;
        // Apart from the round's other picks and from the round before, where the library
        // has pictures enough; a few tries, so that a small one cannot hold the show.
        for (int tries = 0; tries < 64; ++tries) {
            sharedDraws =
                sharedDraws * 6364136223846793005ull + (uint64_t(frontEndMonitorSeed) << 1 | 1u);
            drawn = static_cast<int32_t>((sharedDraws >> 32) * uint64_t(total) >> 32);
            if (total >= lanes && Holds(round, i, drawn)) continue;
            if (total > 2 * lanes && Holds(lastRound, lastRoundCount, drawn)) continue;
            break;
        }
        round[i] = drawn;
    }
    for (int16_t i = 0; i < lanes; ++i) lastRound[i] = round[i];
    lastRoundCount = lanes;
    return round[lane];
}

void DiskPictureFinder::KeepShufflePick(const OwnedString& found) {
    if (shufflePickCount == kShufflePicksHeld) {
        for (int i = 1; i < kShufflePicksHeld; ++i) shufflePicks[i - 1] = shufflePicks[i];
        --shufflePickCount;
    }
    ShufflePick& pick = shufflePicks[shufflePickCount++];
    pick.fileName = found;
    shuffle.Describe(pick.place, kShuffleTextSize);
}

void DiskPictureFinder::PictureShown(const char* fileName) {
    if (fileName == nullptr) return;
    for (int i = 0; i < shufflePickCount; ++i) {
        const OwnedString& name = shufflePicks[i].fileName;
        if (!name.HasText() || std::strcmp(name.Text(), fileName) != 0) continue;
        // Picks before it that never showed (too small, unreadable) count as given too.
        WritePrivateProfileString(saverSection, "ShufflePlace", shufflePicks[i].place, kControlIni);
        int kept = 0;
        for (int j = i + 1; j < shufflePickCount; ++j) shufflePicks[kept++] = shufflePicks[j];
        shufflePickCount = kept;
        return;
    }
}
