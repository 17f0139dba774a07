// The shuffle: every catalogued picture once, in a random order, before any is shown again.
// The order is a keyed permutation of the picture numbers, computed a number at a time, so
// that a library of any size costs a few dozen bytes; its place is kept as a short text in
// control.ini so that the next run goes on where this one stopped. Pictures catalogued
// later join the unseen part as a segment of their own; numbers beyond the catalog's total
// (pictures gone since) are passed over.
#pragma once

#include <cstdint>

// A permutation of 0 .. size-1 chosen by `key`: a balanced Feistel network on the smallest
// even number of bits that holds `size`, walked again while the result is out of range.
int32_t PermutedIndex(int32_t index, int32_t size, uint32_t key);

constexpr int kShuffleSegments = 32;
constexpr int kShuffleTextSize = 16 + kShuffleSegments * 24;

class ShuffleOrder {
  public:
    // The place kept by an earlier run ("" or a text that does not read: a new cycle).
    void Restore(const char* text);
    // The place as Restore reads it back.
    void Describe(char* text, int size) const;

    // The number of the next picture of a catalog of `total` (its numbers in catalog
    // order), or -1 when it holds none. `freshKey` keys a cycle that starts here.
    int32_t Next(int32_t total, uint32_t freshKey);

    // The pictures the current cycle covers, and how many of them it has given.
    int32_t CycleSize() const;
    int32_t Given() const;

  private:
    struct Segment {
        int32_t size;
        int32_t position;
    };
    void StartCycle(int32_t total, uint32_t freshKey);
    void TakeInNewPictures(int32_t total);

    uint32_t key = 0;
    int segmentCount = 0;
    Segment segments[kShuffleSegments] = {};
};
