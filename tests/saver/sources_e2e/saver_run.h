// The built saver run end to end on a machine made for one test: its drives and options,
// `lumisca` run headless with a script, and what the run left behind (the catalog file,
// control.ini, the transcript and the snapshots, read by Pillow through screen_tool.py).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <winhost/testing.h>

#include "saver_test_support.h"

namespace saver_run {

using Entries = std::vector<std::pair<std::string, std::string>>;

// A machine.ini with drive C (no label) and the Windows directory on it, plus `more`.
std::string MachineWith(const std::string& more = "");

// What one snapshot shows, as screen_tool.py stats counts it.
struct ScreenStats {
    int nonBlack = -1;
    int yellow = -1;  // the notices' yellow
    int points = -1;  // pixels in one of the idle pattern's colours
    int other = -1;   // every other colour that is not black
    int yellowTop = -1, yellowBottom = -1;
};

// Which of the reference pictures a snapshot shows (-1 black, -2 none) and at what size.
struct Shown {
    int index = -2;
    int width = 0, height = 0;
};

// "at T snapshot PREFIXT" lines for T = from, from + step, ... up to `to`.
std::string SnapshotsEvery(int from, int to, int step, const std::string& prefix);
// When the program ended, by the transcript's exit line (UINT64_MAX when it has none).
uint64_t ExitTime(const saver_test::ProgramRun& run);

// The box around the pixels of a snapshot that are not of one colour: right and bottom
// exclusive; all -1 when there are none.
struct Box {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool operator==(const Box&) const = default;
};

class SaverRunTest : public ::testing::Test {
  protected:
    void Use(const std::string& machineIni);
    // The saver's section of control.ini, replacing what it held.
    void Options(const std::string& lines);
    // An 8-bit striped bitmap at a host path below the prefix ("drive_c/PICS/A.BMP").
    void Picture(const std::filesystem::path& relative, int width, int height, int colours = 8);
    // `count` files of two bytes each, P1.BMP ... P<count>.BMP, in a host folder.
    void SmallFiles(const std::filesystem::path& relative, int count);

    saver_test::ProgramRun Run(const std::string& script,
                               const std::vector<std::string>& args = {"/s"});
    // Set for the runs on top of the test's environment (WINHOST_LOCAL_TIME, say).
    std::map<std::string, std::string> environment;

    std::string CatalogText();
    void WriteCatalog(const std::string& text);
    Entries Catalog(const std::string& section);
    // A key of the saver's section in control.ini ("<missing>" when absent).
    std::string Option(const std::string& key);

    std::filesystem::path Shot(const std::string& name) const;
    // Shot names made by SnapshotsEvery.
    static std::vector<std::string> ShotNames(int from, int to, int step,
                                              const std::string& prefix);
    std::vector<ScreenStats> Stats(const std::vector<std::string>& shots) const;
    // The box of each snapshot's pixels that are not of `colour` (0xRRGGBB).
    std::vector<Box> Unlike(uint32_t colour, const std::vector<std::string>& shots) const;
    // The colour at the centre of each snapshot, as 0xRRGGBB.
    std::vector<uint32_t> Centres(const std::vector<std::string>& shots) const;
    // The colour at (x, y) of one snapshot, as 0xRRGGBB.
    uint32_t Pixel(int x, int y, const std::string& shot) const;
    std::vector<Shown> Match(const std::vector<std::filesystem::path>& references,
                             const std::vector<std::string>& shots) const;

    std::unique_ptr<winhost::testing::TestMachine> machine;
    std::filesystem::path shots;
};

}  // namespace saver_run
