// The programs' clocks, read off the machine's clock. Every read is a program-visible read
// (winhost::ClockTick), so that virtual time moves and busy waits end. The machine starts
// with the program, so the tick count and the program clock show the same milliseconds.
#include <win/kernel.h>
#include <winhost/clock.h>

extern "C" {

DWORD WINAPI GetTickCount(void) {
    return static_cast<DWORD>(winhost::ClockTick());
}

DWORD WINAPI GetCurrentTime(void) {
    return GetTickCount();
}

DWORD _clock(void) {
    return static_cast<DWORD>(winhost::ClockTick());
}

}  // extern "C"
