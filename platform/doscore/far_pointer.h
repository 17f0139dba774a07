// Far pointers for the interrupt calls: a 16-bit selector and a 16-bit offset that stand
// for host memory. FP_SEG hands out one selector per 64 KB of host address space (so that
// pointers into the same 64 KB share a selector, as pointers into one segment did), and
// MK_FP turns a selector and an offset back into the host address, also for the selectors
// of GlobalDosAlloc's blocks (the target's own). The core's selectors have the low bits 6
// and the target's 7, so the two never clash.
#pragma once

#include <cstddef>
#include <cstdint>

namespace winhost::dos {

uint16_t SelectorOf(const volatile void* pointer);
uint16_t OffsetOf(const volatile void* pointer);
// nullptr for selector 0 or an unknown selector.
void* FarToHost(uint16_t selector, uint16_t offset);

// Which addresses a segment register holds: protected-mode selectors (a program's own
// interrupt calls) or real-mode segments (the calls DPMI simulates in real mode, which reach
// conventional memory from GlobalDosAlloc).
enum class AddressSpace { Protected, Real };

// Host memory for segment:offset when `bytes` bytes can be reached there; nullptr otherwise.
// (For the selectors FP_SEG hands out, the program vouches for the length.)
void* HostAddress(AddressSpace space, uint16_t segment, uint16_t offset, size_t bytes);

}  // namespace winhost::dos
