// The multiplex interrupt 2Fh (the CD-ROM extensions) and DPMI's interrupt 31h.
#pragma once

#include <win/windows.h>

namespace win16 {

// false when a buffer the call writes cannot be reached.
bool MultiplexInterrupt(REGS& regs, SREGS& segments);
void DpmiInterrupt(REGS& regs, SREGS& segments);

}  // namespace win16
