#include "mmsystem/system_ini.h"

#include <win/kernel.h>
#include <winhost/machine.h>
#include <winhost/paths.h>

#include <fstream>
#include <sstream>
#include <string>

// The kernel's profile calls; referenced weakly so that this area builds before them.
extern "C" {
__attribute__((weak)) DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key,
                                                            LPCSTR defaultValue, LPSTR buffer,
                                                            DWORD size, LPCSTR file);
__attribute__((weak)) BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key,
                                                             LPCSTR value, LPCSTR file);
}

namespace winhost {
__attribute__((weak)) std::optional<std::filesystem::path> ResolvePath(std::string_view windowsPath,
                                                                       DWORD* error);
}

namespace winhost::mmsystem {
namespace {

bool written = false;
ResetHook forgetWritten([] { written = false; });

constexpr const char* kWaveDriver = "winhost.drv";

// Without the kernel's profile calls: add the section to a file that has none.
void WriteDirectly(const char* value) {
    if (!ResolvePath) return;
    DWORD error = 0;
    auto host = ResolvePath(Config().windowsDirectory + "\\SYSTEM.INI", &error);
    if (!host) return;
    std::string text;
    {
        std::ifstream in(*host, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    std::string lower = text;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("[drivers]") != std::string::npos) return;
    std::ofstream out(*host, std::ios::binary | std::ios::app);
    if (!text.empty() && text.back() != '\n') out << "\r\n";
    out << "[drivers]\r\nWave=" << value << "\r\n";
}

}  // namespace

void EnsureSystemIniDrivers() {
    if (written) return;
    written = true;
    const char* value = Config().waveDevice ? kWaveDriver : "NONE";
    if (GetPrivateProfileStringA && WritePrivateProfileStringA) {
        char current[32] = {};
        if (GetPrivateProfileStringA("drivers", "Wave", "", current, sizeof current,
                                     "SYSTEM.INI") == 0)
            WritePrivateProfileStringA("drivers", "Wave", value, "SYSTEM.INI");
        return;
    }
    WriteDirectly(value);
}

}  // namespace winhost::mmsystem
