/*
 * Builds bitmap files in memory, reaches the emulated Windows directory through host paths, picks
 * sections out of INI text, and runs lumisca and a Python picture script as separate processes. A
 * BmpPicture, filled by hand or by StripedPicture, becomes file bytes in BmpFile. File access goes
 * through HostPath, which resolves against the current test machine, so the machine has to exist
 * first. RunLumisca and StartLumisca share one launch description and differ in whether a script
 * is set and in which folder holds the streams.
 */
#include "saver_test_support.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <win/windows.h>
#include <winhost/paths.h>
#include <winhost/profiles.h>

#include "support/host_files.h"
#include "support/program_run.h"

// fontconfig keeps its configuration until the process ends; the leak checker is told so.
// libheif 1.15's glue to the AV1 decoder keeps the decoder's reference to data it refused.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdav1d.so\n";
}

namespace saver_test {

namespace {

// Low byte first, as bitmap headers need: 0x1234 is written as 34 12. Bits above the sixteenth are
// dropped.
void Put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Stripping \r as well lets SectionEntries read CRLF text, because getline leaves the \r at the
// end of the line.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
    // Through unsigned char, since std::tolower is undefined for the negative values a plain char
    // may hold.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string BmpFile(const BmpPicture& picture) {
    // Rows are rounded up to whole 32-bit units. Five pixels at 24 bits need 120 bits: (120 + 31)
    // / 32 = 4 units, so 16 bytes, of which 15 carry pixels.
    const uint32_t stride =
        ((static_cast<uint32_t>(picture.width) * picture.bitCount + 31) / 32) * 4;
    const uint32_t tableBytes = static_cast<uint32_t>(picture.palette.size()) * 4;
    // File header, info header, then the colour table. Four palette entries put the pixels at 14 +
    // 40 + 16 = 70.
    const uint32_t offBits = 14 + 40 + tableBytes;
    const uint32_t imageBytes = stride * static_cast<uint32_t>(picture.height);
    std::string out;
    out += "BM";
    Put32(out, offBits + imageBytes);
    Put32(out, 0);
    Put32(out, offBits);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(picture.width));
    Put32(out, static_cast<uint32_t>(picture.height));
    Put16(out, 1);
    Put16(out, picture.bitCount);
    Put32(out, 0);
    Put32(out, imageBytes);
    Put32(out, 2835);
    Put32(out, 2835);
    // Written as given and not checked against the palette, so a test can make the header disagree
    // with the table. The offsets above follow the real palette size.
    Put32(out, picture.clrUsedField);
    Put32(out, 0);
    // Table entries are stored blue, green, red, zero: 0x002597F2 becomes F2 97 25 00.
    for (uint32_t colour : picture.palette) {
        out.push_back(static_cast<char>(colour & 0xFF));
        out.push_back(static_cast<char>((colour >> 8) & 0xFF));
        out.push_back(static_cast<char>((colour >> 16) & 0xFF));
        out.push_back(0);
    }
    // The positive height in the header means bottom-up rows, while `pixels` starts at the top, so
    // the last row goes out first.
    for (int32_t y = picture.height - 1; y >= 0; --y) {
        // The zeros serve as row padding and as the blank bits that the 4-bit and 1-bit cases OR
        // their pixels into.
        std::string row(stride, '\0');
        for (int32_t x = 0; x < picture.width; ++x) {
            size_t at = static_cast<size_t>(y) * picture.width + x;
            switch (picture.bitCount) {
                case 24:
                    row[3 * x] = static_cast<char>(picture.pixels[3 * at + 2]);
                    row[3 * x + 1] = static_cast<char>(picture.pixels[3 * at + 1]);
                    row[3 * x + 2] = static_cast<char>(picture.pixels[3 * at]);
                    break;
                case 8:
                    row[x] = static_cast<char>(picture.pixels[at]);
                    break;
                case 4:
                    // The even pixel takes the high half of the byte: indices 3 and 10 give 0x3A.
                    // Indices must stay below 16, or an odd pixel would spill into its neighbour.
                    row[x / 2] =
                        static_cast<char>(row[x / 2] | (picture.pixels[at] << ((x % 2) ? 0 : 4)));
                    break;
                case 1:
                    // The leftmost pixel is the top bit: x = 10 lands in byte 1, bit 5.
                    row[x / 8] =
                        static_cast<char>(row[x / 8] | ((picture.pixels[at] & 1) << (7 - x % 8)));
                    break;
            }
        }
        out += row;
    }
    return out;
}

// The index grows by one per 8-pixel step right or down, so equal colours run along diagonals:
// with 4 colours, pixel (17, 9) gets (2 + 1) % 4 = 3. `colours` must be 1 to 256, as it is a
// divisor and the indices are single bytes.
BmpPicture StripedPicture(int32_t width, int32_t height, int colours) {
    BmpPicture picture;
    picture.width = width;
    picture.height = height;
    picture.bitCount = 8;
    for (int i = 0; i < colours; ++i) {
        picture.palette.push_back(static_cast<uint32_t>(
            ((i * 37) & 0xFF) << 16 | ((i * 91 + 60) & 0xFF) << 8 | ((255 - i * 13) & 0xFF)));
    }
    picture.clrUsedField = static_cast<uint32_t>(colours);
    picture.pixels.resize(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            picture.pixels[static_cast<size_t>(y) * width + x] =
                static_cast<uint8_t>((x / 8 + y / 8) % colours);
    return picture;
}

std::filesystem::path HostPath(const std::string& windowsPath) {
    DWORD error = 0;
    auto host = winhost::ResolvePath(windowsPath, &error);
    // A path that does not resolve gives an empty path; the error code is not passed on.
    return host ? *host : std::filesystem::path();
}

std::string WindowsFileText(const std::string& name) {
    winhost::FlushProfiles();  // the file as another program sees it once this one is idle
    return test_support::ReadHostFile(HostPath("C:\\WINDOWS\\" + name));
}

void WriteWindowsFile(const std::string& name, const std::string& text) {
    winhost::FlushProfiles();  // as a person edits the file between two runs
    std::filesystem::path path = HostPath("C:\\WINDOWS\\" + name);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::pair<std::string, std::string>> SectionEntries(const std::string& iniText,
                                                                const std::string& section) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::istringstream in(iniText);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (!t.empty() && t[0] == '[') {
            size_t end = t.find(']');
            // Section names compare without regard to case. A section that appears twice
            // contributes the entries of both parts.
            inside = Lower(t.substr(1, end - 1)) == Lower(section);
            continue;
        }
        if (!inside) continue;
        size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        // Split at the first '=' only, so "a = b=c" gives key "a" and value "b=c".
        entries.emplace_back(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
    }
    return entries;
}

namespace {

// lumisca headless on the machine; its standard streams and transcript are kept in `runDir`.
test_support::ProgramLaunch LumiscaLaunch(const winhost::testing::TestMachine& machine,
                                          const std::vector<std::string>& args,
                                          const std::filesystem::path& runDir) {
    // `script` stays unset here, which is what leaves StartLumisca's program on the real clock;
    // RunLumisca fills it in afterwards.
    test_support::ProgramLaunch launch;
    launch.command = {LUMISCA_PROGRAM};
    launch.command.insert(launch.command.end(), args.begin(), args.end());
    launch.prefix = machine.prefix();
    launch.runDir = runDir;
    return launch;
}

}  // namespace

ProgramRun RunLumisca(const winhost::testing::TestMachine& machine,
                      const std::vector<std::string>& args, const std::string& script,
                      const std::filesystem::path& snapshots,
                      const std::map<std::string, std::string>& environment) {
    const std::filesystem::path dir = machine.prefix() / "run";
    test_support::ProgramLaunch launch = LumiscaLaunch(machine, args, dir);
    for (const auto& [key, value] : environment) launch.environment[key] = value;
    // Even an empty script counts as set, so the run is still headless by script and transcribed.
    launch.script = script;
    // Set after the caller's variables, so this and LSAN_OPTIONS win over entries of the same name
    // in `environment`.
    launch.environment["WINHOST_SNAPSHOT"] = (snapshots.empty() ? dir : snapshots).string();
    launch.environment["LSAN_OPTIONS"] =
        std::string("suppressions=") + SAVER_TEST_SCRIPTS + "/lsan_fontconfig.supp";
    test_support::RunResult result = test_support::RunProgram(launch);
    return ProgramRun{result.status, result.transcript, result.err};
}

int StartLumisca(const winhost::testing::TestMachine& machine,
                 const std::vector<std::string>& args) {
    // A folder of its own, since a run beside it keeps its streams in "run".
    return test_support::StartProgram(LumiscaLaunch(machine, args, machine.prefix() / "started"));
}

void StopLumisca(int pid) {
    test_support::StopProgram(pid);
}

int PicturesTool(const std::string& arguments) {
    // The shell splits this line, so the caller must quote arguments that contain blanks.
    std::string command = std::string("/usr/bin/python3 ") + SAVER_TEST_SCRIPTS + "/pictures.py " +
                          arguments + " > /dev/null";
    int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code. -1 stands for a shell that could not be
    // started or was ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int YellowPixels(const std::filesystem::path& png) {
    std::string command = std::string("/usr/bin/python3 ") + SAVER_TEST_SCRIPTS +
                          "/pictures.py yellow " + png.string();
    FILE* out = popen(command.c_str(), "r");
    // -1 means no number could be read, which keeps a failed script apart from a picture with 0
    // yellow pixels.
    int count = -1;
    if (out != nullptr) {
        if (std::fscanf(out, "%d", &count) != 1) count = -1;
        pclose(out);
    }
    return count;
}

}  // namespace saver_test
