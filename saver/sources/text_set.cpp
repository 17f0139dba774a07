#include "sources/text_set.h"

#include <cstdint>
#include <cstring>
#include <new>

#include <win/windows.h>
#include <winhost/fnv_hash.h>

namespace {

// AnsiUpper's one-character form: the character in the low byte of the "pointer".
unsigned char UpperCharacter(unsigned char c) {
    return static_cast<unsigned char>(
        reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t{c}))));
}

}  // namespace

uint32_t TextSet::Hash(const char* text) const {
    uint32_t hash = winhost::Fnv1aBasis<uint32_t>();
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        unsigned char c = *p;
        // Without regard to case, letters beyond ASCII add nothing, so that every spelling
        // that lstrcmpi calls equal lands in the same place whatever the system's table does
        // with them; the others are upper-cased as the system does it.
        if (ignoreCase) {
            if (c >= 0x80) continue;
            c = UpperCharacter(c);
        }
        hash = winhost::Fnv1aStep(hash, c);
    }
    return hash;
}

bool TextSet::Same(const char* a, const char* b) const {
    return ignoreCase ? lstrcmpi(a, b) == 0 : std::strcmp(a, b) == 0;
}

bool TextSet::Contains(const char* text) const {
    if (!capacity) return false;
    for (uint32_t at = Hash(text) & (capacity - 1);; at = (at + 1) & (capacity - 1)) {
        if (!slots[at]) return false;
        if (Same(slots[at], text)) return true;
    }
}

bool TextSet::Grow() {
    uint32_t larger = capacity ? capacity * 2 : 64;
    const char** fresh = new (std::nothrow) const char*[larger]();
    if (!fresh) return false;
    for (uint32_t i = 0; i < capacity; ++i) {
        if (!slots[i]) continue;
        uint32_t at = Hash(slots[i]) & (larger - 1);
        while (fresh[at]) at = (at + 1) & (larger - 1);
        fresh[at] = slots[i];
    }
    delete[] slots;
    slots = fresh;
    capacity = larger;
    return true;
}

bool TextSet::Add(const char* text) {
    if (!usable) return false;
    // At most half full, so that a search meets an empty slot soon.
    if ((count + 1) * 2 > capacity && !Grow()) {
        usable = false;
        return false;
    }
    uint32_t at = Hash(text) & (capacity - 1);
    while (slots[at]) at = (at + 1) & (capacity - 1);
    slots[at] = text;
    ++count;
    return true;
}
