// The programs' clocks, read off the machine's clock. Every read is a program-visible read
// (winhost::ClockTick), so that virtual time moves and busy waits end. The machine starts
// with the program, so the tick count and the program clock show the same milliseconds,
// unless a front-end has the tick count start with the computer, as on Windows.
// On the real clock a read that would show the same millisecond as the last one, with
// nothing done since, first waits for the next (or for input), so that a program waiting in
// a loop on the clock, as 16-bit programs did, leaves the core idle; a read between pieces of
// work (a scan's slice check) never waits.
#include <time.h>

#include <win/kernel.h>
#include <winhost/clock.h>
#include <winhost/desktop.h>
#include <winhost/host_run.h>
#include <winhost/machine.h>

#include "machine/look_pace.h"

namespace {

uint64_t lastRead = UINT64_MAX;
winhost::LookPace pace(winhost::LookPace::kClockIdleAfterLooks,
                       winhost::LookPace::kClockIdleAfterNs);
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

// What the tick count adds to the machine's clock on the real clock: 0, or in a run that
// asked for it the milliseconds the computer had run when the machine's clock began.
uint64_t tickOrigin = 0;
winhost::ResetHook forgetTickOrigin([] { tickOrigin = 0; });

}  // namespace

void winhost::CountTicksFromComputerStart() {
    timespec up{};
    if (clock_gettime(CLOCK_BOOTTIME, &up) != 0) return;
    uint64_t sinceStart = static_cast<uint64_t>(up.tv_sec) * 1000 + up.tv_nsec / 1000000;
    uint64_t now = ClockNow();
    tickOrigin = sinceStart > now ? sinceStart - now : 0;
}

extern "C" {

DWORD WINAPI GetTickCount(void) {
    DWORD now = ReadClock();
    return winhost::ClockIsVirtual() ? now : static_cast<DWORD>(now + tickOrigin);
}

DWORD WINAPI GetCurrentTime(void) {
    return GetTickCount();
}

DWORD _clock(void) {
    return ReadClock();
}

}  // extern "C"
