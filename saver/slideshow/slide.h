// One picture file on its way to the screen: the file name, the decoded picture (a bitmap
// header with its colour table in `info`, the bottom-up pixel rows in the movable block
// `bits`) and, while it is on screen, its palette. The scheduler owns slides and reads
// `state`, `fileName`, `info->bmiHeader.biWidth` and `showUntil` directly.
#pragma once

#include <cstdint>

#include <win/windows.h>

#include "imaging/picture_library_loader.h"
#include "slideshow/picture_motion.h"

// Slide states; the values are fixed because the scheduler compares against them. Every
// loader returns one of SlideFailed, SlideReady and SlideNoMemory.
constexpr int16_t SlideFailed = 0;
constexpr int16_t SlideReady = 3;
constexpr int16_t SlideNoMemory = 4;
constexpr int16_t SlideShowing = 6;
constexpr int16_t SlideRemoved = 9;

// The picture's place on the screen, in the 16-bit form the program keeps.
struct SlideRect {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};

class Slide {
  public:
    // Copies the name, opens the file, picks the loader by the file's first two bytes and
    // leaves the loader's result in `state`. Never fails as a whole.
    explicit Slide(const char* fileName);
    // Releases everything the slide owns, in the order: showUntil, the lock on bits, bits,
    // info, palette, logPalette, fileName.
    ~Slide();
    Slide(const Slide&) = delete;
    Slide& operator=(const Slide&) = delete;

    // biClrUsed of `info` (0 when there is no `info`).
    uint32_t ColourCount() const;
    // Locks `bits`, keeps the address in `lockedBits` and returns it.
    BYTE* LockBits();
    // Unlocks `bits`, clears `lockedBits` and returns the platform's answer.
    BOOL UnlockBits();

    // The loaders (slide_loaders.cpp): each runs its decoder with what the settings and the
    // screen ask for, keeps the decoded `info` and `bits`, and returns SlideFailed,
    // SlideReady or SlideNoMemory. The first three get the open file positioned at its start.
    int16_t LoadBmp(HFILE file);
    int16_t LoadGif(HFILE file);
    int16_t LoadPcx(HFILE file);
    int16_t LoadPhotoCd(const char* name);
    // JPEG, PNG, WebP, TIFF, HEIC and AVIF, read by the picture library, which opens the file
    // itself.
    int16_t LoadPicture(const char* name);

    // Putting the picture on the screen and taking it off (display.cpp). Each returns 0;
    // Show and Remove hand over to the plain forms on displays without a palette.
    int16_t Show(HWND window);
    int16_t Remove(HWND window);
    int16_t ShowPlain(HWND window);
    int16_t RemovePlain(HWND window);

    // Fields in the program's order. Every pointer or handle here that is set belongs to
    // the slide. `fileName`, `logPalette`, `showUntil` and `info` are near-heap blocks
    // (LocalAlloc with LMEM_FIXED, released with LocalFree); `palette` is released with
    // DeleteObject and `bits` with GlobalFree.
    SlideRect rect;          // screen rectangle; set by Show and Remove, unset before
    int16_t state;           // one of the Slide states above
    char* fileName;          // the full path, an own copy
    LOGPALETTE* logPalette;  // built by Show on palette displays; null until then
    HPALETTE palette;        // created from logPalette; 0 until then
    HGLOBAL bits;            // movable block of pixel rows, bottom row first
    BYTE* lockedBits;        // address of bits while locked through LockBits, else null
    uint32_t* showUntil;     // clock reading (ms) when the slide leaves the screen
    BITMAPINFO* info;        // 40-byte header followed by the RGBQUAD colour table
    // Front-end runs: pan and zoom, and portraits shown in pairs.
    MotionPath motion;      // its way across the screen while it moves
    int16_t moves;          // 1 when it was fitted for pan and zoom and its frames move
    int16_t half;           // 0 shown alone; 1 the left, 2 the right one of a pair
    int32_t pairWaitStart;  // pictures shown when it began to wait for a partner, or -1
    // A front-end run's caption fields: the words the photo carries (read by the picture
    // library; empty for the other formats and in classic runs).
    PictureText text;
};
