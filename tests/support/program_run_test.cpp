// The runner every end-to-end test starts its programs with: what a test sees when the
// program hangs, cannot start, or starts programs of its own.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/host_files.h"
#include "support/machine_run.h"
#include "support/program_run.h"

namespace {

using test_support::ProgramLaunch;

// The shell is given by its full path because execve does not search PATH. No script is set, so
// these runs have no transcript unless a test adds one.
ProgramLaunch Shell(const test_support::Machine& machine, const std::string& command) {
    ProgramLaunch launch;
    launch.command = {"/bin/sh", "-c", command};
    launch.prefix = machine.prefix();
    launch.runDir = machine.prefix() / "run";
    return launch;
}

// Whether the process runs still; one ended but not yet reaped has ended.
bool Alive(pid_t pid) {
    std::string stat = test_support::ReadHostFile("/proc/" + std::to_string(pid) + "/stat");
    // The program name stands in parentheses and may itself contain ')', so the last one is
    // sought. The state letter is two characters on: in "12 (sh) S" the parenthesis is at 6 and
    // the state at 8. A text without ')' counts as ended.
    size_t name = stat.rfind(')');
    return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] != 'Z';
}

TEST(ProgramRun, GivesTheStreamsStatusAndMachineOfTheRun) {
    test_support::Machine machine;
    ProgramLaunch launch = Shell(machine,
                                 "read line; echo \"$line $WINHOST_PREFIX\"; "
                                 "echo \"[$WINHOST_OTHER]\" >&2; exit 3");
    launch.input = "typed\n";
    setenv("WINHOST_OTHER", "of the test", 1);  // the test's own settings stay with it
    auto run = test_support::RunProgram(launch);
    unsetenv("WINHOST_OTHER");
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "typed " + machine.prefix().string() + "\n");
    EXPECT_EQ(run.err, "[]\n");
    EXPECT_FALSE(run.timedOut);
}

TEST(ProgramRun, AHangingProgramAndWhatItStartedAreKilledAtTheTimeout) {
    test_support::Machine machine;
    // $! is the id of the background sleep, and wait keeps the shell itself running so that the
    // timeout is reached.
    ProgramLaunch launch = Shell(machine, "sleep 600 & echo $! > \"$WINHOST_PREFIX/child\"; wait");
    launch.timeout = std::chrono::seconds(1);
    auto run = test_support::RunProgram(launch);
    EXPECT_TRUE(run.timedOut);
    EXPECT_EQ(run.status, 128 + SIGKILL);
    EXPECT_NE(run.err.find("still ran after 1 s"), std::string::npos) << run.err;
    pid_t child = std::stoi(test_support::ReadHostFile(machine.prefix() / "child"));
    // The sleep is not this process's child and cannot be waited for, so its end is polled for, up
    // to 100 times 20 ms, or 2 seconds.
    for (int i = 0; i < 100 && Alive(child); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(Alive(child));
}

TEST(ProgramRun, AProgramThatCannotStartIsAnErrorNotAnExitStatus) {
    test_support::Machine machine;
    ProgramLaunch launch = Shell(machine, "");
    launch.command = {(machine.prefix() / "no-such-program").string()};
    auto run = test_support::RunProgram(launch);
    // An exec failure reported as an ordinary exit would give 127 here.
    EXPECT_EQ(run.status, -1);
    EXPECT_NE(run.err.find("cannot start"), std::string::npos) << run.err;
}

TEST(ProgramRun, StoppingAStartedProgramEndsWhatItStarted) {
    test_support::Machine machine;
    ProgramLaunch launch = Shell(machine, "sleep 600 & echo $! > \"$WINHOST_PREFIX/child\"; wait");
    launch.runDir = machine.prefix() / "started";
    int pid = test_support::StartProgram(launch);
    ASSERT_GT(pid, 0);
    std::filesystem::path childFile = machine.prefix() / "child";
    std::string text;
    // StartProgram returns before the shell has written the file, so the id is polled for, up to
    // 250 times 20 ms, or 5 seconds.
    for (int i = 0; i < 250 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        text = test_support::ReadHostFile(childFile);
    }
    ASSERT_FALSE(text.empty());
    pid_t child = std::stoi(text);
    test_support::StopProgram(pid);
    // No polling is needed for the shell, since StopProgram reaps it before returning.
    EXPECT_FALSE(Alive(pid));
    for (int i = 0; i < 100 && Alive(child); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(Alive(child));
}

}  // namespace
