// The ternary raster operations the drawing calls combine pixels with: destination, source
// (or pattern), the mask of bits a pixel has, and the value of white.
#pragma once

#include <cstdint>

#include <win/gdi.h>

namespace winhost::gdi {

// `otherwise` is the result of an operation not listed: pictures are copied, shapes and
// blits of unknown operations leave the destination.
inline uint32_t RasterOp(DWORD rop, uint32_t dest, uint32_t source, uint32_t all, uint32_t white,
                         uint32_t otherwise) {
    switch (rop) {
        case SRCCOPY:
        case PATCOPY:
            return source;
        case SRCPAINT:
            return (dest | source) & all;
        case SRCAND:
            return dest & source & all;
        case SRCINVERT:
        case PATINVERT:
            return (dest ^ source) & all;
        case NOTSRCCOPY:
            return ~source & all;
        case DSTINVERT:
            return ~dest & all;
        case BLACKNESS:
            return 0;
        case WHITENESS:
            return white;
        default:
            return otherwise;
    }
}

}  // namespace winhost::gdi
