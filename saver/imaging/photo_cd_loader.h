// Photo CD image packs, read by the outside imaging library PCDLIB; and the abort callback
// that the library, and the picture library, call while they decode.
#pragma once

#include <cstdint>

#include <win/windows.h>

#include "imaging/decoded_picture.h"

// The library's abort callback: asks the decode's InputArrived and tells the library to
// stop when it answers true.
int16_t CALLBACK PhotoCdAbortCallback(int16_t, int16_t);

// Made once when the program starts, bound to the program's instance.
extern FARPROC photoCdAbortProc;
void PreparePhotoCdCallback(HINSTANCE instance);

// The question photoCdAbortProc asks while a library decodes; each decode sets it for its
// own duration.
void SetLibraryInputCheck(InputArrived inputArrived);

// True when PCDLIB is loaded and every call the decoder makes is bound.
bool PhotoCdLibraryPresent();

// The picture sizes a pack holds that the saver shows.
enum class PhotoCdSize { k512, k256, k128 };
// The orientations a pack is shown in; the others are refused (every one, for kNone).
enum class PhotoCdOrientation { kAny, kLandscape, kPortrait, kNone };

struct PhotoCdRequest {
    PhotoCdSize size;
    PhotoCdOrientation orientation;
    bool greyscale;
    // The window whose display depth decides between 8-bit and 24-bit output.
    HWND window;
    InputArrived inputArrived;
};

// Reads the pack `name` as the request asks: grey or 8-bit palette output, or 24 bits on a
// display deeper than 8 bits. kMemoryLow when 8-bit output would leave too little memory for
// the reduction that follows it; kFailed for a pack the library cannot read, one in the wrong
// orientation, or one larger than its size.
DecodeResult DecodePhotoCd(const char* name, const PhotoCdRequest& request,
                           DecodedPicture& picture);
