// The DPMI services of interrupt 31h that programs use to reach real-mode services.
#pragma once

#include <win/dos.h>

namespace winhost::dos {

// Function 0300h, simulate a real-mode interrupt: BL = the interrupt, ES:DI = the 50-byte
// real-mode register record, which comes back with the registers the interrupt left.
// Interrupt 2Fh is served (the CD-ROM extensions, their buffers in conventional memory from
// GlobalDosAlloc). Other functions and interrupts: carry set, AX = 8001h (unsupported).
void DpmiInterrupt(REGS& regs, SREGS& segments);

}  // namespace winhost::dos
