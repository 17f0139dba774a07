// The CD-ROM extensions on interrupt 2Fh, answered from the drives Win32 reports as CD-ROM
// drives (GetLogicalDrives and GetDriveType), as version 2.23: 1100h installed, 1500h the
// count and first drive, 150Bh whether a drive is one of them, 150Ch the version, 150Dh
// the drive numbers at ES:BX. DPMI 0300h simulates the real-mode interrupt 2Fh with the
// register record at ES:DI; the segments in it are those of GlobalDosAlloc's blocks.
#include "cdrom_extensions.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "far_pointers.h"
#include "doscore/real_mode_call.h"

namespace {

constexpr uint16_t kVersion = 0x0217;
constexpr uint16_t kUnsupported = 0x8001;
constexpr uint16_t kInvalidValue = 0x8021;

std::vector<int> CdromDrives() {  // 0 = A
    std::vector<int> drives;
    DWORD present = GetLogicalDrives();
    for (int d = 0; d < 26; ++d) {
        if (!(present & (1u << d))) continue;
        char root[4] = {static_cast<char>('A' + d), ':', '\\', '\0'};
        if (GetDriveTypeA(root) == DRIVE_CDROM) drives.push_back(d);
    }
    return drives;
}

void Fail(REGS& regs, uint16_t code) {
    regs.x.ax = code;
    regs.x.cflag = 1;
}

}  // namespace

using winhost::mscdex::SimulateRealModeCall;

namespace win16 {

bool MultiplexInterrupt(REGS& regs, SREGS& segments) {
    switch (regs.x.ax) {
        case 0x1100:
            regs.h.al = 0xFF;
            break;
        case 0x1500: {
            std::vector<int> drives = CdromDrives();
            regs.x.bx = static_cast<uint16_t>(drives.size());
            if (!drives.empty()) regs.x.cx = static_cast<uint16_t>(drives.front());
            break;
        }
        case 0x150B: {
            std::vector<int> drives = CdromDrives();
            bool served = std::find(drives.begin(), drives.end(), regs.x.cx) != drives.end();
            regs.x.ax = served ? 0x5AD4 : 0;
            regs.x.bx = 0xADAD;
            break;
        }
        case 0x150C:
            regs.x.bx = kVersion;
            break;
        case 0x150D: {
            std::vector<int> drives = CdromDrives();
            if (drives.empty()) break;
            auto* out = static_cast<uint8_t*>(FarToPointer(segments.es, regs.x.bx, drives.size()));
            if (!out) return false;
            for (size_t i = 0; i < drives.size(); ++i) out[i] = static_cast<uint8_t>(drives[i]);
            break;
        }
        default:
            break;
    }
    return true;
}

void DpmiInterrupt(REGS& regs, SREGS& segments) {
    if (regs.x.ax != 0x0300) return Fail(regs, kUnsupported);
    auto* record =
        static_cast<REALMODEREGS*>(FarToPointer(segments.es, regs.x.di, sizeof(REALMODEREGS)));
    if (!record) return Fail(regs, kInvalidValue);
    if (regs.h.bl != 0x2F) return Fail(regs, kUnsupported);

    REALMODEREGS rm;
    std::memcpy(&rm, record, sizeof rm);
    SimulateRealModeCall<REGS, SREGS>(
        rm, [](REGS& real, SREGS& realSegments) { return MultiplexInterrupt(real, realSegments); });
    std::memcpy(record, &rm, sizeof rm);
    regs.x.cflag = 0;
}

}  // namespace win16
