/*
 * Holds the one machine configuration and the lists of functions that reset or flush the state
 * other code keeps. Hook objects add their functions when constructed, and the configuration is
 * loaded on first request and kept until a reset.
 */
#include <winhost/machine.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace winhost {
namespace {

// A static inside the function exists before the first hook registers, whatever order global
// objects are constructed in.
std::vector<void (*)()>& Hooks() {
    static std::vector<void (*)()> hooks;
    return hooks;
}

std::vector<void (*)()>& FlushHooks() {
    static std::vector<void (*)()> hooks;
    return hooks;
}

std::unique_ptr<MachineConfig>& Current() {
    static std::unique_ptr<MachineConfig> current;
    return current;
}

}  // namespace

ResetHook::ResetHook(void (*forget)()) {
    Hooks().push_back(forget);
}

FlushHook::FlushHook(void (*writeOut)()) {
    FlushHooks().push_back(writeOut);
}

void FlushMachine() {
    for (auto writeOut : FlushHooks()) writeOut();
}

std::filesystem::path DefaultPrefix() {
    if (const char* prefix = std::getenv("WINHOST_PREFIX"); prefix && *prefix) return prefix;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "winhost";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share" / "winhost";
}

const MachineConfig& Config() {
    return MutableConfig();
}

MachineConfig& MutableConfig() {
    auto& current = Current();
    if (!current) current = std::make_unique<MachineConfig>(LoadMachineConfig(DefaultPrefix()));
    return *current;
}

// Hooks run while the old configuration still exists. References obtained from Config() are
// invalid afterwards, and the next call loads it anew.
void ResetMachine() {
    for (auto forget : Hooks()) forget();
    Current().reset();
}

}  // namespace winhost
