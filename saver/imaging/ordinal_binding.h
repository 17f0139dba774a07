// Binding a call of an outside library by its ordinal, as the saver binds PCDLIB and PICLIB.
#pragma once

#include <cstdint>

#include <win/windows.h>

template <class Call>
void BindOrdinal(HMODULE library, uint16_t ordinal, Call& call) {
    // Through void(*)(), the one function type every other may be cast to and from.
    call = reinterpret_cast<Call>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, MAKEINTRESOURCE(ordinal))));
}
