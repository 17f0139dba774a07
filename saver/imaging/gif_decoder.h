// The GIF decoder: the first image of a GIF 87a or 89a file, with the file's global colour
// table, as a 1-, 4- or 8-bit bottom-up bitmap.
#pragma once

#include <win/windows.h>

// Reads the GIF from the open file (through a buffered stream on a duplicate of its handle),
// stores the new `info` block into *info as soon as it exists, and returns the movable pixel
// block, or 0 when the file is no GIF this decoder reads or memory is short. Data that end
// early and input that arrives during the decode keep the rows decoded so far.
HGLOBAL DecodeGif(HFILE file, BITMAPINFO** info);
