// The machine the programs run on: what machine.ini (or the real computer) says it is.
// One machine exists per process; tests make a fresh one with ResetMachine().
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace winhost {

enum class DriveKind { Fixed, Cdrom, Removable, Network };

struct DriveConfig {
    char letter = 'C';                       // upper case
    DriveKind kind = DriveKind::Fixed;
    std::filesystem::path hostPath;          // folder the drive maps to (empty: no disc)
    std::filesystem::path image;             // an ISO 9660 image, for CD-ROM drives
    std::optional<std::string> label;        // as machine.ini gives it
    std::optional<uint64_t> freeBytes;       // simulated free space
};

struct ScreenConfig {
    int width = 640;
    int height = 480;
    int bitsPerPixel = 32;                   // 8 means a palette device
    bool paletteDevice = false;
};

struct MachineConfig {
    std::filesystem::path prefix;            // WINHOST_PREFIX or the default
    std::filesystem::path machineIni;        // empty when the machine was read off the computer
    std::vector<DriveConfig> drives;
    char windowsDrive = 'C';
    std::string windowsDirectory = "C:\\WINDOWS";
    bool cdromExtensions = false;
    uint16_t cdromVersion = 0x0215;          // major in the high byte, minor in the low byte
    std::vector<int> cdromDrives;            // drive numbers the extensions serve, 0 = A
    char lastDrive = 'E';
    char tempDrive = 'C';
    ScreenConfig screen;
    bool waveDevice = true;
    uint64_t memoryBytes = 16u * 1024 * 1024;  // largest free block GlobalCompact reports
    bool liveComputer = false;               // true when read off the real computer
};

// The process's machine, built on first use from the environment.
const MachineConfig& Config();
MachineConfig& MutableConfig();

// Drops the current machine and builds a new one from the environment (tests: after
// setting WINHOST_PREFIX). Every subsystem's reset hook runs first, in registration order.
void ResetMachine();

// Registers a function that forgets a subsystem's state when the machine is reset.
// Use from a namespace-scope object: static ResetHook hook([] { state = {}; });
struct ResetHook {
    explicit ResetHook(void (*forget)());
};

// Reads machine.ini, or the computer, into a configuration. On a malformed file: prints
// "<file>:<line>: <what>" to standard error and exits with status 2.
MachineConfig LoadMachineConfig(const std::filesystem::path& prefix);

// The prefix from WINHOST_PREFIX, or $XDG_DATA_HOME/winhost (~/.local/share/winhost).
std::filesystem::path DefaultPrefix();

}  // namespace winhost
