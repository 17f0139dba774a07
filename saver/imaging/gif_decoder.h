// The GIF decoder: the first image of a GIF 87a or 89a file, with the file's global colour
// table, as a 1-, 4- or 8-bit bottom-up bitmap.
#pragma once

#include <win/windows.h>

#include "imaging/decoded_picture.h"

// Reads the GIF from the stream's current position. kDecoded, or kFailed when the file is no
// GIF this decoder reads or memory is short. Data that end early, and input that arrives
// during the decode, keep the rows decoded so far.
DecodeResult DecodeGif(CRTFILE* stream, DecodedPicture& picture, InputArrived inputArrived);
