/*
 * Fills in the Wave entry of SYSTEM.INI at the first call after a reset; a flag makes later calls
 * return at once.
 */
#include "mmsystem/system_ini.h"

#include <win/kernel.h>
#include <winhost/machine.h>

namespace winhost::mmsystem {
namespace {

bool written = false;
ResetHook forgetWritten([] { written = false; });

constexpr const char* kWaveDriver = "winhost.drv";

}  // namespace

void EnsureSystemIniDrivers() {
    if (written) return;
    written = true;
    const char* value = Config().waveDevice ? kWaveDriver : "NONE";
    char current[32] = {};
    // A non-zero count means a value is already there, and it is kept.
    if (GetPrivateProfileStringA("drivers", "Wave", "", current, sizeof current, "SYSTEM.INI") == 0)
        WritePrivateProfileStringA("drivers", "Wave", value, "SYSTEM.INI");
}

}  // namespace winhost::mmsystem
