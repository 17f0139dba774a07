// Drawing a device-independent bitmap with every read bounded: the header block and the
// pixel block come with their sizes. StretchDIBits and SetDIBitsToDevice call this with the
// sizes the header promises; the fuzz target calls it with the sizes it really has.
#pragma once

#include <win/gdi.h>

#include <cstddef>

#include <winhost/visibility.h>

namespace winhost::gdi {

struct DibRequest {
    int xDest = 0, yDest = 0, destWidth = 0, destHeight = 0;
    int xSrc = 0, ySrc = 0, srcWidth = 0, srcHeight = 0;  // ySrc from the bottom (bottom-up)
    UINT colourUse = DIB_RGB_COLORS;
    DWORD rop = SRCCOPY;
    bool band = false;  // SetDIBitsToDevice: the bits hold only scan lines [startScan, +scanLines)
    UINT startScan = 0;
    UINT scanLines = 0;
};

// Returns the number of scan lines drawn (as the public calls report them), 0 on failure.
WINHOST_TREE_CALL int DrawDibBounded(HDC dc, const DibRequest& request, const void* info,
                                     size_t infoSize, const void* bits, size_t bitsSize);

// The size of the header and colour table a BITMAPINFO holds (for the public calls, which
// get no size), and the size of the pixel block its header promises; 0 when the header is
// not one we draw.
size_t DibInfoSize(const void* info, UINT colourUse);
size_t DibBitsSize(const void* info);

}  // namespace winhost::gdi
