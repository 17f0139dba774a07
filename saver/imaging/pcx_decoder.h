// The PCX decoder: run-length coded pictures of versions 0 and 2 to 5 as 1-, 4-, 8- or 24-bit
// bottom-up bitmaps.
#pragma once

#include <cstdint>

#include <win/windows.h>

// One run of the picture data: `count` copies of `value`. A count of 0 is possible.
struct PcxRun {
    uint16_t count;
    BYTE value;
};

// Reads the next run from the stream; false at the end of the file.
bool ReadPcxRun(CRTFILE* stream, PcxRun* run);

// Reads the PCX picture from the open file (through a buffered stream of 4096 bytes on a
// duplicate of its handle), stores the new `info` block into *info as soon as it exists, and
// returns the movable pixel block, or 0 when the header is unusable or memory is short. Data
// that end early and input during the decode keep the rows decoded so far.
HGLOBAL DecodePcx(HFILE file, BITMAPINFO** info);
