// The interrupt vectors that int86 and intdos call through for the interrupts DOS itself
// does not answer. A driver loaded above DOS (the CD-ROM extensions on the multiplex
// interrupt, DPMI) hooks its interrupt when winhost is loaded, as a resident program hooks
// its vector when it starts.
#pragma once

#include <cstdint>

#include <win/dos.h>

namespace winhost::dos {

// Answers the interrupt in place: the registers in, the registers it leaves out.
using InterruptHandler = void (*)(REGS& regs, SREGS& segments);

// Sets the interrupt's vector to the handler, for as long as winhost is loaded.
struct InterruptHook {
    InterruptHook(uint8_t number, InterruptHandler handler);
};

// The handler hooked to the interrupt, or null when nothing answers it.
InterruptHandler InterruptVector(uint8_t number);

}  // namespace winhost::dos
