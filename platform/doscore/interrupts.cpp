// The software interrupts programs call through int86, int86x, intdos and intdosx: DOS's
// interrupt 21h (the functions below), the multiplex interrupt 2Fh (the CD-ROM extensions)
// and DPMI's interrupt 31h. Pointers travel as selector:offset (FP_SEG / FP_OFF); int86 and
// intdos, which take no segment registers, pass 0, so a function that needs a pointer
// fails there with carry set.
//
// Interrupt 21h: 0Eh select drive, 19h current drive, 1Ah set the disk transfer area,
// 2Fh get it, 36h free space, 3Bh change folder, 3Dh open, 3Eh close, 47h current folder,
// 4Eh find first, 4Fh find next, 52h list of lists, 57h/00h file date and time. Others:
// carry set, AX = 1 (invalid function).
#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include <win/dos.h>
#include <win/windows.h>

#include "doscore/cdrom_extensions.h"
#include "doscore/dpmi.h"
#include "doscore/far_pointer.h"
#include "doscore/find.h"
#include "doscore/services.h"

namespace winhost::dos {
namespace {

constexpr size_t kLongestPath = 260;

struct DosState {
    std::mutex mutex;
    uint16_t dtaSegment = 0;  // 0: the default transfer area below
    uint16_t dtaOffset = 0;
    alignas(16) char defaultDta[128] = {};
    // The list of lists, with room before the pointer DOS hands out (it has fields at
    // negative offsets) and the LASTDRIVE byte at offset 21h.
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

// The NUL-terminated text at DS:DX (or another register pair), at most kLongestPath long.
bool ReadText(uint16_t segment, uint16_t offset, std::string* text) {
    auto* p = static_cast<const char*>(FarToHost(segment, offset));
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
    return static_cast<_find_t*>(FarToHost(s.dtaSegment, s.dtaOffset));
}

void DosInterrupt(REGS& r, SREGS& s) {
    r.x.cflag = 0;
    switch (r.h.ah) {
        case 0x0E:
            services::SelectDrive(r.h.dl);
            r.h.al = static_cast<uint8_t>(services::LastDrive());
            break;
        case 0x19:
            r.h.al = static_cast<uint8_t>(services::CurrentDrive());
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
                s.es = SelectorOf(st.defaultDta);
                r.x.bx = OffsetOf(st.defaultDta);
            } else {
                s.es = st.dtaSegment;
                r.x.bx = st.dtaOffset;
            }
            break;
        }
        case 0x36: {
            int drive = r.h.dl == 0 ? services::CurrentDrive() : r.h.dl - 1;
            DiskCounts c;
            if (!services::DriveCounts(drive, &c)) {
                r.x.ax = 0xFFFF;
                break;
            }
            r.x.ax = c.sectorsPerCluster;
            r.x.bx = c.availableClusters;
            r.x.cx = c.bytesPerSector;
            r.x.dx = c.totalClusters;
            break;
        }
        case 0x3B: {
            std::string path;
            if (!ReadText(s.ds, r.x.dx, &path) || !services::ChangeFolder(path)) Fail(r, 3);
            break;
        }
        case 0x3D: {
            std::string path;
            if (!ReadText(s.ds, r.x.dx, &path)) return Fail(r, 3);
            HFILE file = _lopen(path.c_str(), r.h.al);
            if (file == HFILE_ERROR) return Fail(r, static_cast<uint16_t>(GetLastError()));
            // A handle DOS cannot give back in 16 bits is one file too many for it.
            if (file < 0 || file > 0xFFFF) {
                _lclose(file);
                return Fail(r, 4);
            }
            r.x.ax = static_cast<uint16_t>(file);
            break;
        }
        case 0x3E:
            if (_lclose(static_cast<HFILE>(r.x.bx)) == HFILE_ERROR) Fail(r, 6);
            break;
        case 0x47: {
            int drive = r.h.dl == 0 ? services::CurrentDrive() : r.h.dl - 1;
            auto* out = static_cast<char*>(FarToHost(s.ds, r.x.si));
            if (!out) return Fail(r, 15);
            std::optional<std::string> folder = services::CurrentFolder(drive);
            if (!folder) return Fail(r, 15);
            folder->resize(std::min<size_t>(folder->size(), 63));
            std::memcpy(out, folder->c_str(), folder->size() + 1);
            r.x.ax = 0x0100;
            break;
        }
        case 0x4E: {
            std::string searchPattern;
            _find_t* dta = Dta();
            if (!dta) return Fail(r, 3);
            if (!ReadText(s.ds, r.x.dx, &searchPattern)) return Fail(r, 3);
            unsigned result = FindFirst(searchPattern.c_str(), r.x.cx, dta);
            if (result) return Fail(r, static_cast<uint16_t>(result));
            r.x.ax = 0;
            break;
        }
        case 0x4F: {
            _find_t* dta = Dta();
            if (!dta) return Fail(r, 18);
            unsigned result = FindNext(dta);
            if (result) return Fail(r, static_cast<uint16_t>(result));
            r.x.ax = 0;
            break;
        }
        case 0x52: {
            DosState& st = State();
            std::lock_guard lock(st.mutex);
            uint8_t* list = st.listOfLists + 0x10;
            list[0x20] = static_cast<uint8_t>(services::DrivesPresent());
            list[0x21] = static_cast<uint8_t>(services::LastDrive());
            s.es = SelectorOf(list);
            r.x.bx = OffsetOf(list);
            break;
        }
        case 0x57: {
            if (r.h.al != 0) return Fail(r, 1);
            unsigned date, time;
            if (_dos_getftime(r.x.bx, &date, &time) != 0) return Fail(r, 6);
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
            // A register pair that cannot be reached fails with 9 (invalid memory block
            // address).
            if (!MultiplexInterrupt(r, s, AddressSpace::Protected)) Fail(r, 9);
            break;
        case 0x31:
            DpmiInterrupt(r, s);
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

void ForgetTransferArea() {
    DosState& s = State();
    std::lock_guard lock(s.mutex);
    s.dtaSegment = 0;
    s.dtaOffset = 0;
    std::memset(s.defaultDta, 0, sizeof s.defaultDta);
}

}  // namespace winhost::dos

extern "C" {

int int86(int interruptNumber, union REGS* in, union REGS* out) {
    return winhost::dos::Interrupt(interruptNumber, in, out, nullptr);
}

int int86x(int interruptNumber, union REGS* in, union REGS* out, struct SREGS* segments) {
    return winhost::dos::Interrupt(interruptNumber, in, out, segments);
}

int intdos(union REGS* in, union REGS* out) {
    return winhost::dos::Interrupt(0x21, in, out, nullptr);
}

int intdosx(union REGS* in, union REGS* out, struct SREGS* segments) {
    return winhost::dos::Interrupt(0x21, in, out, segments);
}

void segread(struct SREGS* segments) {
    if (segments) *segments = SREGS{};
}

}  // extern "C"
