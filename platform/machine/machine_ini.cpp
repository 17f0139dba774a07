// The machine.ini reader.
//
// machine.ini lives in the prefix and describes the computer the programs see. It is a text
// a person edits: sections in brackets, "key = value" lines, names without regard to case,
// blanks around names and values ignored, whole-line comments starting with ";" or "#"
// (there are no comments after a value, so that a path or a label may hold any character).
// LF or CRLF line ends.
//
//   [machine]
//   windows   = C:\WINDOWS     ; the Windows directory (its drive must be described)
//   lastdrive = Z              ; DOS's LASTDRIVE: a letter, or the number of drives 1..26
//   tempdrive = C              ; the drive GetTempDrive names (must be described)
//   memory    = 16M            ; largest free global block: bytes, or with K, M or G
//   wave      = yes            ; whether a wave output device exists
//
//   [screen]
//   width   = 640
//   height  = 480
//   bits    = 8                ; bits per pixel: 8, 16, 24 or 32
//   palette = yes              ; a palette device (needs bits = 8; the default when 8)
//
//   [cdrom]                    ; the DOS CD-ROM extensions
//   present = yes              ; default: yes when a cdrom drive is described
//   version = 2.21             ; major.minor, minor in decimal (2.21 answers BH=2, BL=21)
//   drives  = D E              ; drive letters or numbers (0 = A), in the order the
//                              ; extensions report them; may name drives beyond LASTDRIVE.
//                              ; Default: the cdrom drives below, in letter order
//
//   [drive C]                  ; one section per drive letter
//   path   = drive_c           ; host folder (relative to the prefix, or absolute), or
//   image  = discs/photo.iso   ; an ISO 9660 image whose files the drive holds (cdrom only)
//   device = /dev/sr0          ; an optical device the label is read from (cdrom only)
//   kind   = fixed             ; fixed, cdrom, removable or network
//   label  = TAVEX_PHOTO       ; the volume label; empty: the drive has no label
//   free   = 100M              ; simulated free space (default: the host's free space)
//
// A drive whose folder or image is missing is a drive without a disc. Without a label line
// the label comes from the disc (the image or device) or from the ".winhost-label" file at
// the drive's root.
//
// Anything else (an unknown section or key, a key given twice, a value that does not fit,
// a line that is neither) is an error: the program stops with "<file>:<line>: <what>".
#include <winhost/machine.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include "private_folder.h"
#include "regular_file.h"

namespace winhost {
namespace {

std::string Trim(std::string_view s) {
    size_t begin = 0, end = s.size();
    while (begin < end && (s[begin] == ' ' || s[begin] == '\t')) ++begin;
    while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t' || s[end - 1] == '\r')) --end;
    return std::string(s.substr(begin, end - begin));
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

char UpperLetter(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct Failure {
    int line;
    std::string what;
};

std::optional<bool> ParseBool(const std::string& value) {
    std::string v = Lower(value);
    if (v == "yes" || v == "true" || v == "on" || v == "1") return true;
    if (v == "no" || v == "false" || v == "off" || v == "0") return false;
    return std::nullopt;
}

// Decimal digits, at most `limit`.
std::optional<uint64_t> ParseNumber(std::string_view v, uint64_t limit) {
    if (v.empty() || v.size() > 19) return std::nullopt;
    uint64_t n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    if (n > limit) return std::nullopt;
    return n;
}

// Bytes, or a number followed by K, M or G (binary multiples). At most 1 TiB.
std::optional<uint64_t> ParseSize(const std::string& value) {
    std::string v = value;
    uint64_t unit = 1;
    if (!v.empty()) {
        char last = UpperLetter(v.back());
        if (last == 'K') unit = 1024;
        if (last == 'M') unit = 1024 * 1024;
        if (last == 'G') unit = 1024 * 1024 * 1024;
        if (unit != 1) v = Trim(v.substr(0, v.size() - 1));
    }
    const uint64_t limit = uint64_t{1} << 40;
    auto n = ParseNumber(v, limit);
    if (!n || *n > limit / unit) return std::nullopt;
    return *n * unit;
}

// A drive letter ("D" or "D:").
std::optional<char> ParseLetter(const std::string& value) {
    if ((value.size() == 1 || (value.size() == 2 && value[1] == ':')) && IsLetter(value[0]))
        return UpperLetter(value[0]);
    return std::nullopt;
}

class Reader {
  public:
    explicit Reader(const std::filesystem::path& prefix) : prefix_(prefix) {
        config_.prefix = prefix;
    }

    std::optional<Failure> Read(std::string_view text) {
        int lineNumber = 0;
        size_t pos = 0;
        if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            ++lineNumber;
            std::string line = Trim(text.substr(pos, end - pos));
            pos = end + 1;
            if (auto failure = ReadLine(line, lineNumber)) return failure;
        }
        return Finish(std::max(lineNumber, 1));
    }

    MachineConfig Take() { return std::move(config_); }

  private:
    enum class Section { None, Machine, Screen, Cdrom, Drive };

    std::optional<Failure> Fail(int line, std::string what) {
        return Failure{line, std::move(what)};
    }

    std::optional<Failure> ReadLine(const std::string& line, int n) {
        if (line.empty() || line[0] == ';' || line[0] == '#') return std::nullopt;
        if (line.find('\0') != std::string::npos) return Fail(n, "NUL character in line");
        if (line[0] == '[') return ReadSectionHeader(line, n);
        size_t eq = line.find('=');
        if (eq == std::string::npos) return Fail(n, "expected \"key = value\" or \"[section]\"");
        std::string key = Lower(Trim(line.substr(0, eq)));
        std::string value = Trim(line.substr(eq + 1));
        if (key.empty()) return Fail(n, "missing key before \"=\"");
        if (section_ == Section::None) return Fail(n, "key \"" + key + "\" outside a section");
        std::string scope = sectionName_ + "/" + key;
        if (!seenKeys_.insert(scope).second)
            return Fail(n, "key \"" + key + "\" given twice in [" + sectionTitle_ + "]");
        switch (section_) {
            case Section::Machine:
                return MachineKey(key, value, n);
            case Section::Screen:
                return ScreenKey(key, value, n);
            case Section::Cdrom:
                return CdromKey(key, value, n);
            case Section::Drive:
                return DriveKey(key, value, n);
            case Section::None:
                break;
        }
        return std::nullopt;
    }

    std::optional<Failure> ReadSectionHeader(const std::string& line, int n) {
        if (line.back() != ']') return Fail(n, "section header without \"]\"");
        std::string name = Trim(line.substr(1, line.size() - 2));
        std::string lower = Lower(name);
        if (!seenSections_.insert(lower).second)
            return Fail(n, "section [" + name + "] given twice");
        sectionName_ = lower;
        sectionTitle_ = name;
        if (lower == "machine") {
            section_ = Section::Machine;
        } else if (lower == "screen") {
            section_ = Section::Screen;
        } else if (lower == "cdrom") {
            section_ = Section::Cdrom;
            cdromSection_ = true;
        } else if (lower.rfind("drive", 0) == 0) {
            std::string letter = Trim(name.substr(5));
            auto l = ParseLetter(letter);
            if (!l) return Fail(n, "section [" + name + "]: expected [drive <letter>]");
            section_ = Section::Drive;
            DriveConfig drive;
            drive.letter = *l;
            config_.drives.push_back(drive);
            driveLines_.push_back(n);
            current_ = config_.drives.size() - 1;
        } else {
            return Fail(n, "unknown section [" + name + "]");
        }
        return std::nullopt;
    }

    std::optional<Failure> MachineKey(const std::string& key, const std::string& value, int n) {
        if (key == "windows") {
            if (value.size() < 3 || !IsLetter(value[0]) || value[1] != ':' || value[2] != '\\')
                return Fail(n, "windows: expected a full path such as C:\\WINDOWS");
            config_.windowsDirectory = value;
            config_.windowsDirectory[0] = UpperLetter(value[0]);
            while (config_.windowsDirectory.size() > 3 && config_.windowsDirectory.back() == '\\')
                config_.windowsDirectory.pop_back();
            config_.windowsDrive = config_.windowsDirectory[0];
            windowsLine_ = n;
        } else if (key == "lastdrive") {
            if (auto l = ParseLetter(value)) {
                config_.lastDrive = *l;
            } else if (auto count = ParseNumber(value, 26); count && *count >= 1) {
                config_.lastDrive = static_cast<char>('A' + *count - 1);
            } else {
                return Fail(n, "lastdrive: expected a letter A to Z or a number 1 to 26");
            }
            lastDriveGiven_ = true;
        } else if (key == "tempdrive") {
            auto l = ParseLetter(value);
            if (!l) return Fail(n, "tempdrive: expected a drive letter");
            config_.tempDrive = *l;
            tempLine_ = n;
        } else if (key == "memory") {
            auto size = ParseSize(value);
            if (!size || *size == 0) return Fail(n, "memory: expected a size such as 16M");
            config_.memoryBytes = *size;
        } else if (key == "wave") {
            auto b = ParseBool(value);
            if (!b) return Fail(n, "wave: expected yes or no");
            config_.waveDevice = *b;
        } else {
            return Fail(n, "unknown key \"" + key + "\" in [machine]");
        }
        return std::nullopt;
    }

    std::optional<Failure> ScreenKey(const std::string& key, const std::string& value, int n) {
        if (key == "width" || key == "height") {
            auto v = ParseNumber(value, 16384);
            if (!v || *v == 0) return Fail(n, key + ": expected a number from 1 to 16384");
            (key == "width" ? config_.screen.width : config_.screen.height) = static_cast<int>(*v);
        } else if (key == "bits") {
            auto v = ParseNumber(value, 32);
            if (!v || (*v != 8 && *v != 16 && *v != 24 && *v != 32))
                return Fail(n, "bits: expected 8, 16, 24 or 32");
            config_.screen.bitsPerPixel = static_cast<int>(*v);
        } else if (key == "dpi") {
            auto v = ParseNumber(value, 2000);
            if (!v || *v < 20) return Fail(n, "dpi: expected a number from 20 to 2000");
            config_.screen.dpi = static_cast<int>(*v);
        } else if (key == "palette") {
            auto b = ParseBool(value);
            if (!b) return Fail(n, "palette: expected yes or no");
            paletteGiven_ = *b;
            paletteLine_ = n;
        } else {
            return Fail(n, "unknown key \"" + key + "\" in [screen]");
        }
        return std::nullopt;
    }

    std::optional<Failure> CdromKey(const std::string& key, const std::string& value, int n) {
        if (key == "present") {
            auto b = ParseBool(value);
            if (!b) return Fail(n, "present: expected yes or no");
            cdromPresent_ = *b;
        } else if (key == "version") {
            size_t dot = value.find('.');
            auto major = ParseNumber(value.substr(0, dot), 255);
            auto minor = dot == std::string::npos ? std::optional<uint64_t>(0)
                                                  : ParseNumber(value.substr(dot + 1), 255);
            if (!major || !minor) return Fail(n, "version: expected major.minor such as 2.21");
            config_.cdromVersion = static_cast<uint16_t>((*major << 8) | *minor);
        } else if (key == "drives") {
            std::vector<int> drives;
            std::string token;
            std::istringstream words(value);
            while (words >> token) {
                while (!token.empty() && token.back() == ',') token.pop_back();
                if (token.empty()) continue;
                if (auto l = ParseLetter(token)) {
                    drives.push_back(*l - 'A');
                } else if (auto number = ParseNumber(token, 255)) {
                    drives.push_back(static_cast<int>(*number));
                } else {
                    return Fail(n, "drives: \"" + token + "\" is neither a letter nor a number");
                }
            }
            cdromDrives_ = drives;
        } else {
            return Fail(n, "unknown key \"" + key + "\" in [cdrom]");
        }
        return std::nullopt;
    }

    std::filesystem::path HostPath(const std::string& value) const {
        std::filesystem::path p(value);
        return p.is_absolute() ? p : prefix_ / p;
    }

    std::optional<Failure> DriveKey(const std::string& key, const std::string& value, int n) {
        DriveConfig& drive = config_.drives[current_];
        if (key == "path" || key == "image" || key == "device") {
            if (value.empty()) return Fail(n, key + ": expected a host path");
            (key == "path"    ? drive.hostPath
             : key == "image" ? drive.image
                              : drive.device) = HostPath(value);
        } else if (key == "kind") {
            std::string v = Lower(value);
            if (v == "fixed")
                drive.kind = DriveKind::Fixed;
            else if (v == "cdrom")
                drive.kind = DriveKind::Cdrom;
            else if (v == "removable")
                drive.kind = DriveKind::Removable;
            else if (v == "network")
                drive.kind = DriveKind::Network;
            else
                return Fail(n, "kind: expected fixed, cdrom, removable or network");
        } else if (key == "label") {
            if (value.size() > 32) return Fail(n, "label: longer than 32 characters");
            drive.label = value;
        } else if (key == "free") {
            auto size = ParseSize(value);
            if (!size) return Fail(n, "free: expected a size such as 100M");
            drive.freeBytes = *size;
        } else {
            return Fail(
                n, "unknown key \"" + key + "\" in [drive " + std::string(1, drive.letter) + "]");
        }
        return std::nullopt;
    }

    std::optional<Failure> Finish(int lastLine) {
        std::set<char> letters;
        for (size_t i = 0; i < config_.drives.size(); ++i) {
            const DriveConfig& d = config_.drives[i];
            int line = driveLines_[i];
            std::string name = std::string("drive ") + d.letter;
            if (!letters.insert(d.letter).second) return Fail(line, name + " described twice");
            if (d.hostPath.empty() && d.image.empty())
                return Fail(line, name + " has neither a path nor an image");
            if (!d.hostPath.empty() && !d.image.empty())
                return Fail(line, name + " has both a path and an image");
            if (d.kind != DriveKind::Cdrom && (!d.image.empty() || !d.device.empty()))
                return Fail(line, name + ": an image or a device needs kind = cdrom");
        }
        std::sort(config_.drives.begin(), config_.drives.end(),
                  [](const DriveConfig& a, const DriveConfig& b) { return a.letter < b.letter; });

        if (windowsLine_ && !letters.count(config_.windowsDrive))
            return Fail(windowsLine_, "windows: drive " + std::string(1, config_.windowsDrive) +
                                          " is not described");
        if (!windowsLine_ && !letters.count('C'))
            return Fail(lastLine,
                        "no drive C for the Windows directory (add [drive C] or windows =)");
        if (tempLine_ && !letters.count(config_.tempDrive))
            return Fail(tempLine_, "tempdrive: drive " + std::string(1, config_.tempDrive) +
                                       " is not described");
        if (!tempLine_) config_.tempDrive = config_.windowsDrive;

        if (paletteGiven_) {
            if (*paletteGiven_ && config_.screen.bitsPerPixel != 8)
                return Fail(paletteLine_, "palette: a palette device has bits = 8");
            config_.screen.paletteDevice = *paletteGiven_;
        } else {
            config_.screen.paletteDevice = config_.screen.bitsPerPixel == 8;
        }

        std::vector<int> cdroms;
        for (const DriveConfig& d : config_.drives)
            if (d.kind == DriveKind::Cdrom) cdroms.push_back(d.letter - 'A');
        config_.cdromDrives = cdromDrives_ ? *cdromDrives_ : cdroms;
        config_.cdromExtensions = cdromPresent_ ? *cdromPresent_ : !cdroms.empty() || cdromSection_;

        if (!lastDriveGiven_) {
            char last = 'E';
            for (const DriveConfig& d : config_.drives) last = std::max(last, d.letter);
            config_.lastDrive = last;
        }
        return std::nullopt;
    }

    std::filesystem::path prefix_;
    MachineConfig config_;
    Section section_ = Section::None;
    std::string sectionName_;
    std::string sectionTitle_;
    std::set<std::string> seenSections_;
    std::set<std::string> seenKeys_;
    size_t current_ = 0;
    std::vector<int> driveLines_;
    int windowsLine_ = 0;
    int tempLine_ = 0;
    int paletteLine_ = 0;
    bool lastDriveGiven_ = false;
    bool cdromSection_ = false;
    std::optional<bool> paletteGiven_;
    std::optional<bool> cdromPresent_;
    std::optional<std::vector<int>> cdromDrives_;
};

// The Windows directory must exist on first use: create its host folder (lower case, as a
// person would name it) when its drive's folder is there. Nothing else is created.
void MakeWindowsDirectory(const MachineConfig& config) {
    for (const DriveConfig& d : config.drives) {
        if (d.letter != config.windowsDrive || d.hostPath.empty()) continue;
        std::error_code ec;
        if (!std::filesystem::is_directory(d.hostPath, ec)) return;
        std::filesystem::path folder = d.hostPath;
        std::string rest = config.windowsDirectory.substr(3);
        size_t pos = 0;
        while (pos < rest.size()) {
            size_t end = rest.find('\\', pos);
            if (end == std::string::npos) end = rest.size();
            std::string component = Lower(rest.substr(pos, end - pos));
            pos = end + 1;
            if (component.empty() || component == "." || component == "..") continue;
            // Reuse a folder that exists under another case.
            std::filesystem::path found;
            for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
                if (Lower(entry.path().filename().string()) == component) {
                    found = entry.path();
                    break;
                }
            }
            folder = found.empty() ? folder / component : found;
            CreatePrivateFolders(folder);
        }
    }
}

}  // namespace

std::optional<MachineConfig> ParseMachineIni(std::string_view text,
                                             const std::filesystem::path& prefix, int* errorLine,
                                             std::string* error) {
    Reader reader(prefix);
    if (auto failure = reader.Read(text)) {
        if (errorLine) *errorLine = failure->line;
        if (error) *error = failure->what;
        return std::nullopt;
    }
    return reader.Take();
}

constexpr size_t kLargestMachineIni = 16 * 1024 * 1024;

MachineConfig LoadMachineConfig(const std::filesystem::path& prefix) {
    std::error_code ec;
    CreatePrivateFolders(prefix);
    std::filesystem::path file = prefix / "machine.ini";
    MachineConfig config;
    if (std::filesystem::exists(file, ec)) {
        // A pipe or a device in its place is no machine description.
        auto text = ReadRegularFile(file, kLargestMachineIni);
        if (!text) {
            std::cerr << file.string() << ":0: cannot be read" << std::endl;
            std::exit(2);
        }
        int line = 0;
        std::string what;
        auto parsed = ParseMachineIni(*text, prefix, &line, &what);
        if (!parsed) {
            std::cerr << file.string() << ":" << line << ": " << what << std::endl;
            std::exit(2);
        }
        config = std::move(*parsed);
        config.machineIni = file;
    } else {
        config = LiveMachineConfig(prefix);
        CreatePrivateFolders(prefix / "drive_c");
    }
    MakeWindowsDirectory(config);
    return config;
}

}  // namespace winhost
