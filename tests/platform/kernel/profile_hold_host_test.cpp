// A program with a message loop holds its writes to one profile file between two turns of
// the loop: its own reads see them at once, other processes once they are journalled, and
// they are journalled together, at the turn, the flush form, another file, the exit or a
// bound. A kill loses at most what was still held and never tears the file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <win/windows.h>
#include <winhost/testing.h>

namespace {

using winhost::testing::ProfileJournalAppends;
using winhost::testing::TestMachine;

std::string Value(const char* key, const char* file = "held.ini") {
    char buffer[64];
    GetPrivateProfileString("S", key, "?", buffer, sizeof buffer, file);
    return buffer;
}

// What another process reads now: a child forked from this one, which has none of its
// held writes, reports the value by its exit status (0 when it reads `expected`).
bool AnotherProcessReads(const char* key, const char* expected, const char* file = "held.ini") {
    pid_t child = fork();
    if (child == 0) _exit(Value(key, file) == expected ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void LookAtTheQueue() {
    GetQueueStatus(QS_ALLINPUT);
}

// Each way a turn ends the hold: the value reads in this process before it, in another
// process only after it, and the writes between two turns took one append.
TEST(ProfileHold, HeldWritesAreReadHereAndJournalledTogetherAtTheNextTurn) {
    struct Commit {
        const char* name;
        std::function<void()> make;
    } commits[] = {
        {"PeekMessage finds nothing",
         [] {
             MSG msg;
             PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
         }},
        {"GetMessage hands a message",
         [] {
             PostMessage(nullptr, WM_USER, 0, 0);
             MSG msg;
             GetMessage(&msg, nullptr, 0, 0);
         }},
        {"the flush form for the file",
         [] { WritePrivateProfileString(nullptr, nullptr, nullptr, "held.ini"); }},
        {"a read of another file", [] { Value("x", "other.ini"); }},
        {"a write to another file", [] { WritePrivateProfileString("S", "x", "1", "other.ini"); }},
    };
    for (const Commit& commit : commits) {
        SCOPED_TRACE(commit.name);
        TestMachine machine;
        machine.WriteFile("drive_c/windows/held.ini", "[S]\r\nfirst=1\r\n");
        machine.WriteFile("drive_c/windows/other.ini", "[S]\r\n");
        LookAtTheQueue();
        const uint64_t before = ProfileJournalAppends();
        for (int i = 0; i < 200; ++i) {
            std::string key = "k" + std::to_string(i);
            ASSERT_TRUE(WritePrivateProfileString("S", key.c_str(), "v", "held.ini"));
        }
        ASSERT_TRUE(WritePrivateProfileString("S", "first", nullptr, "held.ini"));
        EXPECT_EQ(Value("k199"), "v");
        EXPECT_EQ(Value("first"), "?");  // the deletion is read here too
        EXPECT_EQ(ProfileJournalAppends(), before);
        EXPECT_TRUE(AnotherProcessReads("k199", "?"));
        EXPECT_TRUE(AnotherProcessReads("first", "1"));

        commit.make();
        EXPECT_EQ(ProfileJournalAppends(), before + 1);
        EXPECT_TRUE(AnotherProcessReads("k0", "v"));
        EXPECT_TRUE(AnotherProcessReads("k199", "v"));
        EXPECT_TRUE(AnotherProcessReads("first", "?"));
    }
}

// A program that ends (its exit handlers, or ExitProcess's end) journals what it held.
TEST(ProfileHold, AnEndingProgramJournalsWhatItHeld) {
    struct Ending {
        const char* name;
        void (*end)();
    } endings[] = {
        {"exit", [] { std::exit(0); }},
        {"ExitProcess", [] { ExitProcess(0); }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        TestMachine machine;
        machine.WriteFile("drive_c/windows/held.ini", "[S]\r\n");
        pid_t child = fork();
        if (child == 0) {
            LookAtTheQueue();
            WritePrivateProfileString("S", "a", "1", "held.ini");
            WritePrivateProfileString("S", "b", "2", "held.ini");
            ending.end();
        }
        waitpid(child, nullptr, 0);
        EXPECT_EQ(Value("a"), "1");
        EXPECT_EQ(Value("b"), "2");
    }
}

// Held writes wait neither without end nor without bound: a program that goes on writing
// and never turns its loop has them journalled by size, and by time.
TEST(ProfileHold, HeldWritesAreJournalledWithinABound) {
    TestMachine machine;
    machine.WriteFile("drive_c/windows/held.ini", "[S]\r\n");
    LookAtTheQueue();
    const uint64_t before = ProfileJournalAppends();
    const std::string big(1000, 'x');
    for (int i = 0; i < 600; ++i) {
        std::string key = "big" + std::to_string(i);
        ASSERT_TRUE(WritePrivateProfileString("S", key.c_str(), big.c_str(), "held.ini"));
    }
    const uint64_t bySize = ProfileJournalAppends() - before;
    EXPECT_GE(bySize, 2u);  // 600 KB held in pieces of about 256 KB
    EXPECT_LE(bySize, 3u);

    ASSERT_TRUE(WritePrivateProfileString("S", "late", "1", "held.ini"));
    auto start = std::chrono::steady_clock::now();
    while (!AnotherProcessReads("late", "1") &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(AnotherProcessReads("late", "1"));
}

// A program that never looked at its queue has no turn to wait for: each write is in the
// journal when its call returns.
TEST(ProfileHold, WithoutAMessageLoopEachWriteIsJournalledAtOnce) {
    TestMachine machine;
    machine.WriteFile("drive_c/windows/held.ini", "[S]\r\n");
    const uint64_t before = ProfileJournalAppends();
    ASSERT_TRUE(WritePrivateProfileString("S", "a", "1", "held.ini"));
    ASSERT_TRUE(WritePrivateProfileString("S", "b", "2", "held.ini"));
    EXPECT_EQ(ProfileJournalAppends(), before + 2);
    EXPECT_TRUE(AnotherProcessReads("b", "2"));
}

// A writer with a message loop killed at random moments: every write it had journalled at
// a turn of its loop is there, the file always reads, and the next writer goes on.
TEST(ProfileHold, AKilledWriterLosesAtMostWhatItStillHeld) {
    TestMachine machine;
    const std::filesystem::path file = machine.prefix() / "drive_c/windows/held.ini";
    machine.WriteFile("drive_c/windows/held.ini", "[S]\r\nfirst=1\r\n");
    std::vector<int> committed;
    for (int round = 0; round < 10; ++round) {
        int acks[2];
        ASSERT_EQ(pipe(acks), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(acks[0]);
            LookAtTheQueue();
            for (int i = round * 100000;; ++i) {
                std::string key = "k" + std::to_string(i);
                WritePrivateProfileString("S", key.c_str(), "v", "held.ini");
                if (i % 50 == 49) {
                    MSG msg;
                    PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);  // the turn journals them
                    (void)!write(acks[1], &i, sizeof i);
                }
            }
        }
        close(acks[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(15 + round * 7));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        int i, last = -1;
        while (read(acks[0], &i, sizeof i) == sizeof i) last = i;
        close(acks[0]);
        for (int k = round * 100000; k <= last; ++k) committed.push_back(k);
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("[S]\r\nfirst=1\r\n"), std::string::npos);
        std::string mine = "parent" + std::to_string(round);
        ASSERT_TRUE(WritePrivateProfileString("S", mine.c_str(), "p", "held.ini"));
    }
    ASSERT_GT(committed.size(), 100u);
    for (int k : committed) {
        std::string key = "k" + std::to_string(k);
        ASSERT_EQ(Value(key.c_str()), "v") << key;
    }
    EXPECT_EQ(Value("parent9"), "p");
}

}  // namespace
