// The directory search that _dos_findfirst/_dos_findnext and interrupt 21h share.
#pragma once

#include <win/windows.h>

namespace win16 {

unsigned FindFirst(const char* path, unsigned attributes, _find_t* record);
unsigned FindNext(_find_t* record);

}  // namespace win16
