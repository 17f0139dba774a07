/*
 * Narrows the run time library's `_clock` reading to an unsigned 32-bit value.
 */
#include "common/millisecond_clock.h"

#include <win/windows.h>

uint32_t MillisecondClock() {
    return static_cast<uint32_t>(_clock());
}
