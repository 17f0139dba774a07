// The monitor a show's window covers, and the shows on the other monitors that a front-end
// started beside this one: what the window desktop asks of them.
#pragma once

namespace winhost {

// The monitor this run covers, as the window system places windows: its area and the video
// system's display that holds it (`wholeDisplay` when the display is exactly that area).
struct PlacedMonitor {
    int x = 0, y = 0, width = 0, height = 0;
    int display = 0;
    bool wholeDisplay = true;
};

// The monitor the front-end gave this run, or null for the display's first one as ever.
const PlacedMonitor* MonitorOfThisRun();

// True once a show on another monitor has ended (each call looks again, without waiting).
bool OtherMonitorShowEnded();

}  // namespace winhost
