// Other programs on the machine that GetModuleHandle can find: those a test declares
// running, and, on a live machine, the processes of the computer.
#include "kernel/foreign_programs.h"

#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include <winhost/machine.h>
#include <winhost/testing.h>

#include "kernel/ansi_case.h"

namespace winhost {
namespace {

struct ForeignProgram {
    std::string fileName;  // as declared
    HINSTANCE instance;
};

struct ForeignState {
    std::vector<ForeignProgram> programs;
    std::map<std::string, HINSTANCE> liveHandles;  // stable handles of live processes
    uintptr_t nextHandle = 0x5000;
};

ForeignState& Foreign() {
    static ForeignState state;
    return state;
}

ResetHook resetForeign([] { Foreign() = ForeignState{}; });

HINSTANCE NewHandle() {
    ForeignState& state = Foreign();
    auto handle = reinterpret_cast<HINSTANCE>(state.nextHandle);
    state.nextHandle += 4;
    return handle;
}

std::string LastComponent(const std::string& path) {
    size_t at = path.find_last_of("\\/:");
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string WithoutExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ReadSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    char buffer[4096];
    in.read(buffer, sizeof buffer);
    text.assign(buffer, static_cast<size_t>(in.gcount()));
    return text;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An exited process its parent has not yet collected still has its /proc entry: it runs no
// more. The state follows the command name, which may itself hold ") ".
bool IsZombie(const std::string& base) {
    std::string stat = ReadSmallFile(base + "/stat");
    size_t end = stat.rfind(") ");
    return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'Z';
}

// A process started for another winhost machine (its WINHOST_PREFIX names another prefix)
// runs on that machine, not on this one; a process of the computer without one runs here.
bool RunsOnAnotherMachine(const std::string& base) {
    std::string environment = ReadWholeFile(base + "/environ");
    const std::string key = "WINHOST_PREFIX=";
    size_t at = 0;
    while (at < environment.size()) {
        size_t end = environment.find('\0', at);
        if (end == std::string::npos) end = environment.size();
        if (environment.compare(at, key.size(), key) == 0) {
            std::string theirs = environment.substr(at + key.size(), end - at - key.size());
            std::error_code ec;
            return !std::filesystem::equivalent(theirs, winhost::Config().prefix, ec);
        }
        at = end + 1;
    }
    return false;
}

}  // namespace

bool SameProgramName(const std::string& a, const std::string& b) {
    std::string x = UpperAnsi(LastComponent(a)), y = UpperAnsi(LastComponent(b));
    if (x.empty() || y.empty()) return false;
    if (x == y) return true;
    bool xDot = x.find('.') != std::string::npos, yDot = y.find('.') != std::string::npos;
    if (xDot && yDot) return false;
    return WithoutExtension(x) == WithoutExtension(y);
}

bool ForeignProgramRunning(const std::string& name, HINSTANCE* instance) {
    for (const ForeignProgram& p : Foreign().programs)
        if (SameProgramName(p.fileName, name)) {
            if (instance) *instance = p.instance;
            return true;
        }
    return false;
}

std::string ForeignProgramFile(HINSTANCE instance) {
    for (const ForeignProgram& p : Foreign().programs)
        if (p.instance == instance) return p.fileName;
    for (const auto& [name, handle] : Foreign().liveHandles)
        if (handle == instance) return name;
    return {};
}

// A running process of this machine whose command name, executable or first argument has
// the name (programs run through an emulator show their Windows file as the first argument).
HINSTANCE LiveProgramInstance(const std::string& name) {
    DIR* proc = opendir("/proc");
    if (!proc) return nullptr;
    std::string self = std::to_string(getpid());
    bool found = false;
    while (dirent* entry = readdir(proc)) {
        std::string pid = entry->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        if (pid == self) continue;
        std::string base = "/proc/" + pid;
        std::string comm = ReadSmallFile(base + "/comm");
        while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\r')) comm.pop_back();
        std::string cmdline = ReadSmallFile(base + "/cmdline");
        std::string first = cmdline.substr(0, cmdline.find('\0'));
        char exe[4096];
        ssize_t n = readlink((base + "/exe").c_str(), exe, sizeof exe - 1);
        std::string exePath = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
        bool named = (!comm.empty() && SameProgramName(comm, name)) ||
                     (!exePath.empty() && SameProgramName(exePath, name)) ||
                     (!first.empty() && SameProgramName(first, name));
        if (named && !IsZombie(base) && !RunsOnAnotherMachine(base)) {
            found = true;
            break;
        }
    }
    closedir(proc);
    if (!found) return nullptr;
    ForeignState& state = Foreign();
    std::string key = UpperAnsi(LastComponent(name));
    auto it = state.liveHandles.find(key);
    if (it != state.liveHandles.end()) return it->second;
    HINSTANCE handle = NewHandle();
    state.liveHandles[key] = handle;
    return handle;
}

std::string DeclaredProgramFile(const std::string& name) {
    for (const ForeignProgram& p : Foreign().programs)
        if (SameProgramName(p.fileName, name)) return p.fileName;
    return {};
}

std::string ForgetDeclaredProgram(const std::string& name) {
    auto& programs = Foreign().programs;
    for (size_t i = 0; i < programs.size(); ++i)
        if (SameProgramName(programs[i].fileName, name)) {
            std::string declared = programs[i].fileName;
            programs.erase(programs.begin() + static_cast<std::ptrdiff_t>(i));
            return declared;
        }
    return {};
}

HINSTANCE DeclareForeignProgram(const std::string& fileName) {
    HINSTANCE instance = nullptr;
    if (ForeignProgramRunning(fileName, &instance)) return instance;
    instance = NewHandle();
    Foreign().programs.push_back(ForeignProgram{fileName, instance});
    return instance;
}

}  // namespace winhost
