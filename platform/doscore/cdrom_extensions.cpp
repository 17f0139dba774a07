#include "doscore/cdrom_extensions.h"

#include <algorithm>

#include "doscore/services.h"

namespace winhost::dos {

bool MultiplexInterrupt(REGS& regs, SREGS& segments, AddressSpace space) {
    const services::CdromExtensions cdrom = services::Cdrom();
    if (!cdrom.loaded) return true;
    const std::vector<int>& drives = cdrom.drives;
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
            regs.x.bx = cdrom.version;
            break;
        case 0x150D: {
            if (drives.empty()) break;
            auto* out =
                static_cast<uint8_t*>(HostAddress(space, segments.es, regs.x.bx, drives.size()));
            if (!out) return false;
            for (size_t i = 0; i < drives.size(); ++i) out[i] = static_cast<uint8_t>(drives[i]);
            break;
        }
        default:
            break;
    }
    return true;
}

}  // namespace winhost::dos
