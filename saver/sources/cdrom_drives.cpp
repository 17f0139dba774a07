// The CD-ROM extensions answer on the multiplex interrupt 2Fh; their drive list is written
// into conventional memory, so that call goes through DPMI's simulated real-mode interrupt.
#include "sources/cdrom_drives.h"

#include <cstring>

#include <win/windows.h>

namespace {

constexpr int kMultiplex = 0x2F;
constexpr int kDpmi = 0x31;

}  // namespace

int16_t CdromDriveCount() {
    union REGS regs {};
    regs.x.ax = 0x1100;  // installation check of the redirector, which the extensions answer
    int86(kMultiplex, &regs, &regs);
    if (regs.h.al != 0xFF) return 0;

    regs = {};
    regs.x.ax = 0x1500;
    regs.x.bx = 0;
    int86(kMultiplex, &regs, &regs);
    int16_t count = static_cast<int16_t>(regs.x.bx);

    regs = {};
    regs.x.ax = 0x150C;
    int86(kMultiplex, &regs, &regs);
    if (regs.h.bh < 2) return -1;
    return count;
}

int16_t ListCdromDriveLetters(char* letters) {
    letters[0] = '\0';
    union REGS regs {};
    regs.x.ax = 0x1500;
    regs.x.bx = 0;
    int86(kMultiplex, &regs, &regs);
    uint16_t count = regs.x.bx;
    if (count == 0) return 0;
    if (count > 26) count = 26;

    DWORD block = GlobalDosAlloc(count);
    if (!block) return 0;
    uint16_t selector = LOWORD(block);
    uint16_t segment = HIWORD(block);

    REALMODEREGS call{};
    call.eax = 0x150D;
    call.es = segment;
    call.ebx = 0;
    union REGS dpmi {};
    struct SREGS segments {};
    segread(&segments);
    dpmi.x.ax = 0x0300;  // simulate a real-mode interrupt
    dpmi.h.bl = kMultiplex;
    dpmi.h.bh = 0;
    dpmi.x.cx = 0;
    segments.es = FP_SEG(&call);
    dpmi.x.di = FP_OFF(&call);
    int86x(kDpmi, &dpmi, &dpmi, &segments);

    uint8_t numbers[26];
    const auto* drives = static_cast<const uint8_t*>(MK_FP(selector, 0));
    if (drives)
        std::memcpy(numbers, drives, count);
    else
        count = 0;
    GlobalDosFree(selector);

    // DOS's list of lists: the byte at offset 21h is the number of drive letters it provides.
    regs = {};
    segments = {};
    regs.h.ah = 0x52;
    int86x(0x21, &regs, &regs, &segments);
    const auto* listOfLists = static_cast<const uint8_t*>(MK_FP(segments.es, regs.x.bx));
    uint8_t lastDrive = listOfLists ? listOfLists[0x21] : 0;

    int16_t kept = 0;
    for (uint16_t i = 0; i < count; ++i)
        if (numbers[i] < lastDrive) letters[kept++] = static_cast<char>('A' + numbers[i]);
    letters[kept] = '\0';
    return kept;
}

int16_t ReadVolumeLabel(char letter, char* out, int16_t maximum) {
    char pattern[8] = {letter, ':', '\\', '*', '.', '*', '\0'};
    struct _find_t entry {};
    if (_dos_findfirst(pattern, _A_VOLID, &entry) != 0) return -1;
    // Some drives answer a label search with their first file; that is no label.
    if (std::strcmp(entry.name, "control.ini") == 0 || std::strcmp(entry.name, "CONTROL.INI") == 0)
        return -1;
    char label[13];
    lstrcpyn(label, entry.name, sizeof label);
    // DOS keeps labels in 8.3 form: drop the last dot so the label reads as typed.
    char* dot = std::strrchr(label, '.');
    if (dot) std::memmove(dot, dot + 1, std::strlen(dot + 1) + 1);
    lstrcpyn(out, label, maximum + 1);
    return static_cast<int16_t>(lstrlen(out));
}
