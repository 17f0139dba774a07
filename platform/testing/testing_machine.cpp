// TestMachine: a fresh machine in a temporary prefix for one test.
#include <winhost/desktop.h>
#include <winhost/machine.h>
#include <winhost/process_end.h>
#include <winhost/profiles.h>
#include <winhost/testing.h>

#include "kernel/allocation_failure.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace winhost::testing {
namespace {

void RemovePrefix(const std::filesystem::path& prefix) {
    // A test may leave read-only folders (a disc's copy, a refused write): open them up so
    // that all can go.
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(prefix, ec))
        if (entry.is_directory(ec) && !entry.is_symlink(ec))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(prefix, ec);
}

// The prefixes of the machines not yet destroyed, with the process that made each. A machine
// kept for the whole process (a benchmark's, a fuzz target's) or one alive when the process
// ends early (a run that ends itself, a death test's child) is removed at the end all the
// same, by the process that made it only: a forked child leaves its parent's alone. Never
// destroyed, since the end may come after static destructors.
struct LivePrefix {
    pid_t owner;
    std::filesystem::path prefix;
};

std::vector<LivePrefix>& LivePrefixes() {
    static auto* prefixes = new std::vector<LivePrefix>;
    return *prefixes;
}

void RemoveLivePrefixes() {
    std::vector<LivePrefix> prefixes;
    prefixes.swap(LivePrefixes());
    for (const auto& live : prefixes)
        if (live.owner == getpid()) RemovePrefix(live.prefix);
}

void RememberPrefix(const std::filesystem::path& prefix) {
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        std::atexit(RemoveLivePrefixes);
        AtProcessEnd(RemoveLivePrefixes);
    }
    LivePrefixes().push_back(LivePrefix{getpid(), prefix});
}

void ForgetPrefix(const std::filesystem::path& prefix) {
    std::erase_if(LivePrefixes(), [&](const LivePrefix& live) { return live.prefix == prefix; });
}

std::filesystem::path MakeTemporaryPrefix() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "winhost-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("TestMachine: cannot make a prefix");
    // The canonical form, so that host paths compared in tests match what the drive map
    // resolves (the temporary folder may sit behind a link).
    return std::filesystem::canonical(pattern);
}

}  // namespace

std::string_view TestMachine::DefaultIni() {
    return "[machine]\n"
           "windows = C:\\WINDOWS\n"
           "\n"
           "[screen]\n"
           "width = 640\n"
           "height = 480\n"
           "bits = 32\n"
           "\n"
           "[drive C]\n"
           "path = drive_c\n"
           "kind = fixed\n";
}

TestMachine::TestMachine(std::string_view machineIni) : prefix_(MakeTemporaryPrefix()) {
    RememberPrefix(prefix_);
    std::filesystem::create_directories(prefix_ / "drive_c");
    WriteFile("machine.ini", machineIni);
    setenv("WINHOST_PREFIX", prefix_.c_str(), 1);
    ResetMachine();
    Config();  // read machine.ini now, so that a malformed one fails in the constructor
}

TestMachine::~TestMachine() {
    ResetMachine();
    unsetenv("WINHOST_PREFIX");
    RemovePrefix(prefix_);
    ForgetPrefix(prefix_);
}

void TestMachine::WriteFile(const std::filesystem::path& relative, std::string_view bytes) const {
    FlushMachine();  // as a person edits a file between two runs
    std::filesystem::path file = prefix_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("TestMachine: cannot write " + file.string());
}

void FailAllocation(int n) {
    SetAllocationFailure(n);
}

uint64_t IdleWaits() {
    return IdleWaitCount();
}

uint64_t SearchFolderOpens() {
    return SearchFolderOpenCount();
}

uint64_t SearchEntryStats() {
    return SearchEntryStatCount();
}

uint64_t ProfileJournalAppends() {
    return JournalAppendCount();
}

std::string TestMachine::ReadFile(const std::filesystem::path& relative) const {
    // A test reads a file as another program sees it once this one has written its
    // profile changes out (as it does whenever it waits for input).
    FlushMachine();
    std::ifstream in(prefix_ / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace winhost::testing
