// The bitmap decoder: Windows bitmap files with the 40-byte header or its longer forms, kept
// as they stand (run-length coded ones included) or, for 16 and 32 bits, widened to 24 bits.
#pragma once

#include <win/windows.h>

#include "imaging/decoded_picture.h"

// Reads the bitmap from the open file; files larger than `largestFile` bytes, and the old
// 12-byte header, are kNoMemory, as is a block that cannot be had.
DecodeResult DecodeBmp(HFILE file, LONG largestFile, DecodedPicture& picture);
