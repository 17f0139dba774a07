// Helpers for the saver's tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <winhost/testing.h>

#include "support/transcript.h"

namespace saver_test {

// A Windows bitmap file built byte by byte: bottom-up rows padded to 32 bits.
struct BmpPicture {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 8;          // 1, 4, 8 or 24
    std::vector<uint32_t> palette;  // 0x00RRGGBB entries for 1, 4 and 8 bits
    std::vector<uint8_t> pixels;    // top row first: indices, or R,G,B triples for 24 bits
    uint32_t clrUsedField = 0;      // biClrUsed as written
};
std::string BmpFile(const BmpPicture& picture);
// A picture of width x height whose pixels cycle through `colours` colours.
BmpPicture StripedPicture(int32_t width, int32_t height, int colours);

// The host file behind a Windows path on the current machine (the machine must exist).
std::filesystem::path HostPath(const std::string& windowsPath);
// The text of a file in the Windows directory ("" when missing).
std::string WindowsFileText(const std::string& name);
void WriteWindowsFile(const std::string& name, const std::string& text);

// Keys of one section of an INI text, in file order.
std::vector<std::pair<std::string, std::string>> SectionEntries(const std::string& iniText,
                                                                const std::string& section);

// The saver's section as the program uses it.
constexpr const char* kSaverSection = "Screen Saver.Tavex Lumisca";

// Runs the built lumisca with the given arguments in the test machine's prefix, headless,
// with the script text and a transcript. Returns the exit status; `transcript` receives the
// transcript and `errors` standard error.
struct ProgramRun {
    int status = -1;
    std::string transcript;
    std::string errors;
};
ProgramRun RunLumisca(const winhost::testing::TestMachine& machine,
                      const std::vector<std::string>& args, const std::string& script,
                      const std::filesystem::path& snapshots = {},
                      const std::map<std::string, std::string>& environment = {});

// Starts the built lumisca with the arguments in the machine's prefix, headless on the real
// clock with no script, and returns at once with its process id (-1 on failure).
int StartLumisca(const winhost::testing::TestMachine& machine,
                 const std::vector<std::string>& args);
// Ends a program StartLumisca started.
void StopLumisca(int pid);

// Runs pictures.py (Pillow) with the arguments; its exit status.
int PicturesTool(const std::string& arguments);
// Yellow pixels in a snapshot, counted by Pillow.
int YellowPixels(const std::filesystem::path& png);

// Lines of a transcript that contain `text`, and the time at the start of one.
using test_support::LinesWith;
using test_support::LineTime;

}  // namespace saver_test
