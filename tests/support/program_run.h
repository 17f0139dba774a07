// Runs a built program as its own process on a test machine, headless, and gives back what
// it left: its exit status, its standard output and error and the transcript of its run.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct ProgramLaunch {
    // The program and its arguments; a wrapper (setpriv ...) goes in front of the program.
    std::vector<std::string> command;
    // The machine the program runs on (WINHOST_PREFIX).
    std::filesystem::path prefix;
    // Where the script, the standard streams and the transcript of the run are kept.
    std::filesystem::path runDir;
    // The headless script. With one the run is also transcribed (WINHOST_LOG); without one
    // the program runs on the real clock with neither.
    std::optional<std::string> script;
    // Standard input.
    std::string input;
    // Set on top of the test's own environment, whose WINHOST_ settings are never passed on.
    std::map<std::string, std::string> environment;
    // A program still running after this long is taken to hang: its process group is
    // killed, so that a hang fails its test instead of stalling the whole suite.
    std::chrono::seconds timeout{180};
};

struct RunResult {
    int status = -1;         // exit status, or 128 + signal
    std::string out;         // standard output
    std::string err;         // standard error, and why the run failed when it did
    std::string transcript;  // WINHOST_LOG
    bool timedOut = false;
};

// Runs the program to its end (or its timeout).
RunResult RunProgram(const ProgramLaunch& launch);

// Starts the program in its own process group and returns at once with its process id, or
// -1 when it could not be started.
int StartProgram(const ProgramLaunch& launch);
// Ends a program StartProgram started and everything it started: SIGTERM to its process
// group, SIGKILL if it is still there after a few seconds.
void StopProgram(int pid);

}  // namespace test_support
