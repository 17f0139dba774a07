// The wait behind a program's repeated look at the clock or the queue.
#include <winhost/clock.h>
#include <winhost/desktop.h>

namespace winhost {

void WaitForNextMillisecond() {
    if (ClockIsVirtual()) return;
    uint64_t now = ClockNow();
    // The window desktop returns early for input; the headless one sleeps.
    while (ClockNow() == now)
        if (CurrentDesktop().Wait(now + 1)) return;
}

}  // namespace winhost
