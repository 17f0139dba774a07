/*
 * Serves DPMI function 0300h (simulate a real-mode interrupt) for interrupt 2Fh alone. The
 * registers come from the caller's record at ES:DI, go through MultiplexInterrupt with real-mode
 * addressing, and are written back into that record. Other functions and interrupts fail with
 * carry set and a code in AX.
 */
#include "mscdex/dpmi.h"

#include <cstring>

#include "dos/far_pointer.h"
#include "mscdex/cdrom_extensions.h"

namespace winhost::mscdex {
namespace {

constexpr uint16_t kUnsupported = 0x8001;
constexpr uint16_t kInvalidValue = 0x8021;
constexpr uint16_t kCarry = 0x0001;

void Fail(REGS& regs, uint16_t code) {
    regs.x.ax = code;
    regs.x.cflag = 1;
}

}  // namespace

void DpmiInterrupt(REGS& regs, SREGS& segments) {
    if (regs.x.ax != 0x0300) return Fail(regs, kUnsupported);
    auto* record = static_cast<REALMODEREGS*>(dos::HostAddress(
        dos::AddressSpace::Protected, segments.es, regs.x.di, sizeof(REALMODEREGS)));
    if (!record) return Fail(regs, kInvalidValue);
    if (regs.h.bl != 0x2F) return Fail(regs, kUnsupported);

    REALMODEREGS rm;
    std::memcpy(&rm, record, sizeof rm);
    REGS real{};
    real.x.ax = static_cast<uint16_t>(rm.eax);
    real.x.bx = static_cast<uint16_t>(rm.ebx);
    real.x.cx = static_cast<uint16_t>(rm.ecx);
    real.x.dx = static_cast<uint16_t>(rm.edx);
    real.x.si = static_cast<uint16_t>(rm.esi);
    real.x.di = static_cast<uint16_t>(rm.edi);
    SREGS realSegments{rm.es, rm.cs, rm.ss, rm.ds};
    const bool reached = MultiplexInterrupt(real, realSegments, dos::AddressSpace::Real);
    // Replaces the low word only, so the upper half of the caller's register survives: 0x12340000
    // with a result of 0x0215 becomes 0x12340215.
    auto low = [](uint32_t wide, uint16_t word) { return (wide & 0xFFFF0000u) | word; };
    rm.eax = low(rm.eax, real.x.ax);
    rm.ebx = low(rm.ebx, real.x.bx);
    rm.ecx = low(rm.ecx, real.x.cx);
    rm.edx = low(rm.edx, real.x.dx);
    rm.esi = low(rm.esi, real.x.si);
    rm.edi = low(rm.edi, real.x.di);
    rm.es = realSegments.es;
    rm.ds = realSegments.ds;
    // A buffer outside conventional memory is where a real DOS would have written over
    // whatever lay there; here the call fails instead.
    rm.flags = static_cast<uint16_t>(reached ? rm.flags & ~kCarry : rm.flags | kCarry);
    std::memcpy(record, &rm, sizeof rm);
    // This carry reports on the DPMI call itself, which has run; a false return from
    // MultiplexInterrupt shows only in the record's flags.
    regs.x.cflag = 0;
}

}  // namespace winhost::mscdex
