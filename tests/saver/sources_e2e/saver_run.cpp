/*
 * Builds machines for the end-to-end tests, runs the saver on them with a script, and turns what
 * it leaves behind into values a test can compare. A test calls Use first, since the other steps
 * work on the machine and the snapshot folder it makes, then lays out options and pictures, then
 * calls Run. Catalog and option lookups read the text files back after a run. Questions about
 * snapshots become one command line for a Python tool, whose output lines are parsed into numbers.
 */
#include "saver_run.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace saver_run {

namespace {

// Runs screen_tool.py and returns its output lines.
std::vector<std::string> ScreenTool(const std::string& arguments) {
    // The shell splits this string at spaces and nothing is quoted, so a path in the arguments
    // must contain no spaces or shell characters.
    std::string command = std::string("/usr/bin/python3 ") + SCREEN_TOOL + " " + arguments;
    std::vector<std::string> lines;
    FILE* out = popen(command.c_str(), "r");
    // A tool that cannot start looks like one that printed nothing; each caller decides what an
    // empty result means.
    if (out == nullptr) return lines;
    char line[256];
    while (std::fgets(line, sizeof line, out) != nullptr) lines.emplace_back(line);
    pclose(out);
    return lines;
}

}  // namespace

std::string MachineWith(const std::string& more) {
    // The extra text lands after drive C's section, so it has to open with a section header of its
    // own or its keys would count as drive C's.
    return "[machine]\nwindows = C:\\WINDOWS\n\n[drive C]\npath = drive_c\nkind = fixed\n\n" + more;
}

std::string SnapshotsEvery(int from, int to, int step, const std::string& prefix) {
    std::string script;
    // Both ends are included: 100 to 300 in steps of 100 with prefix "t" gives t100, t200 and
    // t300. The step must be positive, or the loop does not end.
    for (int t = from; t <= to; t += step)
        script += "at " + std::to_string(t) + " snapshot " + prefix + std::to_string(t) + "\n";
    return script;
}

uint64_t ExitTime(const saver_test::ProgramRun& run) {
    auto lines = saver_test::LinesWith(run.transcript, " exit code=");
    // The largest value makes a run without an exit line fail any "ended by" check.
    return lines.empty() ? UINT64_MAX : saver_test::LineTime(lines.back());
}

void SaverRunTest::Use(const std::string& machineIni) {
    // The old machine goes before the new one is built, so two never exist at once.
    machine.reset();
    machine = std::make_unique<winhost::testing::TestMachine>(machineIni);
    shots = machine->prefix() / "shots";
    std::filesystem::create_directories(shots);
    std::filesystem::create_directories(machine->driveC() / "WINDOWS");
}

void SaverRunTest::Options(const std::string& lines) {
    saver_test::WriteWindowsFile("CONTROL.INI",
                                 std::string("[") + saver_test::kSaverSection + "]\n" + lines);
}

void SaverRunTest::Picture(const std::filesystem::path& relative, int width, int height,
                           int colours) {
    machine->WriteFile(relative,
                       saver_test::BmpFile(saver_test::StripedPicture(width, height, colours)));
}

void SaverRunTest::SmallFiles(const std::filesystem::path& relative, int count) {
    std::filesystem::path folder = machine->prefix() / relative;
    std::filesystem::create_directories(folder);
    // Each stream is a temporary closed at the end of its statement, so tens of thousands of files
    // never stay open together.
    for (int i = 1; i <= count; ++i)
        std::ofstream(folder / ("P" + std::to_string(i) + ".BMP"), std::ios::binary) << "BM";
}

saver_test::ProgramRun SaverRunTest::Run(const std::string& script,
                                         const std::vector<std::string>& args) {
    return saver_test::RunLumisca(*machine, args, script, shots, environment);
}

std::string SaverRunTest::CatalogText() {
    return saver_test::WindowsFileText("lumisca.ini");
}

void SaverRunTest::WriteCatalog(const std::string& text) {
    saver_test::WriteWindowsFile("lumisca.ini", text);
}

Entries SaverRunTest::Catalog(const std::string& section) {
    return saver_test::SectionEntries(CatalogText(), section);
}

std::string SaverRunTest::Option(const std::string& key) {
    for (const auto& [name, value] : saver_test::SectionEntries(
             saver_test::WindowsFileText("CONTROL.INI"), saver_test::kSaverSection))
        if (name == key) return value;
    // Differs from an empty string, which a key present without a value would give.
    return "<missing>";
}

std::filesystem::path SaverRunTest::Shot(const std::string& name) const {
    return shots / (name + ".png");
}

std::vector<std::string> SaverRunTest::ShotNames(int from, int to, int step,
                                                 const std::string& prefix) {
    std::vector<std::string> names;
    for (int t = from; t <= to; t += step) names.push_back(prefix + std::to_string(t));
    return names;
}

std::vector<Box> SaverRunTest::Unlike(uint32_t colour,
                                      const std::vector<std::string>& names) const {
    // Splits 0xRRGGBB into decimal parts: 0x102030 becomes "16 32 48". Red is not masked, so the
    // top byte must be zero.
    std::string arguments = "unlike " + std::to_string(colour >> 16) + " " +
                            std::to_string(colour >> 8 & 0xFF) + " " +
                            std::to_string(colour & 0xFF);
    for (const std::string& name : names) arguments += " " + Shot(name).string();
    std::vector<Box> boxes;
    for (const std::string& line : ScreenTool(arguments)) {
        Box box;
        std::istringstream(line) >> box.left >> box.top >> box.right >> box.bottom;
        boxes.push_back(box);
    }
    // Not padded to the number of names, unlike Stats and Match, so check the size before
    // indexing.
    return boxes;
}

namespace {

std::vector<uint32_t> Colours(const std::vector<std::string>& lines) {
    std::vector<uint32_t> colours;
    for (const std::string& line : lines) {
        unsigned red = 0, green = 0, blue = 0;
        std::istringstream(line) >> red >> green >> blue;
        colours.push_back(red << 16 | green << 8 | blue);
    }
    return colours;
}

}  // namespace

std::vector<uint32_t> SaverRunTest::Centres(const std::vector<std::string>& names) const {
    std::string arguments = "centres";
    for (const std::string& name : names) arguments += " " + Shot(name).string();
    return Colours(ScreenTool(arguments));
}

uint32_t SaverRunTest::Pixel(int x, int y, const std::string& shot) const {
    std::vector<uint32_t> colours = Colours(ScreenTool(
        "pixel " + std::to_string(x) + " " + std::to_string(y) + " " + Shot(shot).string()));
    // No 0xRRGGBB colour has its top byte set, so this value cannot be mistaken for a pixel.
    return colours.empty() ? 0xFFFFFFFFu : colours[0];
}

std::vector<ScreenStats> SaverRunTest::Stats(const std::vector<std::string>& names) const {
    std::string arguments = "stats";
    for (const std::string& name : names) arguments += " " + Shot(name).string();
    std::vector<ScreenStats> stats;
    for (const std::string& line : ScreenTool(arguments)) {
        ScreenStats s;
        // The fields are read in the order of the tool's columns; the two must change together.
        std::istringstream(line) >> s.nonBlack >> s.yellow >> s.points >> s.other >> s.yellowTop >>
            s.yellowBottom;
        stats.push_back(s);
    }
    stats.resize(names.size());  // a snapshot that could not be read counts -1 everywhere
    return stats;
}

std::vector<Shown> SaverRunTest::Match(const std::vector<std::filesystem::path>& references,
                                       const std::vector<std::string>& names) const {
    std::string arguments = "match";
    for (const auto& reference : references) arguments += " " + reference.string();
    // Separates references from snapshots, both being plain paths.
    arguments += " --";
    for (const std::string& name : names) arguments += " " + Shot(name).string();
    std::vector<Shown> shown;
    for (const std::string& line : ScreenTool(arguments)) {
        Shown s;
        std::istringstream(line) >> s.index >> s.width >> s.height;
        shown.push_back(s);
    }
    shown.resize(names.size(), Shown{-3, 0, 0});  // -3: the snapshot could not be read
    return shown;
}

}  // namespace saver_run
