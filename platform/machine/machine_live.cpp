// The machine read off the real computer, for a prefix without machine.ini: drive C is the
// prefix's drive_c, the computer's optical drives are D:, E:, ... (each served by the CD-ROM
// extensions, its files from where it is mounted, its label read off the disc), and the
// screen is the real desktop's size when the window desktop's probe gives one.
#include "machine/machine_live.h"

#include <winhost/machine.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace winhost {
namespace {

std::string ReadText(const char* file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Device names ("sr0") of the optical drives, from the kernel's CD-ROM table, else /dev/sr*.
std::vector<std::string> OpticalDevices() {
    std::vector<std::string> names = OpticalDriveNames(ReadText("/proc/sys/dev/cdrom/info"));
    if (names.empty()) {
        for (int i = 0; i < 16; ++i) {
            std::string name = "sr" + std::to_string(i);
            std::error_code ec;
            if (std::filesystem::exists("/dev/" + name, ec)) names.push_back(name);
        }
    }
    return names;
}

bool IsOctal(char c) {
    return c >= '0' && c <= '7';
}

// /proc/mounts writes blanks and a few other characters as octal escapes ("\040").
std::string UnescapeMountField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
            IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
            int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            out.push_back(static_cast<char>(value));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> OpticalDriveNames(std::string_view cdromInfo) {
    std::vector<std::string> names;
    std::istringstream info{std::string(cdromInfo)};
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("drive name:", 0) != 0) continue;
        std::istringstream words(line.substr(11));
        std::string name;
        while (words >> name) names.push_back(name);
    }
    // The table lists the newest drive first; present them in device order (sr2 before sr10).
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return names;
}

std::map<std::string, std::filesystem::path> MountPointsOf(std::string_view mountsText) {
    std::map<std::string, std::filesystem::path> points;
    std::istringstream mounts{std::string(mountsText)};
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream words(line);
        std::string device, point;
        if (!(words >> device >> point) || device.empty() || device[0] != '/') continue;
        std::error_code ec;
        std::filesystem::path real = std::filesystem::canonical(UnescapeMountField(device), ec);
        if (ec) continue;
        points.emplace(real.string(), UnescapeMountField(point));
    }
    return points;
}

namespace {

// Constant-initialised, so that a probe registered by another file's static initialiser is
// never overwritten.
ScreenSizeProbe screenSizeProbe = nullptr;
ScreenDpiProbe screenDpiProbe = nullptr;

}  // namespace

ScreenDpiProbe SetScreenDpiProbe(ScreenDpiProbe probe) {
    ScreenDpiProbe previous = screenDpiProbe;
    screenDpiProbe = probe;
    return previous;
}

ScreenSizeProbe SetScreenSizeProbe(ScreenSizeProbe probe) {
    ScreenSizeProbe previous = screenSizeProbe;
    screenSizeProbe = probe;
    return previous;
}

MachineConfig LiveMachineConfig(const std::filesystem::path& prefix) {
    MachineConfig config;
    config.prefix = prefix;
    config.liveComputer = true;

    DriveConfig c;
    c.letter = 'C';
    c.hostPath = prefix / "drive_c";
    config.drives.push_back(c);

    auto mounts = MountPointsOf(ReadText("/proc/mounts"));
    char letter = 'D';
    for (const std::string& name : OpticalDevices()) {
        if (letter > 'Z') break;
        DriveConfig d;
        d.letter = letter++;
        d.kind = DriveKind::Cdrom;
        d.device = "/dev/" + name;
        std::error_code ec;
        std::filesystem::path real = std::filesystem::canonical(d.device, ec);
        if (!ec) {
            auto it = mounts.find(real.string());
            if (it != mounts.end()) d.hostPath = it->second;
        }
        // Not mounted: a drive without a disc, until the disc is mounted. An empty host
        // path is no disc to the drive map.
        config.cdromDrives.push_back(d.letter - 'A');
        config.drives.push_back(d);
    }
    config.cdromExtensions = !config.cdromDrives.empty();
    config.lastDrive = std::max('E', static_cast<char>(letter - 1));

    int width = 0, height = 0;
    if (screenSizeProbe && screenSizeProbe(&width, &height) && width > 0 && height > 0) {
        config.screen.width = width;
        config.screen.height = height;
    }
    int dpi = 0;
    if (screenDpiProbe && screenDpiProbe(&dpi) && dpi >= 20 && dpi <= 2000) config.screen.dpi = dpi;
    config.screen.bitsPerPixel = 32;
    config.screen.paletteDevice = false;
    return config;
}

}  // namespace winhost
