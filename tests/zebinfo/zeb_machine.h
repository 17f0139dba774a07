// A test machine for ZEBINFO: drive C with client folders, WIN.INI, and the `zebinfo` host
// run on it.
#pragma once

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/machine_run.h"
#include "support/transcript.h"

namespace zebtest {

inline const std::string kHost = WINHOST_BINARY_DIR "/zebinfo/zebinfo";
inline const std::string kFakeClient = WINHOST_BINARY_DIR "/tests/zebinfo/zeb_fake_client";

class ZebMachine : public test_support::Machine {
  public:
    using test_support::Machine::Machine;

    test_support::RunResult ZebInfo(const std::vector<std::string>& args,
                                    const std::string& script = "",
                                    const std::string& input = "") const {
        return Run(kHost, args, script, input);
    }

    // A client folder on drive C ("ZEB", "APPS/ZEB2"): the program and, unless null, its
    // database, written at `stamp` (seconds since 1970; 0 leaves the time as it is).
    void Client(const std::string& folder, const std::string* database, time_t stamp = 0) const {
        std::filesystem::path dir = C(folder);
        std::filesystem::create_directories(dir);
        Program(folder.empty() ? "ZIVU.EXE" : folder + "/ZIVU.EXE");
        if (database) {
            test_support::WriteHostFile(dir / "idb" / "main.idx", *database);
            if (stamp) SetTime(dir / "idb" / "main.idx", stamp);
        }
    }

    // The fake client program at a path below drive C (ZIVU.EXE, SETUP.EXE).
    void Program(const std::string& relative) const {
        std::filesystem::path target = C(relative);
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(kFakeClient, target,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(
            target, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                        std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                        std::filesystem::perms::others_exec);
    }

    // The arguments each start of the program at `relative` was given, one start per entry.
    std::vector<std::vector<std::string>> Starts(const std::string& relative) const {
        std::vector<std::vector<std::string>> starts(1);
        std::istringstream in(test_support::ReadHostFile(C(relative).string() + ".args"));
        std::string line;
        while (std::getline(in, line)) {
            if (line == "--")
                starts.emplace_back();
            else
                starts.back().push_back(line);
        }
        starts.pop_back();
        return starts;
    }

    static void SetTime(const std::filesystem::path& file, time_t stamp) {
        struct timeval times[2] = {{stamp, 0}, {stamp, 0}};
        utimes(file.c_str(), times);
    }
};

// "result=N" of the host's output, or -1000 when there is none.
inline int Result(const test_support::RunResult& run) {
    size_t at = run.out.find("result=");
    return at == std::string::npos ? -1000 : std::stoi(run.out.substr(at + 7));
}

// The client directory WIN.INI records ("AppPath"), or "<none>".
inline std::string RecordedPath(const ZebMachine& machine) {
    std::string ini = machine.WinIniText();
    size_t at = ini.find("AppPath=");
    if (at == std::string::npos) return "<none>";
    size_t end = ini.find_first_of("\r\n", at);
    return ini.substr(at + 8, end == std::string::npos ? std::string::npos : end - at - 8);
}

// The value of an output line "name=value".
inline std::string Output(const test_support::RunResult& run, const std::string& name) {
    std::istringstream in(run.out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + "=", 0) == 0) return line.substr(name.size() + 1);
    return "<missing " + name + ">";
}

}  // namespace zebtest

namespace zebtest {

// Waits (at most five seconds) until the program at `relative` has recorded `count` starts.
inline std::vector<std::vector<std::string>> WaitForStarts(const ZebMachine& machine,
                                                           const std::string& relative,
                                                           size_t count) {
    for (int i = 0; i < 500; ++i) {
        auto starts = machine.Starts(relative);
        if (starts.size() >= count) return starts;
        usleep(10000);
    }
    return machine.Starts(relative);
}

}  // namespace zebtest
