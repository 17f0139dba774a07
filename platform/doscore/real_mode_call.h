// DPMI 0300h's register record around a simulated real-mode interrupt: the record's
// registers go in as a REGS/SREGS pair, the answer comes back into the record's low words
// and segments, and its carry flag tells whether the interrupt reached what it was asked to
// write.
#pragma once

#include <cstdint>

#include <win/dos.h>

namespace winhost::dos {

// `interrupt(REGS&, SREGS&)` answers the call: false when a buffer it writes is out of reach.
template <class Interrupt>
void SimulateRealModeCall(REALMODEREGS& rm, Interrupt interrupt) {
    constexpr uint16_t kCarry = 0x0001;
    REGS real{};
    real.x.ax = static_cast<uint16_t>(rm.eax);
    real.x.bx = static_cast<uint16_t>(rm.ebx);
    real.x.cx = static_cast<uint16_t>(rm.ecx);
    real.x.dx = static_cast<uint16_t>(rm.edx);
    real.x.si = static_cast<uint16_t>(rm.esi);
    real.x.di = static_cast<uint16_t>(rm.edi);
    SREGS realSegments{rm.es, rm.cs, rm.ss, rm.ds};
    const bool reached = interrupt(real, realSegments);
    auto low = [](uint32_t wide, uint16_t word) { return (wide & 0xFFFF0000u) | word; };
    rm.eax = low(rm.eax, real.x.ax);
    rm.ebx = low(rm.ebx, real.x.bx);
    rm.ecx = low(rm.ecx, real.x.cx);
    rm.edx = low(rm.edx, real.x.dx);
    rm.esi = low(rm.esi, real.x.si);
    rm.edi = low(rm.edi, real.x.di);
    rm.es = realSegments.es;
    rm.ds = realSegments.ds;
    rm.flags = static_cast<uint16_t>(reached ? rm.flags & ~kCarry : rm.flags | kCarry);
}

}  // namespace winhost::dos
