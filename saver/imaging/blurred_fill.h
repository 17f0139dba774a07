// The backdrop of a picture that leaves bars beside or above it: the picture itself, scaled
// to cover the whole screen, blurred and darkened, so that the bars show its own colours
// instead of black.
#pragma once

#include <cstdint>

#include <win/windows.h>

// A 24-bit bottom-up bitmap of its own: `header` with its pixel rows in `bits`.
class BlurredFill {
  public:
    BlurredFill() = default;
    ~BlurredFill();
    BlurredFill(const BlurredFill&) = delete;
    BlurredFill& operator=(const BlurredFill&) = delete;

    // Made from an uncompressed picture of 1, 4, 8, 16, 24 or 32 bits (with its colour table
    // when it has one), `width` x `height` pixels large; false, with nothing made, for any
    // other picture or when memory is short.
    bool Make(const BITMAPINFO* source, const void* sourceBits, int32_t width, int32_t height);

    BITMAPINFO header = {};
    uint8_t* bits = nullptr;
};
