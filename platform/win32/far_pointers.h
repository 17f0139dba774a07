// The memory behind a selector and offset, for the interrupt calls that take pointers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win16 {

// The address of `bytes` bytes at selector:offset (a real-mode segment of a DOS block is
// the same number as its selector); nullptr when the selector is unknown or the bytes run
// past its block.
void* FarToPointer(uint16_t selector, uint16_t offset, size_t bytes);

}  // namespace win16
