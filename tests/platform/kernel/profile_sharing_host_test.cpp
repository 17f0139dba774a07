// Profile files that several processes write at once, writers killed at any moment, and
// what is on disk without a flush. Child processes are the other programs; every write whose
// call returned TRUE must be there in the end.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <win/windows.h>
#include <winhost/testing.h>

namespace {

using winhost::testing::TestMachine;

constexpr int kWrites = 1000;
constexpr int kSharedKeys = 50;

std::string Value(const char* key, const char* file = "shared.ini") {
    char buffer[64];
    GetPrivateProfileString("S", key, "?", buffer, sizeof buffer, file);
    return buffer;
}

// The file's bytes as they are on disk now, without flushing anything first.
std::string RawFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int EntriesIn(const std::filesystem::path& folder) {
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++entries;
    }
    return entries;
}

struct SharingCase {
    int processes;
    bool sameKeys;
};

class ProfileSharing : public ::testing::TestWithParam<SharingCase> {};

// Each process makes 1,000 writes. Disjoint: process p writes p<p>_<i> = i. Same keys:
// process p writes k<i mod 50> = "<p>:<i>", so a key's final value must be the last write
// some process made to it; an update lost to a stale read leaves an older one.
TEST_P(ProfileSharing, NoAcknowledgedWriteIsLost) {
    const SharingCase c = GetParam();
    TestMachine machine;
    machine.WriteFile("drive_c/windows/shared.ini", "[S]\r\nfirst=1\r\n");
    std::vector<pid_t> children;
    for (int p = 0; p < c.processes; ++p) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failures = 0;
            for (int i = 0; i < kWrites; ++i) {
                std::string key = c.sameKeys ? "k" + std::to_string(i % kSharedKeys)
                                             : "p" + std::to_string(p) + "_" + std::to_string(i);
                std::string value =
                    c.sameKeys ? std::to_string(p) + ":" + std::to_string(i) : std::to_string(i);
                if (!WritePrivateProfileString("S", key.c_str(), value.c_str(), "shared.ini"))
                    ++failures;
            }
            _exit(failures == 0 ? 0 : 1);  // no flush: what the journal holds must do
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Value("first"), "1");
        for (int p = 0; p < c.processes && !c.sameKeys; ++p)
            for (int i = 0; i < kWrites; ++i) {
                std::string key = "p" + std::to_string(p) + "_" + std::to_string(i);
                ASSERT_EQ(Value(key.c_str()), std::to_string(i)) << key;
            }
        for (int k = 0; k < kSharedKeys && c.sameKeys; ++k) {
            int last = kWrites - kSharedKeys + k;  // each process's last write to key k
            std::set<std::string> latest;
            for (int p = 0; p < c.processes; ++p)
                latest.insert(std::to_string(p) + ":" + std::to_string(last));
            std::string key = "k" + std::to_string(k);
            ASSERT_TRUE(latest.count(Value(key.c_str()))) << key << "=" << Value(key.c_str());
        }
    };
    check("read through the journals");
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "shared.ini"));
    check("after the file is rewritten");
    // The rewritten file is all there is: no journal, no temporary file.
    EXPECT_EQ(EntriesIn(machine.prefix() / "drive_c/windows"), 1);
}

INSTANTIATE_TEST_SUITE_P(Writers, ProfileSharing,
                         ::testing::Values(SharingCase{2, false}, SharingCase{2, true},
                                           SharingCase{4, false}, SharingCase{4, true}),
                         [](const auto& info) {
                             return std::to_string(info.param.processes) +
                                    (info.param.sameKeys ? "WritingTheSameKeys"
                                                         : "WritingDisjointKeys");
                         });

// A writer killed at random moments, most of them inside a write: each key whose write
// returned is there, the next writer is never held up by the lock the dead one held, and
// the file on disk always reads.
TEST(ProfileCrash, AKilledWriterTearsNothingLosesNothingAndBlocksNoOne) {
    TestMachine machine;
    const std::filesystem::path file = machine.prefix() / "drive_c/windows/shared.ini";
    machine.WriteFile("drive_c/windows/shared.ini", "[S]\r\nfirst=1\r\n");
    std::vector<int> acknowledged;
    for (int round = 0; round < 12; ++round) {
        int acks[2];
        ASSERT_EQ(pipe(acks), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(acks[0]);
            for (int i = round * 100000;; ++i) {
                std::string key = "k" + std::to_string(i);
                if (WritePrivateProfileString("S", key.c_str(), "v", "shared.ini"))
                    (void)!write(acks[1], &i, sizeof i);
                // Now and then the flush form, so that kills land in rewrites too.
                if (i % 97 == 0) WritePrivateProfileString(nullptr, nullptr, nullptr, "shared.ini");
            }
        }
        close(acks[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(15 + round * 7));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        int i;
        while (read(acks[0], &i, sizeof i) == sizeof i) acknowledged.push_back(i);
        close(acks[0]);
        // The file as it is on disk is whole: it reads, with its first key.
        EXPECT_NE(RawFile(file).find("[S]\r\nfirst=1\r\n"), std::string::npos);
        // The dead writer's lock holds no one up.
        std::string mine = "parent" + std::to_string(round);
        ASSERT_TRUE(WritePrivateProfileString("S", mine.c_str(), "p", "shared.ini"));
    }
    ASSERT_GT(acknowledged.size(), 100u);
    for (int i : acknowledged) {
        std::string key = "k" + std::to_string(i);
        ASSERT_EQ(Value(key.c_str()), "v") << key;
    }
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "shared.ini"));
    std::string text = RawFile(file);
    for (int i : acknowledged)
        ASSERT_NE(text.find("k" + std::to_string(i) + "=v\r\n"), std::string::npos) << i;
    EXPECT_EQ(EntriesIn(file.parent_path()), 1) << "a journal or temporary file is left";
}

// Without a flush the file on disk gets a write within about a second (the write-behind),
// and at once when the program waits for input.
TEST(ProfileWriteBehind, TheFileGetsAWriteWhenTheProgramIdlesOrASecondLater) {
    TestMachine machine;
    const std::filesystem::path file = machine.prefix() / "drive_c/windows/behind.ini";
    machine.WriteFile("drive_c/windows/behind.ini", "[S]\r\n");

    ASSERT_TRUE(WritePrivateProfileString("S", "idle", "1", "behind.ini"));
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));  // nothing to do: idle
    EXPECT_EQ(RawFile(file), "[S]\r\nidle=1\r\n");

    ASSERT_TRUE(WritePrivateProfileString("S", "later", "2", "behind.ini"));
    auto start = std::chrono::steady_clock::now();
    while (RawFile(file).find("later=2") == std::string::npos &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(RawFile(file), "[S]\r\nidle=1\r\nlater=2\r\n");
}

// A journal whose end a power loss cut or filled with garbage: the whole records are read,
// the rest is dropped when the next write comes, and nothing after it is lost.
TEST(ProfileJournal, AJournalWithABrokenEndKeepsItsWholeRecords) {
    TestMachine machine;
    const std::filesystem::path folder = machine.prefix() / "drive_c/windows";
    machine.WriteFile("drive_c/windows/cut.ini", "[S]\r\n");
    // The writer that lost its power.
    pid_t child = fork();
    if (child == 0)
        _exit(WritePrivateProfileString("S", "a", "1", "cut.ini") &&
                      WritePrivateProfileString("S", "b", "2", "cut.ini")
                  ? 0
                  : 1);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::filesystem::path journal = folder / ".cut.ini.journal";
    ASSERT_TRUE(std::filesystem::exists(journal));
    // Cut into the last record, then garbage after it.
    std::filesystem::resize_file(journal, std::filesystem::file_size(journal) - 3);
    std::ofstream(journal, std::ios::binary | std::ios::app) << "\x53garbage";

    EXPECT_EQ(Value("a", "cut.ini"), "1");
    EXPECT_EQ(Value("b", "cut.ini"), "?");
    ASSERT_TRUE(WritePrivateProfileString("S", "c", "3", "cut.ini"));
    // Another process reads what follows the dropped end.
    child = fork();
    if (child == 0) _exit(Value("c", "cut.ini") == "3" ? 0 : 1);
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "cut.ini"));
    EXPECT_EQ(RawFile(folder / "cut.ini"), "[S]\r\na=1\r\nc=3\r\n");
}

// The file deleted (by a person, or a program that starts its catalog afresh) while writes
// to it wait in the journal: they went with it, and do not bring back a part of it.
TEST(ProfileJournal, WritesWaitingForADeletedFileGoWithIt) {
    TestMachine machine;
    const std::filesystem::path file = machine.prefix() / "drive_c/windows/gone.ini";
    machine.WriteFile("drive_c/windows/gone.ini", "[S]\r\nold=1\r\n");
    ASSERT_TRUE(WritePrivateProfileString("S", "waiting", "1", "gone.ini"));
    std::filesystem::remove(file);
    EXPECT_EQ(Value("waiting", "gone.ini"), "?");
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "gone.ini"));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(EntriesIn(file.parent_path()), 0);

    ASSERT_TRUE(WritePrivateProfileString("S", "new", "2", "gone.ini"));
    EXPECT_EQ(RawFile(file), "[S]\r\nnew=2\r\n");
}

// Another program replaced or rewrote the file and kept its size and modification time (as a
// copy that keeps times does): its inode or status change time still tells.
TEST(ProfileChanges, AFileChangedWithItsSizeAndTimeKeptIsReadAfresh) {
    TestMachine machine;
    const std::filesystem::path file = machine.prefix() / "drive_c/windows/same.ini";
    auto keepOldTime = [&](const std::filesystem::path& path) {
        struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    machine.WriteFile("drive_c/windows/same.ini", "[S]\nk=1\n");
    keepOldTime(file);
    EXPECT_EQ(Value("k", "same.ini"), "1");

    // Replaced by another file (another inode) of the same size and time.
    std::ofstream(file.string() + ".new", std::ios::binary) << "[S]\nk=2\n";
    keepOldTime(file.string() + ".new");
    std::filesystem::rename(file.string() + ".new", file);
    EXPECT_EQ(Value("k", "same.ini"), "2");

    // Rewritten in place, the time set back afterwards.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "[S]\nk=3\n";
    keepOldTime(file);
    EXPECT_EQ(Value("k", "same.ini"), "3");
}

}  // namespace

namespace {

// Writes S.key=value to a file in a process of its own that ends without rewriting the file,
// so the write waits in the journal.
void JournalInAnotherProcess(const char* key, const char* value, const char* file) {
    pid_t child = fork();
    if (child == 0) _exit(WritePrivateProfileString("S", key, value, file) ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

std::string ThroughHandle(HFILE file) {
    std::string text;
    char buffer[256];
    UINT got;
    while ((got = _lread(file, buffer, sizeof buffer)) > 0 && got != static_cast<UINT>(HFILE_ERROR))
        text.append(buffer, got);
    _lclose(file);
    return text;
}

}  // namespace

// A profile file reached by the file calls, not the profile calls (a program's own list of
// its sections, a copy): the bytes are what the profile calls see, the writes of this and
// of another program that wait in its journal included; and what is written through them is
// what the profile calls read next, no waiting write laid over it.
TEST(ProfileJournal, TheFileCallsSeeWhatTheProfileCallsSee) {
    TestMachine machine;
    const std::filesystem::path folder = machine.prefix() / "drive_c/windows";
    const std::string expected = "[S]\r\nown=1\r\nother=2\r\n";
    struct Reader {
        const char* name;
        std::function<std::string()> read;
    } readers[] = {
        {"_lopen", [] { return ThroughHandle(_lopen("C:\\WINDOWS\\SEEN.INI", OF_READ)); }},
        {"OpenFile by its bare name",
         [] {
             OFSTRUCT where;
             return ThroughHandle(OpenFile("seen.ini", &where, OF_READ));
         }},
        {"CopyFile's source",
         [&] {
             if (!CopyFileA("C:\\WINDOWS\\SEEN.INI", "C:\\WINDOWS\\COPY.INI", FALSE))
                 return std::string();
             return RawFile(folder / "COPY.INI");
         }},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        machine.WriteFile("drive_c/windows/seen.ini", "[S]\r\n");
        ASSERT_TRUE(WritePrivateProfileString("S", "own", "1", "seen.ini"));
        JournalInAnotherProcess("other", "2", "seen.ini");
        ASSERT_NE(RawFile(folder / "seen.ini"), expected);  // both still wait in the journal
        EXPECT_EQ(reader.read(), expected);
    }

    struct Writer {
        const char* name;
        std::function<bool()> write;
    } writers[] = {
        {"_lcreat",
         [] {
             HFILE file = _lcreat("C:\\WINDOWS\\SEEN.INI", 0);
             const char text[] = "[S]\r\nnew=3\r\n";
             bool written =
                 file != HFILE_ERROR && _lwrite(file, text, sizeof text - 1) == sizeof text - 1;
             _lclose(file);
             return written;
         }},
        {"CopyFile's target",
         [&] {
             machine.WriteFile("drive_c/windows/new.ini", "[S]\r\nnew=3\r\n");
             return CopyFileA("C:\\WINDOWS\\NEW.INI", "C:\\WINDOWS\\SEEN.INI", FALSE) != FALSE;
         }},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        machine.WriteFile("drive_c/windows/seen.ini", "[S]\r\n");
        ASSERT_TRUE(WritePrivateProfileString("S", "own", "1", "seen.ini"));
        JournalInAnotherProcess("other", "2", "seen.ini");
        ASSERT_TRUE(writer.write());
        EXPECT_EQ(Value("new", "seen.ini"), "3");
        EXPECT_EQ(Value("own", "seen.ini"), "?");
        EXPECT_EQ(Value("other", "seen.ini"), "?");
    }
}
