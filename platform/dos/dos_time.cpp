/*
 * Packs a host time, as local time, into two 16-bit words, clamped to the range they can hold.
 */
#include "dos/dos_time.h"

namespace winhost::dos {

void DosDateTime(time_t when, uint16_t* date, uint16_t* time) {
    std::tm tm{};
    if (!localtime_r(&when, &tm) || tm.tm_year < 80) {
        *date = (1 << 5) | 1;  // 1980-01-01 00:00:00, the first moment DOS can tell
        *time = 0;
        return;
    }
    // tm_year counts from 1900, so 207 is 2107, stored as 127, the most seven bits hold.
    if (tm.tm_year > 207) {
        *date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
        *time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
        return;
    }
    *date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    *time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

}  // namespace winhost::dos
