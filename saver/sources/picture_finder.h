// What the saver's tick and the slide scheduler ask of the picture finder: its state, the
// operations each state calls for, the total of its picture directories, and the next
// picture file. The finder is created and destroyed with the saver window and reached
// through theFinder.
#pragma once

#include <cstdint>

#include "common/owned_string.h"

// Finder states, as the tick dispatches on them.
enum : int16_t {
    FinderIdle = 0,
    FinderUnscanned = 1,
    FinderScanning = 2,
    FinderReady = 3,
    FinderNoPictures = 4,
    FinderExhausted = 5,
    FinderNoCdExtensions = 6,
    FinderNoSuitableCd = 7,
};

class PictureFinder {
  public:
    virtual ~PictureFinder() = default;

    // Tries the next picture source (the CD-ROM drives in order, then the default disk).
    virtual void ProbeNextSource() = 0;
    // Marks the disk's catalog as partly scanned and scans the first slice.
    virtual void StartScan() = 0;
    // Walks directories for about 700 ms; returns 1.
    virtual int16_t ScanSlice() = 0;
    // On true, fileName holds the full path of the next picture; on false it is unchanged.
    virtual bool NextPicture(OwnedString& fileName) = 0;
    // The total of the picture directories' counts (summed again when not cached).
    virtual uint32_t DirectoryTotal() = 0;
    // The picture given as `fileName` is on screen now (a shuffle keeps its place by it).
    virtual void PictureShown(const char* /*fileName*/) {}

    int16_t state = FinderIdle;
};

extern PictureFinder* theFinder;
