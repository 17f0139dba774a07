// The wait behind a program's repeated look at the clock or the queue, and what tells a
// look that only repeats the last one from a look that follows work.
#include <chrono>

#include <winhost/clock.h>
#include <winhost/desktop.h>

#include "machine/look_pace.h"

namespace winhost {
namespace {

// Kept over machine resets, so that a count taken before a reset still compares.
uint64_t waitsMade = 0;

uint64_t MonotonicNs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace

uint64_t workDone = 0;

void LookPace::Began() {
    beganNs_ = MonotonicNs();
    bool bare = returned_ && work_ == workDone && beganNs_ - returnedNs_ < kBareLookGapNs;
    if (!bare) {
        bareLooks_ = 0;
        return;
    }
    if (bareLooks_++ == 0) bareSinceNs_ = returnedNs_;
}

void LookPace::Returned() {
    returned_ = true;
    work_ = workDone;
    returnedNs_ = MonotonicNs();
}

void WaitForNextMillisecond() {
    if (ClockIsVirtual()) return;
    ++waitsMade;
    uint64_t now = ClockNow();
    // The window desktop returns early for input; the headless one sleeps.
    while (ClockNow() == now)
        if (CurrentDesktop().Wait(now + 1)) return;
}

uint64_t IdleWaitCount() {
    return waitsMade;
}

}  // namespace winhost
