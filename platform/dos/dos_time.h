// DOS dates and times: local time, two-second steps, 1980 to 2107.
#pragma once

#include <cstdint>
#include <ctime>

namespace winhost::dos {

void DosDateTime(time_t when, uint16_t* date, uint16_t* time);

}  // namespace winhost::dos
