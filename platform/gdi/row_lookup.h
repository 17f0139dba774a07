// Rows of 8-bit pixels through a colour table: the unscaled picture copy on a palette
// screen (index to hardware slot) and on a true-colour screen (index to 0x00RRGGBB).
#pragma once

#include <cstddef>
#include <cstdint>

namespace winhost::gdi {

// Tables that leave every index as it is: the rows are then copied as they are.
bool IsIdentityTable(const uint8_t* table);
void LookupBytes(const uint8_t* in, const uint8_t* table, uint8_t* out, size_t count);
void LookupColours(const uint8_t* in, const uint32_t* table, uint32_t* out, size_t count);

}  // namespace winhost::gdi
