// lstr* and Ansi* string functions, in code page 1252. A NULL text is treated as empty
// (lstrlen) or leaves the call without effect, as Win32's guarded versions did.
#include <cstdint>
#include <cstring>

#include <win/kernel.h>

#include "ansi_case.h"

using namespace winhost;

namespace {

// A pointer with nothing set above its low 16 bits carries a character code instead of an address,
// Win32's convention for these calls. Null passes the test too.
bool IsSingleCharacter(LPCSTR text) {
    return (reinterpret_cast<uintptr_t>(text) >> 16) == 0;
}

// A packed character comes back converted inside the returned pointer value, while a real string
// is changed in place. The test must come first, since a packed character cannot be read through
// as an address.
LPSTR ConvertCase(LPSTR text, unsigned char (*convert)(unsigned char)) {
    if (IsSingleCharacter(text)) {
        auto c = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(text) & 0xFF);
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(convert(c)));
    }
    for (char* p = text; *p; ++p) *p = static_cast<char>(convert(static_cast<unsigned char>(*p)));
    return text;
}

}  // namespace

extern "C" {

// Null on either side returns null and leaves dest untouched. The caller must provide room for src
// and its NUL.
LPSTR WINAPI lstrcpyA(LPSTR dest, LPCSTR src) {
    if (!dest || !src) return nullptr;
    return std::strcpy(dest, src);
}

LPSTR WINAPI lstrcpynA(LPSTR dest, LPCSTR src, int maxLength) {
    if (!dest || maxLength <= 0) return dest;
    if (!src) src = "";
    int i = 0;
    // Stops one short of maxLength to leave room for the NUL: with maxLength 4, "HELLO" becomes
    // "HEL".
    for (; i < maxLength - 1 && src[i]; ++i) dest[i] = src[i];
    dest[i] = '\0';
    return dest;
}

LPSTR WINAPI lstrcatA(LPSTR dest, LPCSTR src) {
    if (!dest || !src) return nullptr;
    return std::strcat(dest, src);
}

int WINAPI lstrlenA(LPCSTR text) {
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) {
    if (!a) a = "";
    if (!b) b = "";
    for (;; ++a, ++b) {
        // Going through unsigned char keeps codes above 127 from turning negative.
        int ca = AnsiToLower(static_cast<unsigned char>(*a));
        int cb = AnsiToLower(static_cast<unsigned char>(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

int WINAPI lstrcmpA(LPCSTR a, LPCSTR b) {
    int folded = lstrcmpiA(a, b);
    if (folded != 0) return folded;
    if (!a) a = "";
    if (!b) b = "";
    // Same letters: the first difference in case decides, lower case first.
    for (; *a; ++a, ++b) {
        // Watching only a for the end is enough, because the folded comparison has shown that both
        // texts end together.
        if (*a == *b) continue;
        bool aLower = AnsiToUpper(static_cast<unsigned char>(*a)) != static_cast<unsigned char>(*a);
        return aLower ? -1 : 1;
    }
    return 0;
}

LPSTR WINAPI AnsiUpper(LPSTR text) {
    return ConvertCase(text, AnsiToUpper);
}

LPSTR WINAPI AnsiLower(LPSTR text) {
    return ConvertCase(text, AnsiToLower);
}

// Converts exactly length bytes, so a NUL inside the buffer does not stop it.
UINT WINAPI AnsiUpperBuff(LPSTR text, UINT length) {
    if (!text) return 0;
    for (UINT i = 0; i < length; ++i)
        text[i] = static_cast<char>(AnsiToUpper(static_cast<unsigned char>(text[i])));
    return length;
}

UINT WINAPI AnsiLowerBuff(LPSTR text, UINT length) {
    if (!text) return 0;
    for (UINT i = 0; i < length; ++i)
        text[i] = static_cast<char>(AnsiToLower(static_cast<unsigned char>(text[i])));
    return length;
}

// Code page 1252 has one byte per character.
LPSTR WINAPI AnsiNext(LPCSTR current) {
    // At the terminator the pointer stays put, so a walk cannot step past the end.
    if (!current) return nullptr;
    return const_cast<LPSTR>(*current ? current + 1 : current);
}

LPSTR WINAPI AnsiPrev(LPCSTR start, LPCSTR current) {
    if (!current) return nullptr;
    return const_cast<LPSTR>(current > start ? current - 1 : current);
}

}  // extern "C"
