// Colours for a true-colour picture on a palette display: at most `maximum` colours chosen
// from the picture itself (its own colours when it has no more than that, else a median cut
// of its colour histogram), and the picture's pixels as indices into them.
#pragma once

#include <cstdint>

#include <win/windows.h>

constexpr int kMaximumReducedColours = 254;

// Reads the 16-, 24- or 32-bit uncompressed bottom-up rows `bits` described by `header`
// and writes 8-bit bottom-up rows (stride rounded up to 32 bits) into `indices`, which holds
// IndexedRowStride(width) * height bytes. Fills `palette` (room for `maximum` entries) and
// returns the number of colours, or 0 when the picture is not of a kind it reads or the
// working memory cannot be had.
int ReduceColours(const BITMAPINFOHEADER& header, const BYTE* bits, uint32_t bitsSize, int maximum,
                  RGBQUAD* palette, BYTE* indices);

// Bytes in one 8-bit row of `width` pixels, padded to 32 bits.
uint32_t IndexedRowStride(int32_t width);
