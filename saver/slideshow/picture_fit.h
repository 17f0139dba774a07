// Fitting a picture to the screen in a front-end run: every picture, not only Photo CD's, is
// resampled smoothly (bilinear) to the largest size the screen holds with its proportions
// kept, enlarged at most twice its own size. The slide then shows the fitted copy at its own
// size, wipes included.
#pragma once

#include <win/windows.h>

constexpr int kLargestEnlargement = 2;

// Replaces `info` and `bits` with the fitted copy (24 bits a pixel), freeing the originals.
// False, with both left as they were, for a picture that already fits its size, one this
// cannot read (compressed rows, fewer than 8 or more than 32 bits a pixel) or too little
// memory.
bool FitToScreenSmoothly(BITMAPINFO*& info, HGLOBAL& bits, int screenWidth, int screenHeight);
