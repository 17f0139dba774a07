// The machine's ANSI code page (1252), as texts that come in UTF-16 are turned into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace winhost {

// UTF-16 (little endian, as in a file) to the machine's ANSI code page (1252); characters
// it has no code for become "?".
std::string AnsiFromUtf16(const uint8_t* units, size_t count);

}  // namespace winhost
