// WinExec: a Windows command line turned into a program start, without a shell in between.
// The program path (in quotes when it holds a blank, else up to the first blank) goes
// through the drive map; the rest of the line is split into the arguments as a Windows
// program splits its own, so no character of it can change what is started.
#include <win/winexec.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <winhost/clock.h>
#include <winhost/machine.h>
#include <winhost/paths.h>
#include <winhost/profiles.h>
#include <winhost/started_programs.h>
#include <winhost/transcript.h>

#include "kernel/ansi_case.h"
#include "machine/regular_file.h"

extern char** environ;

namespace winhost {
namespace {

struct StartedProgram {
    pid_t pid = 0;
    std::string fileName;  // upper case, "SETUP.EXE"
    UINT instance = 0;
    bool running = true;
    uint64_t startedAt = 0;  // the machine's clock at the start
    std::chrono::steady_clock::time_point startedReal;
};

// Under the virtual clock the started program still lives in real time. When the program
// asks about it, it is first given as much real time as virtual time has passed since its
// start (or until it ends), so that a watch that ticks once a virtual second sees a program
// that runs a real second end after about one tick, every run alike. No single question
// waits longer than this.
constexpr auto kLongestCatchUp = std::chrono::seconds(20);

// Instances count up from 33 on each machine, so a scripted run answers the same every time.
constexpr UINT kFirstInstance = 33;

struct StartedTable {
    std::vector<StartedProgram> programs;
    UINT nextInstance = kFirstInstance;
};

StartedTable& Table() {
    static StartedTable table;
    return table;
}

void Reap(StartedProgram& program) {
    if (!program.running) return;
    int status = 0;
    pid_t done = waitpid(program.pid, &status, WNOHANG);
    if (done == program.pid || (done < 0 && errno == ECHILD)) program.running = false;
}

ResetHook forgetStartedPrograms([] {
    StartedTable& table = Table();
    for (auto& program : table.programs) Reap(program);
    table.programs.clear();
    table.nextInstance = kFirstInstance;
});

std::string_view LastComponent(std::string_view path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool NameMatches(const StartedProgram& program, const char* name) {
    std::string wanted = UpperAnsi(std::string(LastComponent(name ? name : "")));
    if (wanted.empty()) return false;
    if (wanted == program.fileName) return true;
    // A name without an extension names the module: "SETUP" is SETUP.EXE.
    if (wanted.find('.') != std::string::npos) return false;
    return program.fileName.substr(0, program.fileName.find('.')) == wanted;
}

// The transcript never shows the client's password: the text after " -p" up to the next
// blank is written as asterisks (a fixed number of them, so its length does not show).
std::string MaskPassword(std::string_view commandLine) {
    std::string masked;
    size_t at = 0;
    while (at < commandLine.size()) {
        size_t found = commandLine.find(" -p", at);
        if (found == std::string_view::npos) break;
        size_t start = found + 3;
        size_t end = commandLine.find(' ', start);
        if (end == std::string_view::npos) end = commandLine.size();
        masked.append(commandLine.substr(at, start - at));
        if (end > start) masked += "********";
        at = end;
    }
    masked.append(commandLine.substr(std::min(at, commandLine.size())));
    return masked;
}

UINT Record(std::string_view commandLine, UINT show, UINT result) {
    TranscriptLine("winexec " + Quote(MaskPassword(commandLine)) + " show=" + std::to_string(show) +
                   " result=" + std::to_string(result));
    return result;
}

enum class ProgramKind { Native, Windows, NotAProgram };

ProgramKind KindOf(const std::filesystem::path& file) {
    int fd = OpenRegularFile(file.c_str(), O_RDONLY);  // a pipe or a device is no program
    if (fd < 0) return ProgramKind::NotAProgram;
    unsigned char head[4] = {};
    ssize_t got = read(fd, head, sizeof head);
    close(fd);
    if (got >= 4 && std::memcmp(head,
                                "\x7f"
                                "ELF",
                                4) == 0)
        return ProgramKind::Native;
    if (got >= 2 && head[0] == '#' && head[1] == '!') return ProgramKind::Native;
    if (got >= 2 && head[0] == 'M' && head[1] == 'Z') return ProgramKind::Windows;
    return ProgramKind::NotAProgram;
}

// The computer's Wine, found on PATH; nullopt when it has none.
std::optional<std::string> FindWine() {
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "";
    while (!folders.empty()) {
        size_t colon = folders.find(':');
        std::string folder(folders.substr(0, colon));
        folders = colon == std::string_view::npos ? "" : folders.substr(colon + 1);
        if (folder.empty()) continue;
        std::string candidate = folder + "/wine";
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// The started program sees the same machine, but not this program's script or transcript:
// those belong to the run that started it.
std::vector<std::string> ChildEnvironment() {
    std::vector<std::string> env;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        if (text.starts_with("WINHOST_SCRIPT=") || text.starts_with("WINHOST_LOG=") ||
            text.starts_with("WINHOST_SNAPSHOT=") || text.starts_with("WINHOST_PREFIX="))
            continue;
        env.emplace_back(text);
    }
    env.push_back("WINHOST_PREFIX=" + Config().prefix.string());
    return env;
}

UINT SpawnError(int error) {
    switch (error) {
        case ENOMEM:
            return 8;
        case ENOENT:
            return 2;
        case EACCES:
        case EPERM:
            return 5;
        default:
            return 11;
    }
}

// The arguments after the program, split as a Windows program's start-up code splits its
// command line: blanks outside quotes separate them, a quote opens or closes a stretch in
// which blanks are kept, and backslashes count only before a quote (two make one and
// leave the quote a delimiter, an odd one makes the quote part of the argument).
std::vector<std::string> SplitArguments(std::string_view text) {
    std::vector<std::string> pieces;
    size_t at = 0;
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (true) {
        while (at < text.size() && isBlank(text[at])) ++at;
        if (at >= text.size()) break;
        std::string piece;
        bool quoted = false;
        while (at < text.size() && (quoted || !isBlank(text[at]))) {
            size_t slashes = 0;
            while (at < text.size() && text[at] == '\\') ++slashes, ++at;
            if (at < text.size() && text[at] == '"') {
                piece.append(slashes / 2, '\\');
                if (slashes % 2) {
                    piece += '"';
                } else if (quoted && at + 1 < text.size() && text[at + 1] == '"') {
                    piece += '"';  // "" inside quotes is one quote
                    ++at;
                } else {
                    quoted = !quoted;
                }
                ++at;
            } else {
                piece.append(slashes, '\\');
                if (at < text.size() && (quoted || !isBlank(text[at]))) piece += text[at++];
            }
        }
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// The program a command line names, as Windows finds it: the text inside the quotes when
// the line starts with one (a path with blanks), else the text up to the first blank.
// `rest` is what follows it, the arguments.
std::string ProgramOf(std::string_view line, std::string_view* rest) {
    if (!line.empty() && line[0] == '"') {
        size_t close = line.find('"', 1);
        std::string program(
            line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
        *rest = close == std::string_view::npos ? std::string_view() : line.substr(close + 1);
        return program;
    }
    size_t end = line.find_first_of(" \t");
    *rest = end == std::string_view::npos ? std::string_view() : line.substr(end);
    return std::string(line.substr(0, end));
}

}  // namespace

bool IsStartedProgramRunning(const char* name) {
    return StartedProgramInstance(name) != 0;
}

static void CatchUp(StartedProgram& program) {
    Reap(program);
    if (!program.running || !ClockIsVirtual()) return;
    uint64_t passed = ClockNow() - program.startedAt;
    auto now = std::chrono::steady_clock::now();
    auto deadline =
        std::min(program.startedReal + std::chrono::milliseconds(passed), now + kLongestCatchUp);
    while (program.running && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Reap(program);
    }
}

UINT StartedProgramInstance(const char* name) {
    for (auto& program : Table().programs) {
        if (!program.running || !NameMatches(program, name)) continue;
        CatchUp(program);
        if (program.running) return program.instance;
    }
    return 0;
}

bool WaitForStartedPrograms(unsigned timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        bool anyRunning = false;
        for (auto& program : Table().programs) {
            Reap(program);
            anyRunning = anyRunning || program.running;
        }
        if (!anyRunning) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace winhost

using namespace winhost;

extern "C" UINT WINAPI WinExec(LPCSTR lpCmdLine, UINT uCmdShow) {
    std::string_view commandLine = lpCmdLine ? lpCmdLine : "";
    size_t start = commandLine.find_first_not_of(' ');
    if (start == std::string_view::npos) return Record(commandLine, uCmdShow, 2);
    std::string_view rest;
    std::string program = ProgramOf(commandLine.substr(start), &rest);
    if (program.empty()) return Record(commandLine, uCmdShow, 2);
    std::vector<std::string> arguments = SplitArguments(rest);

    DWORD error = 0;
    std::optional<std::filesystem::path> file = ResolvePath(program, &error);
    if (!file) return Record(commandLine, uCmdShow, 3);
    std::error_code ec;
    // As Windows does, a program named without an extension is looked for as an .EXE.
    if (!std::filesystem::exists(*file, ec) &&
        LastComponent(program).find('.') == std::string_view::npos) {
        std::optional<std::filesystem::path> withExe = ResolvePath(program + ".EXE", &error);
        if (withExe && std::filesystem::exists(*withExe, ec)) {
            program += ".EXE";
            file = withExe;
        }
    }
    if (!std::filesystem::is_regular_file(*file, ec)) return Record(commandLine, uCmdShow, 2);

    std::vector<std::string> argv;
    switch (KindOf(*file)) {
        case ProgramKind::Native:
            if (access(file->c_str(), X_OK) != 0) return Record(commandLine, uCmdShow, 5);
            argv.push_back(file->string());
            break;
        case ProgramKind::Windows: {
            std::optional<std::string> wine = FindWine();
            if (!wine) return Record(commandLine, uCmdShow, 11);
            argv.push_back(*wine);
            argv.push_back(file->string());
            break;
        }
        case ProgramKind::NotAProgram:
            return Record(commandLine, uCmdShow, 11);
    }
    argv.insert(argv.end(), arguments.begin(), arguments.end());

    std::vector<std::string> env = ChildEnvironment();
    std::vector<char*> argvPointers, envPointers;
    for (auto& text : argv) argvPointers.push_back(text.data());
    argvPointers.push_back(nullptr);
    for (auto& text : env) envPointers.push_back(text.data());
    envPointers.push_back(nullptr);

    FlushProfiles();  // the program started reads what this one has written
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The started program gets none of this program's open files (a database it reads, the
    // transcript): only the standard output and error it shares with it.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, argvPointers[0], &actions, nullptr, argvPointers.data(),
                             envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return Record(commandLine, uCmdShow, SpawnError(failed));

    StartedTable& table = Table();
    StartedProgram started;
    started.pid = pid;
    started.fileName = UpperAnsi(std::string(LastComponent(program)));
    started.instance = table.nextInstance++;
    started.startedAt = ClockNow();
    started.startedReal = std::chrono::steady_clock::now();
    table.programs.push_back(started);
    return Record(commandLine, uCmdShow, started.instance);
}
