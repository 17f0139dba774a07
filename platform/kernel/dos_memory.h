// Conventional memory, as GlobalDosAlloc hands it out: what the simulated real-mode services
// (the DPMI interrupt calls of the mscdex area) use to reach a program's buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace winhost {

// The host memory behind the real-mode address segment:offset, when a block from
// GlobalDosAlloc covers it; *bytesLeft (when given) receives the bytes from there to the
// block's end. nullptr when no live block covers the address.
void* DosMemoryAt(uint16_t segment, uint16_t offset, size_t* bytesLeft = nullptr);

}  // namespace winhost
