/*
 * Creates the host folders a described machine needs and turns a program, its arguments and a
 * script into a launch whose files live in the prefix's run folder, so a second run on the same
 * machine replaces the first one's files.
 */
#include "support/machine_run.h"

#include <sstream>

namespace test_support {

namespace {

const char* const kDriveC = "[drive C]\npath = drive_c\nkind = fixed\n";

}  // namespace

Machine::Machine(const std::string& ini)
    : winhost::testing::TestMachine(ini.empty() ? kDriveC : ini) {
    std::filesystem::create_directories(prefix() / "drive_c" / "WINDOWS");
    // The folders of the drives the machine describes.
    std::istringstream lines(ini.empty() ? kDriveC : ini);
    std::string line;
    // Only lines that begin exactly with "path = " count: substr(7) drops those seven characters,
    // so "path = drive_c" creates drive_c.
    while (std::getline(lines, line))
        if (line.rfind("path = ", 0) == 0)
            std::filesystem::create_directories(prefix() / line.substr(7));
}

RunResult Machine::Run(const std::string& program, const std::vector<std::string>& args,
                       const std::string& script, const std::string& input,
                       const std::vector<std::string>& wrapper) const {
    ProgramLaunch launch;
    launch.command = wrapper;
    launch.command.push_back(program);
    launch.command.insert(launch.command.end(), args.begin(), args.end());
    launch.prefix = prefix();
    launch.runDir = prefix() / "run";
    launch.script = script;
    launch.input = input;
    return RunProgram(launch);
}

}  // namespace test_support
