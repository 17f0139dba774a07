// What tests use to build a machine and steer it. Programs never include this.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <win/windef.h>

namespace winhost::testing {

// A fresh machine for one test: a new temporary prefix holding `machineIni` as its
// machine.ini (the default text gives drive C at <prefix>/drive_c and a 640x480 true-colour
// screen), WINHOST_PREFIX pointed at it and the machine reset. The destructor resets the
// machine again and removes the prefix.
class TestMachine {
  public:
    explicit TestMachine(std::string_view machineIni = DefaultIni());
    ~TestMachine();
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    const std::filesystem::path& prefix() const { return prefix_; }
    // The host folder of drive C (created).
    std::filesystem::path driveC() const { return prefix_ / "drive_c"; }
    // Writes a host file below the prefix, creating its folders.
    void WriteFile(const std::filesystem::path& relative, std::string_view bytes) const;
    std::string ReadFile(const std::filesystem::path& relative) const;

    static std::string_view DefaultIni();

  private:
    std::filesystem::path prefix_;
};

// Makes the n-th allocation from now on (1 = the next one) of LocalAlloc, GlobalAlloc or
// GlobalDosAlloc fail; 0 turns failing off.
void FailAllocation(int n);

// How many times in this process a look at the clock or the queue on the real
// clock waited for the next millisecond because it only repeated the last look. A loop that
// works between its looks (a scan, a decoder's rows) leaves it where it was.
uint64_t IdleWaits();

// How many folders the directory searches of this process opened (one per find-first) and
// how many entries' own facts (size, time) they read from the host.
uint64_t SearchFolderOpens();
uint64_t SearchEntryStats();

// How many appends to profile journals this process made: a program's writes held between
// two turns of its message loop take one.
uint64_t ProfileJournalAppends();

// Another program that is loaded on the machine: GetModuleHandle finds it by its file name
// ("ZIVU.EXE"), without regard to case. Its handle stays until EndRunningProgram.
HINSTANCE DeclareRunningProgram(const std::string& fileName);
void EndRunningProgram(const std::string& fileName);

}  // namespace winhost::testing
