// Helpers shared by the dos tests: searches in both styles the programs use, and the
// CD-ROM extensions' drive list as a protected-mode program fetches it.
#pragma once

#include <string>
#include <vector>

#include <win/windows.h>

namespace dostest {

// Every name a search of `searchPattern` finds, with _dos_findfirst/_dos_findnext.
inline std::vector<std::string> FindAll(const std::string& searchPattern, unsigned attributes) {
    std::vector<std::string> names;
    _find_t found{};
    for (unsigned r = _dos_findfirst(searchPattern.c_str(), attributes, &found); r == 0;
         r = _dos_findnext(&found))
        names.push_back(found.name);
    return names;
}

// One step of the search through interrupt 21h, the way the 16-bit programs call it: set the
// disk transfer area to `record` (function 1Ah), then find first (4Eh) or next (4Fh).
inline bool DtaFind(_find_t* record, const char* searchPattern, unsigned attributes) {
    union REGS r {};
    struct SREGS s {};
    r.h.ah = 0x1A;
    s.ds = FP_SEG(record);
    r.x.dx = FP_OFF(record);
    intdosx(&r, &r, &s);
    r = {};
    if (searchPattern) {
        r.h.ah = 0x4E;
        r.x.cx = static_cast<uint16_t>(attributes);
        s.ds = FP_SEG(searchPattern);
        r.x.dx = FP_OFF(searchPattern);
    } else {
        r.h.ah = 0x4F;
    }
    intdosx(&r, &r, &s);
    return r.x.cflag == 0;
}

// The CD-ROM extensions' drive numbers (150Dh) through DPMI's simulated real-mode interrupt
// 2Fh, written into a fresh DOS block of `count` bytes: true when neither the DPMI call nor
// the interrupt failed.
inline bool DriveNumbersThroughDpmi(uint16_t count, std::vector<uint8_t>* numbers) {
    DWORD block = GlobalDosAlloc(count ? count : 1u);
    if (!block) return false;
    REALMODEREGS rm{};
    rm.eax = 0x150D;
    rm.es = HIWORD(block);
    union REGS r {};
    struct SREGS s {};
    r.x.ax = 0x0300;
    r.h.bl = 0x2F;
    s.es = FP_SEG(&rm);
    r.x.di = FP_OFF(&rm);
    int86x(0x31, &r, &r, &s);
    auto* bytes = static_cast<const uint8_t*>(MK_FP(LOWORD(block), 0));
    numbers->assign(bytes, bytes + count);
    GlobalDosFree(LOWORD(block));
    return r.x.cflag == 0 && (rm.flags & 1) == 0;
}

}  // namespace dostest
