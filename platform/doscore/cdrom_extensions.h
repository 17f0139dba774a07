// The DOS CD-ROM extensions: the functions of the multiplex interrupt 2Fh that programs use
// to find CD-ROM drives, answered from the drives the target says they serve.
#pragma once

#include <win/dos.h>

#include "doscore/far_pointer.h"

namespace winhost::dos {

// Answers interrupt 2Fh in place: 1100h (installation check: AL = FFh when installed),
// 1500h (BX = number of drives, CX = the first one), 150Bh (drive check: AX non-zero and
// BX = ADADh for a drive they serve), 150Ch (BX = version, BH major, BL minor) and 150Dh
// (one byte per drive, its number, written at ES:BX). Without the extensions nothing
// answers and the registers stay as they are. Returns false when ES:BX cannot be reached.
bool MultiplexInterrupt(REGS& regs, SREGS& segments, AddressSpace space);

}  // namespace winhost::dos
