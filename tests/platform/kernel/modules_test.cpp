// Modules: the program's own, libraries loaded from disk with their LibMain and WEP, the
// export table by name and by ordinal, and other programs that run.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <win/windows.h>
#include <winhost/machine.h>
#include <winhost/module_registry.h>
#include <winhost/testing.h>
#include <winhost/testing_user.h>

namespace {

// A program name no other test process uses at the same moment (tests run side by side and
// see every process of the computer): a letter and this process's number, 8 characters.
std::string ProgramNameOfThisTest(char letter) {
    // The remainder has at most 7 digits, so the padding length cannot go below zero. Process 4321
    // with the letter L gives L0004321.
    std::string digits = std::to_string(getpid() % 10000000);
    return letter + std::string(7 - digits.size(), '0') + digits;
}

std::string Lower(std::string text) {
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF.
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

// Must match the structure of the same name in the library fixture field by field, since the test
// reads the library's own counters through a pointer to it.
struct UserFixCalls {
    int libMain;
    int wep;
    int lastWep;
    HINSTANCE instance;
};

TEST(Modules, ALibraryFromDiskRunsLibMainOnceAndWepAtTheLastFree) {
    winhost::testing::TestMachine machine;
    HINSTANCE first = LoadLibrary("C:\\WINDOWS\\SYSTEM\\USERFIX.DLL");
    ASSERT_NE(first, nullptr);
    // Exports are stored in upper case and found here in lower case. The address comes back as a
    // generic function pointer and is cast through a plain one to its real type.
    auto calls = (UserFixCalls * (WINAPI*)())(void (*)())GetProcAddress(first, "userfixcalls");
    ASSERT_NE(calls, nullptr);
    // Points at counters inside the library, not at a copy, so later loads and frees show through
    // it. It is still read after the last free, which requires the library's data to stay in
    // memory.
    UserFixCalls* c = calls();
    EXPECT_EQ(c->libMain, 1);
    EXPECT_EQ(c->instance, first);
    // The bare name finds the module loaded by full path: the same handle comes back, and only the
    // usage count rises.
    EXPECT_EQ(LoadLibrary("userfix.dll"), first);
    EXPECT_EQ(c->libMain, 1);
    EXPECT_EQ(GetModuleUsage(first), 2);
    EXPECT_EQ(GetModuleHandle("USERFIX"), first);

    auto answer = (int(WINAPI*)())(void (*)())GetProcAddress(first, MAKEINTRESOURCE(7));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    // The library exports two functions, numbered 1 and 7. Ordinal 2 is therefore unknown: an
    // ordinal is looked up as a number and is not a position in the table.
    EXPECT_EQ(GetProcAddress(first, MAKEINTRESOURCE(2)), nullptr);
    EXPECT_EQ(GetProcAddress(first, "NOSUCHEXPORT"), nullptr);

    // Two loads need two frees. The first lowers the count from 2 to 1 without calling WEP, the
    // second reaches 0 and calls it, and a third has nothing left to free.
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(c->wep, 0);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(c->wep, 1);
    EXPECT_EQ(c->lastWep, WEP_FREE_DLL);
    EXPECT_FALSE(FreeLibrary(first));

    // Loaded again: a new first load.
    EXPECT_EQ(LoadLibrary("USERFIX.DLL"), first);
    // The counter goes on from 1, so the library's data was not reset while LibMain ran again.
    EXPECT_EQ(c->libMain, 2);
    FreeLibrary(first);
}

TEST(Modules, WhatCannotBeLoaded) {
    winhost::testing::TestMachine machine;
    // Failure is a null handle in these cases alike, whether the library is missing, the name is
    // empty or there is no name.
    EXPECT_EQ(LoadLibrary("NOSUCH.DLL"), nullptr);
    EXPECT_EQ(LoadLibrary("../evil.dll"), nullptr);
    EXPECT_EQ(LoadLibrary(""), nullptr);
    EXPECT_EQ(LoadLibrary(NULL), nullptr);
    EXPECT_EQ(GetProcAddress(NULL, "X"), nullptr);
}

TEST(Modules, TheProgramsOwnModule) {
    winhost::testing::TestMachine machine;
    // Static, so the addresses handed to the registry stay valid after the test returns.
    static const winhost::ExportEntry exports[] = {{"ENTRY", 2, (void (*)()) & GetTickCount}};
    static const winhost::ModuleImage image = {"MODTEST", "", false, exports, 1, nullptr, 0};
    HINSTANCE instance = winhost::RegisterModuleImage(&image);
    EXPECT_EQ(GetModuleHandle("MODTEST.EXE"), instance);
    // Folder, extension and case play no part in finding this module.
    EXPECT_EQ(GetModuleHandle("c:\\somewhere\\modtest"), instance);
    EXPECT_EQ(GetProcAddress(instance, "entry"), (FARPROC)(void (*)()) & GetTickCount);
    char path[MAX_PATH];
    EXPECT_GT(GetModuleFileName(instance, path, sizeof path), 0u);
    EXPECT_STREQ(path, "C:\\WINDOWS\\MODTEST.EXE");
    // A buffer of 5 takes 4 characters and the terminator; the result counts only the characters,
    // so the path is cut to "C:\W".
    EXPECT_EQ(GetModuleFileName(instance, path, 5), 4u);
    EXPECT_STREQ(path, "C:\\W");
}

TEST(Modules, ProgramsATestDeclaresRunning) {
    winhost::testing::TestMachine machine;
    // Spellings that must mean the same program: case and folder are ignored, and a name without
    // an extension stands for the .EXE.
    const char* names[] = {"SETUP.EXE", "setup.exe", "SETUP", "A:\\INSTALL\\SETUP.EXE"};
    for (const char* name : names) EXPECT_EQ(GetModuleHandle(name), nullptr) << name;
    HINSTANCE setup = winhost::testing::DeclareRunningProgram("SETUP.EXE");
    ASSERT_NE(setup, nullptr);
    for (const char* name : names) EXPECT_EQ(GetModuleHandle(name), setup) << name;
    // A different extension is a different program, even though the rest of the name matches.
    EXPECT_EQ(GetModuleHandle("SETUP.COM"), nullptr);
    EXPECT_EQ(GetModuleUsage(setup), 1);
    winhost::testing::EndRunningProgram("setup.exe");
    EXPECT_EQ(GetModuleHandle("SETUP.EXE"), nullptr);
}

// On a live machine (no machine.ini) a program running on the computer is found by name.
TEST(Modules, AProgramRunningOnTheLiveComputer) {
    winhost::testing::TestMachine machine;
    // This setting belongs to the shared configuration, so it is switched back at the end of the
    // test.
    winhost::MutableConfig().liveComputer = true;
    const std::string name = ProgramNameOfThisTest('L');
    std::filesystem::path program = machine.prefix() / name;
    // A copy of sleep under the unique name gives a harmless process that the system lists by that
    // name.
    std::filesystem::copy_file("/bin/sleep", program);
    // The file exists but nothing runs yet: lookup goes by processes, not by files on disk.
    EXPECT_EQ(GetModuleHandle((name + ".EXE").c_str()), nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl(program.c_str(), name.c_str(), "30", (char*)nullptr);
        // Reached only if the program could not be started. The child must leave at once, or it
        // would carry on with the test and clean up the parent's machine.
        _exit(127);
    }
    HMODULE found = nullptr;
    // The fork returns before the child has become the new program, and until then it does not
    // bear the name. Up to 200 tries of 10 ms allow it two seconds.
    for (int i = 0; i < 200 && !found; ++i) {
        found = GetModuleHandle((Lower(name) + ".exe").c_str());
        if (!found) usleep(10000);
    }
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(GetModuleHandle(("C:\\ZEB\\" + name + ".EXE").c_str()), found);
    kill(pid, SIGKILL);
    // Collects the child, so that no trace of it is left in the process table when the name is
    // looked up again.
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(GetModuleHandle((name + ".EXE").c_str()), nullptr);
    winhost::MutableConfig().liveComputer = false;
}

// Processes of the computer that have the name but do not run on this machine: one that has
// exited and waits to be collected, and one started for another winhost machine.
TEST(Modules, NoExitedProgramNorOneOfAnotherMachineIsRunning) {
    winhost::testing::TestMachine machine;
    winhost::MutableConfig().liveComputer = true;
    const std::string name = ProgramNameOfThisTest('G');
    const std::string file = name + ".EXE";
    std::filesystem::path program = machine.prefix() / name;
    std::filesystem::copy_file("/bin/sleep", program);
    std::filesystem::create_directories(machine.prefix() / "other");
    auto start = [&](const char* seconds, const char* prefix) {
        pid_t pid = fork();
        if (pid == 0) {
            // Set in the child only and before the program starts, so the new process has the
            // prefix in its environment from the outset while the test's own stays as it was.
            if (prefix) setenv("WINHOST_PREFIX", prefix, 1);
            execl(program.c_str(), name.c_str(), seconds, (char*)nullptr);
            _exit(127);
        }
        return pid;
    };
    // A process that is gone gives an empty string, because the stream then has nothing to read.
    auto read = [](pid_t pid, const char* what) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/" + what);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    auto state = [&](pid_t pid) {
        std::string stat = read(pid, "stat");
        // The state letter follows the name in parentheses, as in "4321 (G0004321) Z". Searching
        // from the end copes with names that contain a parenthesis themselves.
        size_t end = stat.rfind(") ");
        return end == std::string::npos ? '?' : stat[end + 2];
    };

    pid_t exited = start("0", nullptr);
    ASSERT_GT(exited, 0);
    // Sleeping for 0 seconds ends at once, but the process stays listed as a zombie until the
    // parent waits for it. The lookup must come before that wait, or it would merely show that a
    // vanished process is not found.
    for (int i = 0; i < 500 && state(exited) != 'Z'; ++i) usleep(10000);
    ASSERT_EQ(state(exited), 'Z');
    EXPECT_EQ(GetModuleHandle(file.c_str()), nullptr);
    waitpid(exited, nullptr, 0);

    std::string other = (machine.prefix() / "other").string();
    pid_t elsewhere = start("30", other.c_str());
    ASSERT_GT(elsewhere, 0);
    // Waits until the process really bears the name; otherwise the null below could just mean that
    // the program had not started yet.
    for (int i = 0; i < 500 && read(elsewhere, "comm") != name + "\n"; ++i) usleep(10000);
    ASSERT_EQ(read(elsewhere, "comm"), name + "\n");
    EXPECT_EQ(GetModuleHandle(file.c_str()), nullptr);
    // The same process seen from that machine runs there.
    winhost::MutableConfig().prefix = other;
    // Only the prefix in the configuration has changed, so finding the process now shows that the
    // earlier null was due to the prefix and not to the name.
    EXPECT_NE(GetModuleHandle(file.c_str()), nullptr);
    kill(elsewhere, SIGKILL);
    waitpid(elsewhere, nullptr, 0);
    winhost::MutableConfig().liveComputer = false;
}

}  // namespace
