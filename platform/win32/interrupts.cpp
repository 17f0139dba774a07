// The software interrupts the programs call through int86, int86x, intdos and intdosx,
// answered from Win32. Pointers travel as selector:offset (FP_SEG / FP_OFF); int86 and
// intdos pass no segment registers, so a function that needs a pointer fails there.
//
// Interrupt 21h: 0Eh select drive, 19h current drive, 1Ah set the disk transfer area, 2Fh
// get it, 36h free space, 3Bh change folder, 4Eh find first, 4Fh find next, 52h list of
// lists (LASTDRIVE at offset 21h), 57h/00h file date and time. Others: carry, AX = 1.
// Interrupt 2Fh: the CD-ROM extensions (cdrom_extensions.cpp). Interrupt 31h: DPMI 0300h,
// a real-mode interrupt 2Fh with its register record at ES:DI.
#include <win/windows.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "cdrom_extensions.h"
#include "dos_find.h"
#include "far_pointers.h"

namespace {

constexpr size_t kLongestPath = 260;
constexpr uint8_t kLastDrive = 26;  // Windows gives DOS programs every letter up to Z

struct DosState {
    std::mutex mutex;
    uint16_t dtaSegment = 0;  // 0: the default transfer area below
    uint16_t dtaOffset = 0;
    alignas(16) char defaultDta[128] = {};
    // The list of lists, with room before the pointer DOS hands out (it has fields at
    // negative offsets).
    alignas(16) uint8_t listOfLists[0x80] = {};
};

DosState& State() {
    static DosState* state = new DosState;
    return *state;
}

void Fail(REGS& r, uint16_t code) {
    r.x.ax = code;
    r.x.cflag = 1;
}

bool ReadText(uint16_t segment, uint16_t offset, std::string* text) {
    auto* p = static_cast<const char*>(win16::FarToPointer(segment, offset, 1));
    if (!p) return false;
    size_t n = strnlen(p, kLongestPath + 1);
    if (n > kLongestPath) return false;
    text->assign(p, n);
    return true;
}

_find_t* Dta() {
    DosState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.dtaSegment == 0) return reinterpret_cast<_find_t*>(s.defaultDta);
    return static_cast<_find_t*>(win16::FarToPointer(s.dtaSegment, s.dtaOffset, sizeof(_find_t)));
}

int CurrentDrive() {  // 0 = A
    char folder[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(sizeof folder, folder);
    if (n == 0 || n >= sizeof folder || folder[1] != ':') return 2;
    return (folder[0] | 0x20) - 'a';
}

// DOS counts clusters in 16 bits: a larger disk shows its first 65,535 clusters.
void FreeSpace(REGS& r) {
    int drive = r.h.dl == 0 ? CurrentDrive() : r.h.dl - 1;
    char root[4] = {static_cast<char>('A' + drive), ':', '\\', '\0'};
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, totalClusters;
    if (drive < 0 || drive >= 26 ||
        !GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters,
                           &totalClusters)) {
        r.x.ax = 0xFFFF;
        return;
    }
    r.x.ax = static_cast<uint16_t>(std::min<DWORD>(sectorsPerCluster, 0xFFFF));
    r.x.bx = static_cast<uint16_t>(std::min<DWORD>(freeClusters, 0xFFFF));
    r.x.cx = static_cast<uint16_t>(std::min<DWORD>(bytesPerSector, 0xFFFF));
    r.x.dx = static_cast<uint16_t>(std::min<DWORD>(totalClusters, 0xFFFF));
}

void DosInterrupt(REGS& r, SREGS& s) {
    r.x.cflag = 0;
    switch (r.h.ah) {
        case 0x0E: {
            char root[3] = {static_cast<char>('A' + r.h.dl), ':', '\0'};
            if (r.h.dl < 26) SetCurrentDirectoryA(root);
            r.h.al = kLastDrive;
            break;
        }
        case 0x19:
            r.h.al = static_cast<uint8_t>(CurrentDrive());
            break;
        case 0x1A: {
            DosState& st = State();
            std::lock_guard lock(st.mutex);
            st.dtaSegment = s.ds;
            st.dtaOffset = r.x.dx;
            break;
        }
        case 0x2F: {
            DosState& st = State();
            std::lock_guard lock(st.mutex);
            if (st.dtaSegment == 0) {
                s.es = win16_FP_SEG(st.defaultDta);
                r.x.bx = win16_FP_OFF(st.defaultDta);
            } else {
                s.es = st.dtaSegment;
                r.x.bx = st.dtaOffset;
            }
            break;
        }
        case 0x36:
            FreeSpace(r);
            break;
        case 0x3B: {
            std::string path;
            if (!ReadText(s.ds, r.x.dx, &path) || !SetCurrentDirectoryA(path.c_str())) Fail(r, 3);
            break;
        }
        case 0x4E: {
            std::string pattern;
            _find_t* dta = Dta();
            if (!dta || !ReadText(s.ds, r.x.dx, &pattern)) return Fail(r, 3);
            unsigned result = win16::FindFirst(pattern.c_str(), r.x.cx, dta);
            if (result) return Fail(r, static_cast<uint16_t>(result));
            r.x.ax = 0;
            break;
        }
        case 0x4F: {
            _find_t* dta = Dta();
            if (!dta) return Fail(r, 18);
            unsigned result = win16::FindNext(dta);
            if (result) return Fail(r, static_cast<uint16_t>(result));
            r.x.ax = 0;
            break;
        }
        case 0x52: {
            DosState& st = State();
            std::lock_guard lock(st.mutex);
            uint8_t* list = st.listOfLists + 0x10;
            list[0x21] = kLastDrive;
            s.es = win16_FP_SEG(list);
            r.x.bx = win16_FP_OFF(list);
            break;
        }
        case 0x57: {
            if (r.h.al != 0) return Fail(r, 1);
            unsigned date, time;
            if (win16_dos_getftime(static_cast<int16_t>(r.x.bx), &date, &time) != 0)
                return Fail(r, 6);
            r.x.cx = static_cast<uint16_t>(time);
            r.x.dx = static_cast<uint16_t>(date);
            break;
        }
        default:
            Fail(r, 1);
            break;
    }
}

int Interrupt(int number, union REGS* in, union REGS* out, struct SREGS* segments) {
    REGS r = *in;
    SREGS s = segments ? *segments : SREGS{};
    r.x.cflag = 0;
    switch (number) {
        case 0x21:
            DosInterrupt(r, s);
            break;
        case 0x2F:
            if (!win16::MultiplexInterrupt(r, s)) Fail(r, 9);
            break;
        case 0x31:
            win16::DpmiInterrupt(r, s);
            break;
        default:
            r.x.cflag = 1;
            break;
    }
    *out = r;
    if (segments) *segments = s;
    return r.x.ax;
}

}  // namespace

extern "C" {

int win16_int86(int interruptNumber, union REGS* in, union REGS* out) {
    return Interrupt(interruptNumber, in, out, nullptr);
}

int win16_int86x(int interruptNumber, union REGS* in, union REGS* out, struct SREGS* segments) {
    return Interrupt(interruptNumber, in, out, segments);
}

int win16_intdos(union REGS* in, union REGS* out) {
    return Interrupt(0x21, in, out, nullptr);
}

int win16_intdosx(union REGS* in, union REGS* out, struct SREGS* segments) {
    return Interrupt(0x21, in, out, segments);
}

// There are no segment registers to read on Win32: the program sets the ones it passes.
void win16_segread(struct SREGS* segments) {
    if (segments) *segments = SREGS{};
}

}  // extern "C"
