// The decoded-picture form every decoder gives: a 40-byte BITMAPINFOHEADER and its RGBQUAD
// colour table in `info`, the bottom-up pixel rows, each padded to a whole number of 32-bit
// words, in the movable block `bits`.
#pragma once

#include <cstdint>

#include <win/windows.h>

// A decoder's picture. `info` is a near-heap block (LocalAlloc, LMEM_FIXED) and `bits` a
// movable global block, both unlocked when the decoder returns. Whatever is set belongs to the
// caller, whatever the result: a decoder stores each block as soon as it exists.
struct DecodedPicture {
    BITMAPINFO* info = nullptr;
    HGLOBAL bits = nullptr;
};

enum class DecodeResult {
    kFailed,    // no picture this decoder reads, or damaged before its first row
    kDecoded,   // `info` and `bits` hold the picture (rows the data lacked stay colour 0)
    kNoMemory,  // a block could not be had
    // Photo CD only: the pack could be read, but the memory left is too little for the
    // colour reduction that 8-bit output needs later.
    kMemoryLow,
};

// Asked after each row a decoder finishes (and by the picture libraries while they work):
// true when the user has touched the keyboard or mouse, which ends the decode with the rows
// written so far.
using InputArrived = bool (*)();

// Spare bytes each loader adds after the pixel data of its block.
constexpr DWORD kBitmapSlack = 1024;
constexpr DWORD kGifSlack = 1;
constexpr DWORD kPcxSlack = 30;
constexpr DWORD kPhotoCdSlack = 1024;

// The display keeps a picture's width and height, and steps its wipes through them, in 16-bit
// numbers: a loader refuses a picture with a side longer than they hold.
constexpr int64_t kLongestPictureSide = 32767;
inline bool SidesFitDisplay(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kLongestPictureSide && height <= kLongestPictureSide;
}

// Bytes of one pixel row: its bit length rounded up to a multiple of 32 bits. Worked in 64
// bits so that no header value can wrap it.
inline uint64_t RowStride(uint64_t width, uint64_t bitCount) {
    return (width * bitCount + 31) / 32 * 4;
}

// A picture that would leave biClrUsed at 0 gets 2 to the power of its bit count, worked in
// 16 bits: 2, 16 and 256 for 1, 4 and 8 bits, and still 0 for 24 bits (no colour table).
inline void ApplyColourCountRule(BITMAPINFOHEADER& header) {
    if (header.biClrUsed == 0) {
        header.biClrUsed =
            header.biBitCount < 16 ? static_cast<uint16_t>(1u << header.biBitCount) : 0;
    }
}

// New keyboard, mouse-move or mouse-button input since the last question: the low word of
// the queue status, as the long steps store it in inputPending.
inline uint16_t NewInput() {
    return LOWORD(GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON));
}
