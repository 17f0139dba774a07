// Placeholder until the machine.ini reader lands: a machine with drive C in the prefix.
#include <winhost/machine.h>

namespace winhost {

MachineConfig LoadMachineConfig(const std::filesystem::path& prefix) {
    MachineConfig config;
    config.prefix = prefix;
    DriveConfig c;
    c.letter = 'C';
    c.hostPath = prefix / "drive_c";
    config.drives.push_back(c);
    return config;
}

}  // namespace winhost
