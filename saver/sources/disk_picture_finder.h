// The picture finder: tries the CD-ROM drives in turn, recognises the maker's discs by their
// labels, falls back to the default disk, and keeps the picture directories of the disk in
// use, from its catalog or from a walk done a slice at a time.
#pragma once

#include <cstdint>

#include "common/owned_string.h"
#include "sources/filemgr.h"
#include "sources/picture_finder.h"
#include "sources/shuffle_order.h"

// Finder-wide values, kept for the life of the process.
extern int32_t lastPick;
extern int32_t previousPick;
extern int32_t sequenceCounter;

constexpr uint16_t kDefaultDiskCursor = 0x8000;

class DiskPictureFinder final : public PictureFinder {
  public:
    DiskPictureFinder();
    ~DiskPictureFinder() override;
    DiskPictureFinder(const DiskPictureFinder&) = delete;
    DiskPictureFinder& operator=(const DiskPictureFinder&) = delete;

    void ProbeNextSource() override;
    void StartScan() override;
    int16_t ScanSlice() override;
    bool NextPicture(OwnedString& fileName) override;
    uint32_t DirectoryTotal() override { return static_cast<uint32_t>(directories.Total()); }
    void PictureShown(const char* fileName) override;

    // Fields besides `state`, in declaration order.
    uint16_t sourceCursor = 0xFFFF;  // -1 before the first probe
    OwnedString extensions;
    OwnedString catalogSection;
    OwnedString cdDriveLetters;
    OwnedString rootPath;
    PictureDirectoryList directories;
    DirSearch* walker = nullptr;
    // A catalogued tree walked again for folders changed since the catalog's time (a DOS
    // date in the high word, time in the low word); 0 when the walk is a first scan.
    uint32_t changedSince = 0;

  private:
    // A shuffled pick not yet on screen, with the shuffle's place after it: the place is kept
    // once the picture shows, so that one decoded ahead and never shown is not passed over.
    struct ShufflePick {
        OwnedString fileName;
        char place[kShuffleTextSize] = "";
    };
    static constexpr int kShufflePicksHeld = 4;
    int32_t NextShuffled(int32_t total);
    // The random order of the shows on several monitors: a round of `lanes` picks from the
    // generator they share, of which this show takes the one of its `lane`.
    static constexpr int16_t kMostLanes = 16;
    int32_t SharedRandomPick(int32_t total, int16_t lanes, int16_t lane);
    uint64_t sharedDraws = 0;
    int32_t lastRound[kMostLanes] = {};
    int16_t lastRoundCount = 0;
    void KeepShufflePick(const OwnedString& found);

    ShuffleOrder shuffle;
    bool shuffleRestored = false;
    ShufflePick shufflePicks[kShufflePicksHeld];
    int shufflePickCount = 0;

    void ProbeCdromDrive(char letter);
    void ProbeDefaultDisk();
    void LoadCatalog(const char* section);
    int16_t LetterCount() const;
    bool ChangedSinceCatalog(const char* path) const;
    void StampCatalog();
};
