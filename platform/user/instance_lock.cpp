// The previous instance of a module across processes: each running instance holds an
// exclusive lock on one slot file of the module in the prefix; a process that finds any
// other slot held knows that an earlier instance runs. The kernel releases the locks when
// the process ends, however it ends.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <system_error>

#include <winhost/machine.h>
#include <winhost/program.h>

#include "machine/private_folder.h"
#include "user/window_table.h"

namespace winhost {
namespace {

constexpr int kSlots = 64;

// What this process found for each module: it asks once and keeps its slot.
std::map<std::string, bool>& Answers() {
    static std::map<std::string, bool> answers;
    return answers;
}

bool Claim(const std::string& module);

std::string SlotPath(const std::filesystem::path& folder, const std::string& module, int slot) {
    return (folder / (module + "." + std::to_string(slot) + ".lock")).string();
}

}  // namespace

bool PreviousInstanceRunning(const std::string& moduleName) {
    std::string module = user::Upper(moduleName);
    if (module.empty() || module.find_first_of("/\\") != std::string::npos) return false;
    auto& answers = Answers();
    auto known = answers.find(module);
    if (known != answers.end()) return known->second;
    bool previous = Claim(module);
    answers[module] = previous;
    return previous;
}

namespace {

bool Claim(const std::string& module) {
    std::filesystem::path folder = Config().prefix / "instances";
    std::error_code error;
    CreatePrivateFolders(folder);
    int mine = -1;
    for (int slot = 0; slot < kSlots && mine < 0; ++slot) {
        int fd = open(SlotPath(folder, module, slot).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            mine = slot;  // kept open (and locked) for the rest of the process
        else
            close(fd);
    }
    if (mine != 0) return true;
    // Slot 0 is ours: an earlier instance would hold a later slot only if slot 0 was
    // free when it started, so look at those too.
    for (int slot = 1; slot < kSlots; ++slot) {
        std::string path = SlotPath(folder, module, slot);
        if (!std::filesystem::exists(path, error)) continue;
        int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) continue;
        bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (!held) flock(fd, LOCK_UN);
        close(fd);
        if (held) return true;
    }
    return false;
}

}  // namespace
}  // namespace winhost
