// An end-to-end test's machine: a test machine in a temporary prefix (machine.ini, the
// folders of its drives, C:\WINDOWS and its WIN.INI) and built programs run on it headless,
// with a script and a transcript.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <winhost/testing.h>

#include "support/program_run.h"

namespace test_support {

class Machine : public winhost::testing::TestMachine {
  public:
    // `ini` is the machine.ini text; "" gives drive C in drive_c, a fixed disk.
    explicit Machine(const std::string& ini = "");

    std::filesystem::path C(const std::string& relative = "") const {
        return relative.empty() ? driveC() : driveC() / relative;
    }
    bool Exists(const std::string& relative) const {
        return std::filesystem::exists(prefix() / relative);
    }
    void WinIni(const std::string& text) const { WriteFile("drive_c/WINDOWS/WIN.INI", text); }
    std::string WinIniText() const { return ReadFile("drive_c/WINDOWS/WIN.INI"); }

    // Runs a program headless on this machine, the script answering it; `wrapper` runs in
    // front of it (setpriv ...).
    RunResult Run(const std::string& program, const std::vector<std::string>& args,
                  const std::string& script, const std::string& input = "",
                  const std::vector<std::string>& wrapper = {}) const;
};

}  // namespace test_support
