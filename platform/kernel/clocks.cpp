// The programs' clocks, read off the machine's clock. Every read is a program-visible read
// (winhost::ClockTick), so that virtual time moves and busy waits end. The machine starts
// with the program, so the tick count and the program clock show the same milliseconds.
// On the real clock a read that would show the same millisecond as the last one, with
// nothing done since, first waits for the next (or for input), so that a program waiting in
// a loop on the clock, as 16-bit programs did, leaves the core idle; a read between pieces of
// work (a scan's slice check) never waits.
#include <win/kernel.h>
#include <winhost/clock.h>
#include <winhost/desktop.h>
#include <winhost/machine.h>

#include "machine/look_pace.h"

namespace {

uint64_t lastRead = UINT64_MAX;
winhost::LookPace pace;
winhost::ResetHook forgetLastRead([] {
    lastRead = UINT64_MAX;
    pace.Forget();
});

DWORD ReadClock() {
    const bool real = !winhost::ClockIsVirtual();
    if (real) pace.Began();
    uint64_t now = winhost::ClockTick();
    if (real && now == lastRead && pace.Idle()) {
        winhost::WaitForNextMillisecond();
        now = winhost::ClockNow();
    }
    lastRead = now;
    if (real) pace.Returned();
    return static_cast<DWORD>(now);
}

}  // namespace

extern "C" {

DWORD WINAPI GetTickCount(void) {
    return ReadClock();
}

DWORD WINAPI GetCurrentTime(void) {
    return GetTickCount();
}

DWORD _clock(void) {
    return ReadClock();
}

}  // extern "C"
