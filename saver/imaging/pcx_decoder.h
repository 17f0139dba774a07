// The PCX decoder: run-length coded pictures of versions 0 and 2 to 5 as 1-, 4-, 8- or 24-bit
// bottom-up bitmaps.
#pragma once

#include <cstdint>

#include <win/windows.h>

#include "imaging/decoded_picture.h"

// One run of the picture data: `count` copies of `value`. A count of 0 is possible.
struct PcxRun {
    uint16_t count;
    BYTE value;
};

// Reads the next run from the stream; false at the end of the file.
bool ReadPcxRun(CRTFILE* stream, PcxRun* run);

// Reads the PCX picture from the stream, whose start is the file's. kDecoded, or kFailed when
// the header is unusable or memory is short. Data that end early, and input during the
// decode, keep the rows decoded so far.
DecodeResult DecodePcx(CRTFILE* stream, DecodedPicture& picture, InputArrived inputArrived);
