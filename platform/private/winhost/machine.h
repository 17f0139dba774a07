// The machine the programs run on: what machine.ini (or the real computer) says it is.
// One machine exists per process; tests make a fresh one with ResetMachine().
// The file format is described at the top of platform/machine/machine_ini.cpp and in
// docs/machine-ini.md.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#pragma GCC visibility push(default)  // winhost/visibility.h

namespace winhost {

enum class DriveKind { Fixed, Cdrom, Removable, Network };

struct DriveConfig {
    char letter = 'C';  // upper case
    DriveKind kind = DriveKind::Fixed;
    std::filesystem::path hostPath;     // folder the drive maps to (empty: none)
    std::filesystem::path image;        // an ISO 9660 image whose files the drive holds
    std::filesystem::path device;       // an optical device read for the label only
    std::optional<std::string> label;   // as machine.ini gives it
    std::optional<uint64_t> freeBytes;  // simulated free space
    bool readOnly = false;              // files are read, never made, changed or deleted
    // Folders the root's symbolic links may lead into (a drive of the user's own folders,
    // whose root links to each of them).
    std::vector<std::filesystem::path> linkedFolders;
};

struct ScreenConfig {
    int width = 640;
    int height = 480;
    int bitsPerPixel = 32;  // 8 means a palette device
    bool paletteDevice = false;
    // Dots per inch of the physical screen; 0 when unknown (no display reports it, and the
    // machine.ini says nothing).
    int dpi = 0;
};

struct MachineConfig {
    std::filesystem::path prefix;      // WINHOST_PREFIX or the default
    std::filesystem::path machineIni;  // empty when the machine was read off the computer
    std::vector<DriveConfig> drives;   // in letter order
    char windowsDrive = 'C';
    std::string windowsDirectory = "C:\\WINDOWS";
    bool cdromExtensions = false;
    uint16_t cdromVersion = 0x0215;  // major in the high byte, minor in the low byte
    std::vector<int> cdromDrives;    // drive numbers the extensions serve, 0 = A
    char lastDrive = 'E';            // DOS's LASTDRIVE: drives A to lastDrive exist
    char tempDrive = 'C';
    ScreenConfig screen;
    bool waveDevice = true;
    uint64_t memoryBytes = 16u * 1024 * 1024;  // largest free block GlobalCompact reports
    bool liveComputer = false;                 // true when read off the real computer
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

// Writes out what every subsystem keeps in memory of its files (the profiles' changes), so
// that the files on disk show it to a reader outside the program, as they do whenever the
// program waits for input.
void FlushMachine();

// Registers a function that writes a subsystem's files out for FlushMachine.
// Use from a namespace-scope object: static FlushHook hook(WriteOut);
struct FlushHook {
    explicit FlushHook(void (*writeOut)());
};

// Reads machine.ini, or the computer, into a configuration. On a malformed file: prints
// "<file>:<line>: <what>" to standard error and exits with status 2.
MachineConfig LoadMachineConfig(const std::filesystem::path& prefix);

// The prefix from WINHOST_PREFIX, or $XDG_DATA_HOME/winhost (~/.local/share/winhost).
std::filesystem::path DefaultPrefix();

// The machine.ini reader without its side effects: parses `text` (relative host paths are
// taken below `prefix`). On a malformed text returns nullopt with *errorLine (1-based) and
// *error set. Never touches the file system.
std::optional<MachineConfig> ParseMachineIni(std::string_view text,
                                             const std::filesystem::path& prefix, int* errorLine,
                                             std::string* error);

// The machine read off the real computer: drive C in the prefix, its optical drives from D:
// on, the real screen's size when the screen probe gives one. Creates nothing.
MachineConfig LiveMachineConfig(const std::filesystem::path& prefix);

// What the window desktop knows of the real screen: true with its size when a display is
// there. The machine links no window system; the desktop registers its probe when the
// library loads, and without one the live machine keeps the default screen size.
using ScreenSizeProbe = bool (*)(int* width, int* height);
// Registers the probe (null for none); gives back the one it replaces.
ScreenSizeProbe SetScreenSizeProbe(ScreenSizeProbe probe);
// The same for the real screen's dots per inch (vertical), registered beside it.
using ScreenDpiProbe = bool (*)(int* dpi);
ScreenDpiProbe SetScreenDpiProbe(ScreenDpiProbe probe);

// What the directory searches of this process asked of the host (the tests read them through
// winhost::testing): folders a find-first opened, and entries whose own facts were read.
uint64_t SearchFolderOpenCount();
uint64_t SearchEntryStatCount();

}  // namespace winhost

#pragma GCC visibility pop
