#include "sources/disk_picture_finder.h"

#include <cstring>

#include <win/windows.h>

#include "host/millisecond_clock.h"
#include "host/saver_globals.h"
#include "slideshow/settings.h"
#include "sources/cdrom_drives.h"
#include "sources/disk_catalog.h"

int32_t lastPick = -1;
int32_t previousPick = -1;
int32_t sequenceCounter = -1;

namespace {

constexpr char kControlIni[] = "control.ini";
constexpr char kDefaultExtensions[] = "*.bmp;*.gif;*.dib;*.pcx;*.pcd";
constexpr int kValueSize = 300;
constexpr int kLabelSize = 260;
constexpr int kSliceMs = 700;

// The ten category folders of the maker's photo discs, in the order of cat1..cat10.
constexpr const char* kCategoryFolders[10] = {"\\ANIMALS", "\\FANTASY", "\\LANDMARK", "\\MISC",
                                              "\\NATURE",  "\\SPACE",   "\\SPEED",    "\\SPORT",
                                              "\\TRAVEL",  "\\WATER"};

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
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

    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, theSettings->CatalogKeyBytes);
    char* names = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (names) {
        GetPrivateProfileString(section, nullptr, "", names, theSettings->CatalogKeyBytes,
                                catalogFileName);
        const char* root = rootPath.HasText() ? rootPath.Text() : "";
        for (const char* name = names; *name; name += lstrlen(name) + 1) {
            if (name[0] != '\\') continue;
            // A count that is not a number, 0 or negative ("-1": excluded with no count
            // known, then included again) lists no directory. A count is a 16-bit number of
            // pictures; larger ones are taken as the most one directory can be counted to.
            int value = static_cast<int>(GetPrivateProfileInt(section, name, 0, catalogFileName));
            if (value <= 0) continue;
            int count = value > 32767 ? 32767 : value;
            char path[kValueSize];
            wsprintf(path, "%c%c", root[0], root[0] ? root[1] : '\0');
            lstrcpyn(path + lstrlen(path), name, kValueSize - lstrlen(path));
            directories.AddDirectory(path, static_cast<int16_t>(count));
        }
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
        PictureDirectory* listed = path.HasText() ? Listed(directories, path.Text()) : nullptr;
        if (path.HasText() &&
            (!listed || (changedSince != 0 && ChangedSinceCatalog(path.Text())))) {
            OwnedString unused;
            int16_t count = CountOrFindPicture(walker, -1, extensions.Text(), unused);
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
        walker = NextDirectory(walker, path);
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
    if (theSettings->Random) {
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

    for (PictureDirectory* entry = directories.Head(); entry; entry = entry->next) {
        if (pick - entry->count >= 0) {
            pick -= entry->count;
            continue;
        }
        if (!entry->path.HasText()) return false;
        DirSearch root(entry->path.Text());
        OwnedString found;
        int16_t number = static_cast<int16_t>(pick);
        if (CountOrFindPicture(&root, number, extensions.Text(), found) != number + 1) return false;
        fileName = found;
        return true;
    }
    return false;
}
