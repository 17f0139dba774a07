// Between the desktop selection (desktop.cpp) and the script, which needs the current
// desktop to hear the clock from the moment it is installed.
#pragma once

namespace winhost {

// Makes the clock tell the current desktop whenever virtual time moves.
void ConnectDesktopToClock();

}  // namespace winhost
