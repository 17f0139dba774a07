/*
 * Runs a command as a child process whose standard streams are files in the run folder. RunProgram
 * and StartProgram both write the input and script first, open the streams and let Spawn fork and
 * exec, then close their own descriptors. RunProgram waits, kills the process group at the timeout
 * and reads the files back. StartProgram leaves the child running and returns its id, which
 * StopProgram needs to signal the group and reap the child.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "support/host_files.h"

extern char** environ;

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

// The command and environment as execve takes them. Built before the fork: the child of a
// test with threads may only call functions that are safe after a fork until it execs.
struct ExecText {
    // argv and envp point into these strings, so each list of strings must be complete before its
    // pointers are taken, and the whole struct must live until execve.
    std::vector<std::string> argText;
    std::vector<std::string> envText;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

ExecText Prepare(const ProgramLaunch& launch, const std::map<std::string, std::string>& env) {
    ExecText text;
    text.argText = launch.command;
    for (const auto& [key, value] : env) text.envText.push_back(key + "=" + value);
    for (std::string& arg : text.argText) text.argv.push_back(arg.data());
    text.argv.push_back(nullptr);
    for (std::string& entry : text.envText) text.envp.push_back(entry.data());
    text.envp.push_back(nullptr);
    return text;
}

// The test's environment without its WINHOST_ settings, then the machine's, then the
// launch's own.
std::map<std::string, std::string> Environment(const ProgramLaunch& launch) {
    std::map<std::string, std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        size_t eq = text.find('=');
        // An entry without '=' has no key to store and is dropped.
        if (eq == std::string::npos || text.rfind("WINHOST_", 0) == 0) continue;
        env[text.substr(0, eq)] = text.substr(eq + 1);
    }
    env["WINHOST_DESKTOP"] = "headless";
    env["WINHOST_PREFIX"] = launch.prefix.string();
    if (launch.script) {
        env["WINHOST_SCRIPT"] = (launch.runDir / "script.txt").string();
        env["WINHOST_LOG"] = (launch.runDir / "transcript.txt").string();
    }
    // Assigned last, so a launch can override even the WINHOST_ values set above.
    for (const auto& [key, value] : launch.environment) env[key] = value;
    return env;
}

struct Child {
    pid_t pid = -1;
    std::string error;  // why it did not start
};

// Starts the command in a process group of its own with `in`, `out` and `err` as its
// standard streams. An exec that fails is told back through a pipe that a successful exec
// closes, so that a missing program is an error here rather than an exit status of 127.
Child Spawn(const ProgramLaunch& launch, int in, int out, int err) {
    if (launch.command.empty()) return {-1, "no program to start"};
    const std::string& program = launch.command.front();
    ExecText text = Prepare(launch, Environment(launch));
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return {-1, std::string("pipe: ") + std::strerror(errno)};
    pid_t pid = fork();
    if (pid == 0) {
        // The parent stays in its read of the report pipe until the exec succeeds or fails, so the
        // group exists before Spawn returns and a later kill(-pid) finds it.
        setpgid(0, 0);
        // The copies dup2 makes do not inherit close-on-exec, so they outlast the exec while the
        // descriptors they came from are closed by it.
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execve(text.argv[0], text.argv.data(), text.envp.data());
        int failure = errno;
        ssize_t written = write(report[1], &failure, sizeof failure);
        (void)written;
        // _exit skips the exit handlers and stream buffers copied from the test process, which
        // exit would run and flush a second time.
        _exit(127);
    }
    // Saved at once, because the close calls below may change errno.
    int forkError = errno;
    // The parent has to give up its own write end, or the read below would never reach end of file
    // after a successful exec.
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        return {-1, "cannot start " + program + ": " + std::strerror(forkError)};
    }
    int failure = 0;
    ssize_t got = 0;
    do got = read(report[0], &failure, sizeof failure);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    // A successful exec gives 0 bytes here; a whole int is the errno of a failed one. That child
    // has already given up, so it is reaped before the error is returned.
    if (got == static_cast<ssize_t>(sizeof failure)) {
        waitpid(pid, nullptr, 0);
        return {-1, "cannot start " + program + ": " + std::strerror(failure)};
    }
    return {pid, ""};
}

// Waits for the child until `deadline`; false when it is still running then.
bool WaitUntil(pid_t pid, Clock::time_point deadline, int* status) {
    for (;;) {
        // WNOHANG makes waitpid return 0 while the child runs. Asking before looking at the clock
        // means a child that has ended is not called late, even when the deadline has passed.
        pid_t ended = waitpid(pid, status, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR)) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

int OpenStream(const std::filesystem::path& path, int flags) {
    return open(path.c_str(), flags | O_CLOEXEC, 0666);
}

int ExitStatus(int status) {
    // An exit with 3 gives 3; a death by SIGKILL, signal 9, gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

RunResult RunProgram(const ProgramLaunch& launch) {
    RunResult result;
    const std::filesystem::path& dir = launch.runDir;
    std::filesystem::create_directories(dir);
    WriteHostFile(dir / "stdin.txt", launch.input);
    if (launch.script) {
        WriteHostFile(dir / "script.txt", *launch.script);
        std::error_code ignored;
        // Without this, a run that writes no transcript would show the one left by an earlier run
        // in the same folder. The error code keeps a failed removal from throwing.
        std::filesystem::remove(dir / "transcript.txt", ignored);
    }
    int in = OpenStream(dir / "stdin.txt", O_RDONLY);
    int out = OpenStream(dir / "stdout.txt", O_WRONLY | O_CREAT | O_TRUNC);
    int err = OpenStream(dir / "stderr.txt", O_WRONLY | O_CREAT | O_TRUNC);
    Child child;
    if (in < 0 || out < 0 || err < 0)
        child.error = "cannot open the standard streams in " + dir.string();
    else
        child = Spawn(launch, in, out, err);
    for (int fd : {in, out, err})
        if (fd >= 0) close(fd);
    if (child.pid < 0) {
        // status keeps its initial -1, which no program that ran can produce.
        result.err = child.error;
        return result;
    }

    int status = 0;
    if (!WaitUntil(child.pid, Clock::now() + launch.timeout, &status)) {
        // The negative id addresses the whole group, so programs the child started are killed with
        // it. The waitpid after it may block, since SIGKILL cannot be caught or ignored.
        kill(-child.pid, SIGKILL);
        waitpid(child.pid, &status, 0);
        result.timedOut = true;
    }
    result.status = ExitStatus(status);
    result.out = ReadHostFile(dir / "stdout.txt");
    result.err = ReadHostFile(dir / "stderr.txt");
    if (launch.script) result.transcript = ReadHostFile(dir / "transcript.txt");
    if (result.timedOut)
        result.err += "\n" + launch.command.front() + " still ran after " +
                      std::to_string(launch.timeout.count()) + " s; its process group was killed\n";
    return result;
}

// The launch's timeout plays no part here, and the reason for a failed start is not passed on: the
// caller sees only the -1 that Child starts with.
int StartProgram(const ProgramLaunch& launch) {
    std::filesystem::create_directories(launch.runDir);
    WriteHostFile(launch.runDir / "stdin.txt", launch.input);
    if (launch.script) WriteHostFile(launch.runDir / "script.txt", *launch.script);
    int in = OpenStream(launch.runDir / "stdin.txt", O_RDONLY);
    int out = OpenStream(launch.runDir / "stdout.txt", O_WRONLY | O_CREAT | O_TRUNC);
    int err = OpenStream(launch.runDir / "stderr.txt", O_WRONLY | O_CREAT | O_TRUNC);
    Child child;
    if (in >= 0 && out >= 0 && err >= 0) child = Spawn(launch, in, out, err);
    for (int fd : {in, out, err})
        if (fd >= 0) close(fd);
    return child.pid;
}

void StopProgram(int pid) {
    // A failed start gives -1, and negating that would signal process 1; with 0, kill would signal
    // the caller's own group.
    if (pid <= 0) return;
    kill(-pid, SIGTERM);
    int status = 0;
    if (!WaitUntil(pid, Clock::now() + std::chrono::seconds(10), &status)) {
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

}  // namespace test_support
