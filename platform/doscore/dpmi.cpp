#include "doscore/dpmi.h"

#include <cstring>

#include "doscore/cdrom_extensions.h"
#include "doscore/far_pointer.h"
#include "doscore/real_mode_call.h"

namespace winhost::dos {
namespace {

constexpr uint16_t kUnsupported = 0x8001;
constexpr uint16_t kInvalidValue = 0x8021;

void Fail(REGS& regs, uint16_t code) {
    regs.x.ax = code;
    regs.x.cflag = 1;
}

}  // namespace

void DpmiInterrupt(REGS& regs, SREGS& segments) {
    if (regs.x.ax != 0x0300) return Fail(regs, kUnsupported);
    auto* record = static_cast<REALMODEREGS*>(
        HostAddress(AddressSpace::Protected, segments.es, regs.x.di, sizeof(REALMODEREGS)));
    if (!record) return Fail(regs, kInvalidValue);
    if (regs.h.bl != 0x2F) return Fail(regs, kUnsupported);

    REALMODEREGS rm;
    std::memcpy(&rm, record, sizeof rm);
    // A buffer outside conventional memory is where a real DOS would have written over
    // whatever lay there; here the call fails instead.
    SimulateRealModeCall(rm, [](REGS& real, SREGS& realSegments) {
        return MultiplexInterrupt(real, realSegments, AddressSpace::Real);
    });
    std::memcpy(record, &rm, sizeof rm);
    regs.x.cflag = 0;
}

}  // namespace winhost::dos
