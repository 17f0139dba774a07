// The tiny WinMain program run as a process: a script drives it to a golden transcript,
// bad scripts are refused before it starts, a run with nothing left to wait for ends, and
// a second start of the program sees the first.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <winhost/testing.h>

// Runs the demo program as a separate process in an environment built for that one run, then
// judges it by its exit code, its stderr text and the log it leaves. DemoRun holds the prefix
// directory and the extra variables. Go chains Start and Wait for a run that ends by itself, while
// the second-instance test calls Start alone so that two processes can overlap. Each test takes
// its directory from a TestMachine, and the files there carry scripts in and results out.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, not as an error; the polling loop in the
// last test relies on this while the log does not exist yet.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream closes when the function returns, so a child started afterwards reads the whole text.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

struct DemoRun {
    fs::path prefix;
    std::vector<std::string> env;  // NAME=VALUE, over the inherited environment

    // Returns without waiting: the pid, or -1 if the spawn failed. The caller must pass the pid to
    // Wait, or the ended child stays a zombie.
    pid_t Start(const std::vector<std::string>& args, const fs::path& errFile) const {
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            // rfind with position 0 is a prefix test: "DISPLAY=:0" is dropped, "MY_DISPLAY=:0"
            // stays. Without this, settings from the developer's shell would leak into the run.
            if (v.rfind("WINHOST_", 0) == 0 || v.rfind("DISPLAY=", 0) == 0 ||
                v.rfind("WAYLAND_DISPLAY=", 0) == 0)
                continue;
            vars.push_back(v);
        }
        vars.push_back("WINHOST_PREFIX=" + prefix.string());
        vars.push_back("WINHOST_DESKTOP=headless");
        for (const auto& v : env) vars.push_back(v);
        std::vector<char*> envp;
        // These pointers lead into the strings of vars, so vars must not change from here until
        // the spawn; growing it could move them.
        for (auto& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        // By convention argv[0] is the program itself, so the caller's arguments start at argv[1].
        std::vector<std::string> argStore = {USER_DEMO};
        for (const auto& a : args) argStore.push_back(a);
        std::vector<char*> argv;
        for (auto& a : argStore) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The file is opened as descriptor 2 in the child only; the test's own stderr stays as it
        // is.
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = -1;
        // posix_spawn returns its error number directly, with 0 for success.
        int rc = posix_spawn(&pid, USER_DEMO, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }

    static int Wait(pid_t pid) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -1;
        // Death by a signal is reported as a shell does it: SIGTERM, 15, gives 143, apart from the
        // small exit codes expected below.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    int Go(const std::vector<std::string>& args, std::string* err = nullptr) const {
        fs::path errFile = prefix / "stderr.txt";
        pid_t pid = Start(args, errFile);
        if (pid < 0) return -1;
        int status = Wait(pid);
        // Read only after Wait, when the child has written everything it will write.
        if (err) *err = ReadFile(errFile);
        return status;
    }
};

TEST(UserProgram, AScriptDrivesItToTheGoldenTranscript) {
    winhost::testing::TestMachine machine;
    fs::path golden = USER_GOLDEN_DIR;
    std::string transcripts[2];
    // Both rounds use the same prefix, so anything the first leaves behind that alters the second
    // shows up as a difference. Separate log names keep both transcripts.
    for (int round = 0; round < 2; ++round) {
        DemoRun run{machine.prefix(), {}};
        fs::path log = machine.prefix() / ("run" + std::to_string(round) + ".log");
        run.env = {"WINHOST_SCRIPT=" + (golden / "demo.script").string(),
                   "WINHOST_LOG=" + log.string(), "WINHOST_SNAPSHOT=" + machine.prefix().string()};
        std::string err;
        EXPECT_EQ(run.Go({}, &err), 5) << err;  // five ticks of 250 ms before the quit
        transcripts[round] = ReadFile(log);
    }
    EXPECT_EQ(transcripts[0], ReadFile(golden / "demo.log"));
    EXPECT_EQ(transcripts[1], transcripts[0]);  // the same script, the same transcript
    EXPECT_TRUE(fs::exists(machine.prefix() / "demo-screen.png"));
}

TEST(UserProgram, ABadScriptIsRefusedBeforeTheProgramStarts) {
    struct Case {
        const char* script;
        const char* message;  // after "<file>:"
    };
    const Case cases[] = {
        {"at 100 jump 1 2\n", "1: unknown command \"jump\""},
        {"at soon quit\n", "1: bad time \"soon\""},
        {"# a comment\n\nat 5 mouse 1 x\n", "3: bad number \"x\""},
        {"at 5 key ctrl+NOPE\n", "1: unknown key \"NOPE\""},
        {"at 5 type \"abc\n", "1: the quoted text is not closed"},
        {"when dialog 2001\n  check 529\n  press 1\n", "1: the \"when dialog\" block has no end"},
        {"when dialog PREFBOX\n  at 5 quit\nend\n",
         "2: \"at\" inside a \"when dialog\" block (missing end?)"},
        {"end\n", "1: end without a \"when dialog\" block"},
        {"when messagebox \"Zebnet Online\" press maybe\n", "1: unknown button \"maybe\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A new machine for each case, so a log found below can only come from this case.
        winhost::testing::TestMachine machine;
        fs::path script = machine.prefix() / "bad.script";
        WriteFile(script, c.script);
        fs::path log = machine.prefix() / "run.log";
        DemoRun run{machine.prefix(),
                    {"WINHOST_SCRIPT=" + script.string(), "WINHOST_LOG=" + log.string()}};
        std::string err;
        EXPECT_EQ(run.Go({}, &err), 96);
        // Compares the whole of stderr: one message and nothing after it.
        EXPECT_EQ(err, script.string() + ":" + c.message + "\n");
        EXPECT_FALSE(fs::exists(log)) << "the program ran";
    }
    winhost::testing::TestMachine machine;
    // Nothing creates this file. The message then has no line number, but the exit code is the
    // same 96 as for a script that does not parse.
    DemoRun run{machine.prefix(), {"WINHOST_SCRIPT=" + (machine.prefix() / "none").string()}};
    std::string err;
    EXPECT_EQ(run.Go({}, &err), 96);
    EXPECT_EQ(err, (machine.prefix() / "none").string() + ": the script cannot be read\n");
}

TEST(UserProgram, WaitingWithNothingLeftEndsTheRunWithAMessage) {
    winhost::testing::TestMachine machine;
    fs::path script = machine.prefix() / "short.script";
    // The single event is used up at 10 and the script has no quit, so a program still waiting
    // would otherwise hang the test.
    WriteFile(script, "at 10 mouse 1 1\n");
    DemoRun run{machine.prefix(), {"WINHOST_SCRIPT=" + script.string()}};
    std::string err;
    EXPECT_EQ(run.Go({"wait"}, &err), 98);
    EXPECT_NE(err.find("waits for a message"), std::string::npos) << err;
}

TEST(UserProgram, ASecondStartSeesTheFirstInstance) {
    winhost::testing::TestMachine machine;
    fs::path log = machine.prefix() / "first.log";
    DemoRun first{machine.prefix(), {"WINHOST_LOG=" + log.string()}};
    // Has its own error file, because Go truncates stderr.txt in the same prefix for the second
    // start.
    pid_t pid = first.Start({"hold", "30000"}, machine.prefix() / "first.err");
    ASSERT_GT(pid, 0);
    // The first instance has its lock once its window exists.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadFile(log).find("window create") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The loop also ends at the deadline, so the log is read again to tell success from a timeout.
    ASSERT_NE(ReadFile(log).find("window create"), std::string::npos);

    DemoRun second{machine.prefix(), {}};
    EXPECT_EQ(second.Go({"hold", "1"}), 2);  // the previous instance: exits at once

    kill(pid, SIGTERM);
    // Waiting for the killed process makes sure it is gone before the next start, which could
    // otherwise still find it.
    DemoRun::Wait(pid);
    EXPECT_EQ(second.Go({"hold", "1"}), 1);  // alone again: runs
}

}  // namespace
