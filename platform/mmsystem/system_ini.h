// SYSTEM.INI's [drivers] section names the machine's wave driver, as Windows setup wrote it:
// a driver when the machine has a wave device, "NONE" when it has none.
#pragma once

namespace winhost::mmsystem {

// Writes the "Wave" key once per machine when it is absent.
void EnsureSystemIniDrivers();
bool WaveDevicePresent();

}  // namespace winhost::mmsystem
