// Directory search over caller-owned find records (search_record.h holds the record's
// state).
#pragma once

#include <win/dos.h>

namespace winhost::dos {

unsigned FindFirst(const char* searchPattern, unsigned attributes, _find_t* record);
unsigned FindNext(_find_t* record);

}  // namespace winhost::dos
