// The state of a directory search, kept in the find record's 21 reserved bytes so that any
// number of searches run interleaved, each in the caller's own record:
//   byte 0       the drive number + 1 (0: the record holds no search; FFh: no drive letter)
//   bytes 1-11   the pattern in its 8 + 3 field form
//   byte 12      the attribute mask
//   bytes 13-16  the position of the next entry (little-endian)
//   bytes 17-20  the key of the folder in the search table (little-endian)
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include <win/dos.h>

namespace winhost::dos {

struct SearchState {
    uint8_t drive = 0;  // byte 0
    char fields[11] = {};
    uint8_t mask = 0;
    uint32_t position = 0;
    uint32_t key = 0;
};

inline void PutLittle32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline uint32_t GetLittle32(const char* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(p[i])} << (8 * i);
    return v;
}

inline SearchState ReadSearch(const _find_t& record) {
    SearchState s;
    s.drive = static_cast<uint8_t>(record.reserved[0]);
    std::memcpy(s.fields, record.reserved + 1, sizeof s.fields);
    s.mask = static_cast<uint8_t>(record.reserved[12]);
    s.position = GetLittle32(record.reserved + 13);
    s.key = GetLittle32(record.reserved + 17);
    return s;
}

inline void WriteSearch(const SearchState& s, _find_t* record) {
    record->reserved[0] = static_cast<char>(s.drive);
    std::memcpy(record->reserved + 1, s.fields, sizeof s.fields);
    record->reserved[12] = static_cast<char>(s.mask);
    PutLittle32(record->reserved + 13, s.position);
    PutLittle32(record->reserved + 17, s.key);
}

}  // namespace winhost::dos
