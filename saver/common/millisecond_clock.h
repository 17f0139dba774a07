// The program's millisecond clock: elapsed real time since the program started, as an
// unsigned 32-bit number. Deadlines are compared unsigned and have passed when the clock
// is strictly greater.
#pragma once

#include <cstdint>

uint32_t MillisecondClock();

// True when `deadline` has passed: the clock is strictly greater.
inline bool ClockHasPassed(uint32_t now, uint32_t deadline) {
    return now > deadline;
}
