#include "doscore/cdrom_extensions.h"

#include <algorithm>

#include <winhost/machine.h>

#include "dos/interrupt_vectors.h"

namespace winhost::mscdex {
namespace {

// Loaded, the extensions answer the multiplex interrupt. A register pair that cannot be
// reached fails with 9 (invalid memory block address).
dos::InterruptHook hookMultiplex(0x2F, [](REGS& regs, SREGS& segments) {
    if (MultiplexInterrupt(regs, segments, dos::AddressSpace::Protected)) return;
    regs.x.ax = 9;
    regs.x.cflag = 1;
});

}  // namespace

bool MultiplexInterrupt(REGS& regs, SREGS& segments, dos::AddressSpace space) {
    const MachineConfig& machine = Config();
    if (!machine.cdromExtensions) return true;
    const std::vector<int>& drives = machine.cdromDrives;
    switch (regs.x.ax) {
        case 0x1100:
            regs.h.al = 0xFF;
            break;
        case 0x1500:
            regs.x.bx = static_cast<uint16_t>(drives.size());
            if (!drives.empty()) regs.x.cx = static_cast<uint16_t>(drives.front());
            break;
        case 0x150B: {
            bool served = std::find(drives.begin(), drives.end(), regs.x.cx) != drives.end();
            regs.x.ax = served ? 0x5AD4 : 0;
            regs.x.bx = 0xADAD;
            break;
        }
        case 0x150C:
            regs.x.bx = machine.cdromVersion;
            break;
        case 0x150D: {
            auto* out = static_cast<uint8_t*>(
                dos::HostAddress(space, segments.es, regs.x.bx, drives.size()));
            if (!out && !drives.empty()) return false;
            for (size_t i = 0; i < drives.size(); ++i) out[i] = static_cast<uint8_t>(drives[i]);
            break;
        }
        default:
            break;
    }
    return true;
}

}  // namespace winhost::mscdex
