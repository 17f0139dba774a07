#include "sources/shuffle_order.h"

#include <win/windows.h>

namespace {

constexpr int kRounds = 4;

// A 32-bit mix with full avalanche (each input bit flips each output bit about half the time).
uint32_t Mix(uint32_t value) {
    value ^= value >> 16;
    value *= 0x7FEB352Du;
    value ^= value >> 15;
    value *= 0x846CA68Bu;
    value ^= value >> 16;
    return value;
}

// One pass of the network over a domain of 2^(2*half) numbers.
uint32_t Feistel(uint32_t value, int half, uint32_t key) {
    const uint32_t mask = (1u << half) - 1;
    uint32_t left = value >> half;
    uint32_t right = value & mask;
    for (int round = 0; round < kRounds; ++round) {
        uint32_t next = left ^ (Mix(right ^ Mix(key + static_cast<uint32_t>(round))) & mask);
        left = right;
        right = next;
    }
    return left << half | right;
}

// Reads a decimal number up to `stop`; false when there is none or it is out of range.
bool ReadNumber(const char*& text, char stop, uint32_t* value) {
    uint64_t number = 0;
    const char* start = text;
    while (*text >= '0' && *text <= '9') {
        number = number * 10 + static_cast<uint64_t>(*text - '0');
        if (number > 0xFFFFFFFFu) return false;
        ++text;
    }
    if (text == start || *text != stop) return false;
    if (stop != '\0') ++text;
    *value = static_cast<uint32_t>(number);
    return true;
}

}  // namespace

int32_t PermutedIndex(int32_t index, int32_t size, uint32_t key) {
    if (size <= 1 || index < 0 || index >= size) return index;
    int bits = 2;
    while (bits < 31 && (int64_t{1} << bits) < size) ++bits;
    if (bits % 2 != 0) ++bits;
    // The domain is less than four times the size, so a walk takes under four passes on
    // average; as a permutation of the domain, the walk always comes back inside.
    uint32_t value = static_cast<uint32_t>(index);
    do {
        value = Feistel(value, bits / 2, key);
    } while (value >= static_cast<uint32_t>(size));
    return static_cast<int32_t>(value);
}

void ShuffleOrder::Restore(const char* text) {
    segmentCount = 0;
    key = 0;
    if (text == nullptr) return;
    // "KEY;SIZE:POSITION;SIZE:POSITION..."
    const char* cursor = text;
    uint32_t readKey = 0;
    if (!ReadNumber(cursor, ';', &readKey)) return;
    Segment read[kShuffleSegments];
    int count = 0;
    while (*cursor != '\0') {
        uint32_t size = 0, position = 0;
        if (count == kShuffleSegments || !ReadNumber(cursor, ':', &size)) return;
        const char* end = cursor;
        while (*end >= '0' && *end <= '9') ++end;
        if (!ReadNumber(cursor, *end == ';' ? ';' : '\0', &position)) return;
        if (size == 0 || size > INT32_MAX || position > size) return;
        read[count++] = {static_cast<int32_t>(size), static_cast<int32_t>(position)};
    }
    int64_t covered = 0;
    for (int i = 0; i < count; ++i) covered += read[i].size;
    if (count == 0 || covered > INT32_MAX) return;
    key = readKey;
    segmentCount = count;
    for (int i = 0; i < count; ++i) segments[i] = read[i];
}

void ShuffleOrder::Describe(char* text, int size) const {
    if (size <= 0) return;
    char line[kShuffleTextSize];
    int length = wsprintf(line, "%lu;", static_cast<DWORD>(key));
    for (int i = 0; i < segmentCount; ++i)
        length +=
            wsprintf(line + length, "%ld:%ld%s", static_cast<LONG>(segments[i].size),
                     static_cast<LONG>(segments[i].position), i + 1 < segmentCount ? ";" : "");
    lstrcpyn(text, line, size);
}

int32_t ShuffleOrder::CycleSize() const {
    int32_t size = 0;
    for (int i = 0; i < segmentCount; ++i) size += segments[i].size;
    return size;
}

int32_t ShuffleOrder::Given() const {
    int32_t given = 0;
    for (int i = 0; i < segmentCount; ++i) given += segments[i].position;
    return given;
}

void ShuffleOrder::StartCycle(int32_t total, uint32_t freshKey) {
    key = Mix(freshKey ^ key);
    segmentCount = 1;
    segments[0] = {total, 0};
}

// Pictures beyond the cycle's numbers were catalogued since it began: they become a segment
// of their own, or widen the last one while none of its pictures has been given.
void ShuffleOrder::TakeInNewPictures(int32_t total) {
    int32_t covered = CycleSize();
    if (total <= covered || segmentCount == 0) return;
    Segment& last = segments[segmentCount - 1];
    if (last.position == 0) {
        last.size += total - covered;
    } else if (segmentCount < kShuffleSegments) {
        segments[segmentCount++] = {total - covered, 0};
    }
    // With every segment in use the rest wait for the next cycle.
}

int32_t ShuffleOrder::Next(int32_t total, uint32_t freshKey) {
    if (total <= 0) return -1;
    if (segmentCount == 0) StartCycle(total, freshKey);
    TakeInNewPictures(total);
    // Each pass either gives a number or uses one up, so the walk ends within a cycle and a
    // fresh cycle of `total` pictures gives one at once.
    for (int cycles = 0; cycles < 2;) {
        int32_t remaining = CycleSize() - Given();
        if (remaining <= 0) {
            StartCycle(total, freshKey);
            ++cycles;
            continue;
        }
        // The segment by its share of what remains, so new pictures mix with the unseen.
        uint32_t draw = Mix(key ^ Mix(static_cast<uint32_t>(Given()) + 0x9E3779B9u)) %
                        static_cast<uint32_t>(remaining);
        int32_t base = 0;
        for (int i = 0; i < segmentCount; ++i) {
            Segment& s = segments[i];
            uint32_t left = static_cast<uint32_t>(s.size - s.position);
            if (draw >= left) {
                draw -= left;
                base += s.size;
                continue;
            }
            int32_t index = base + PermutedIndex(s.position, s.size, Mix(key + uint32_t(i)));
            ++s.position;
            if (index < total) return index;
            break;  // a picture gone since: the next draw
        }
    }
    return -1;
}
