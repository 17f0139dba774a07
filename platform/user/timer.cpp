// Timers. A timer makes no message of its own accord: when the thread asks the queue for a
// message and nothing else is waiting, a timer whose time has come gives one WM_TIMER and
// its next time is counted from then. So at most one WM_TIMER per timer is ever pending,
// and a step that runs long delays the next tick instead of piling ticks up.
#include <algorithm>

#include <winhost/clock.h>

#include "user/window_table.h"

namespace winhost::user {
namespace {

// Windows' shortest period; a shorter one (0 included) is raised to it.
constexpr UINT kMinimumPeriodMs = 10;

}  // namespace

void KillWindowTimers(HWND window) {
    auto& timers = UserState().timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [window](const Timer& t) { return t.window == window; }),
                 timers.end());
}

Timer* DueTimer(HWND filter, uint64_t now) {
    Timer* best = nullptr;
    for (Timer& t : UserState().timers) {
        if (t.due > now) continue;
        if (filter && !FilterMatches(filter, t.window)) continue;
        if (filter == reinterpret_cast<HWND>(-1) && t.window) continue;
        if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
    }
    return best;
}

uint64_t NextTimerDue(HWND filter) {
    uint64_t next = UINT64_MAX;
    for (const Timer& t : UserState().timers) {
        if (filter && !FilterMatches(filter, t.window)) continue;
        next = std::min(next, t.due);
    }
    return next;
}

}  // namespace winhost::user

using namespace winhost::user;

extern "C" {

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    State& state = UserState();
    if (window && !W(window)) return 0;
    UINT period = std::max(elapseMs, kMinimumPeriodMs);
    uint64_t now = winhost::ClockNow();
    if (window) {
        for (Timer& t : state.timers)
            if (t.window == window && t.id == id) {
                t.period = period;
                t.proc = proc;
                t.due = now + period;
                t.reported = false;
                return id ? id : 1;
            }
    } else {
        // A timer without a window gets a new identifier of the system's choosing.
        id = state.nextThreadTimer++;
    }
    Timer t;
    t.window = window;
    t.id = id;
    t.period = period;
    t.proc = proc;
    t.due = now + period;
    t.order = state.timerOrder++;
    state.timers.push_back(t);
    return window ? (id ? id : 1) : id;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
    auto& timers = UserState().timers;
    for (size_t i = 0; i < timers.size(); ++i)
        if (timers[i].window == window && timers[i].id == id) {
            timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(i));
            return TRUE;
        }
    return FALSE;
}

}  // extern "C"
