#include "user/idle_look.h"

#include <cstdint>

#include <winhost/clock.h>
#include <winhost/desktop.h>
#include <winhost/machine.h>

#include "machine/look_pace.h"

namespace winhost::user {
namespace {

struct EmptyLook {
    bool valid = false;
    uint64_t at = 0;       // the millisecond it was made in
    uint64_t changes = 0;  // the queue's changes counted then
};

EmptyLook lastEmpty;
uint64_t changes = 0;
LookPace pace;

ResetHook forgetLooks([] {
    lastEmpty = {};
    changes = 0;
    pace.Forget();
});

}  // namespace

void IdleBeforeLook() {
    // A look is a step of virtual time, which has no waits; the real clock needs no reading
    // to begin one.
    if (ClockIsVirtual()) {
        ClockTick();
        return;
    }
    pace.Began();
    // Only a look that repeats an empty one in the same millisecond with nothing done
    // between waits: a loop that works between its looks runs at its own pace.
    // (The clock is read last: a loop that works never gets that far.)
    if (lastEmpty.valid && lastEmpty.changes == changes && pace.Idle() &&
        lastEmpty.at == ClockNow())
        WaitForNextMillisecond();
    else
        CurrentDesktop().Poll();
}

void NoteLookResult(bool foundSomething) {
    lastEmpty.valid = !foundSomething;
    lastEmpty.changes = changes;
    if (ClockIsVirtual()) {
        lastEmpty.at = ClockNow();
        return;
    }
    pace.Returned();
    lastEmpty.at = ClockAt(pace.ReturnedNs());  // the clock that Returned read
}

void NoteQueueChanged() {
    ++changes;
}

}  // namespace winhost::user
