// Files that work against the layer: a named pipe or a device where a document or a
// settings file is expected, a full disk, a journal lock held by a stopped process, and
// temporaries a killed writer left on a file system without unnamed files. Each check runs
// in a child with an alarm, so that a hang ends the test rather than the suite.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <win/windows.h>
#include <winhost/machine.h>
#include <winhost/testing.h>

namespace {

using winhost::testing::TestMachine;

// Runs `check` in a child that the alarm ends after `seconds`; its exit status, or -1 for a
// child the alarm (or anything else) killed.
int InChild(const std::function<bool()>& check, unsigned seconds = 2) {
    pid_t child = fork();
    if (child == 0) {
        alarm(seconds);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Value(const char* key, const char* file) {
    char buffer[64];
    GetPrivateProfileString("S", key, "?", buffer, sizeof buffer, file);
    return buffer;
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// A small file system of its own at `folder`, or the reason there is none.
class SmallDisk {
  public:
    SmallDisk(const std::filesystem::path& folder, const char* options) : folder_(folder) {
        std::filesystem::create_directories(folder);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options) == 0)
            mounted_ = true;
        else
            reason_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& reason() const { return reason_; }

    // Fills the disk but for about `leave` bytes.
    void FillLeaving(uint64_t leave) const {
        std::ofstream out(folder_ / "filler", std::ios::binary | std::ios::app);
        std::string block(4096, 'x');
        for (;;) {
            struct statvfs info;
            if (::statvfs(folder_.c_str(), &info) != 0) return;
            if (uint64_t(info.f_bavail) * info.f_frsize <= leave) return;
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            out.flush();
            if (!out) return;
        }
    }

  private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string reason_;
};

TEST(HostileFiles, APipeOrADeviceIsRefusedAtOnceWhereAFileIsExpected) {
    TestMachine machine;
    const std::filesystem::path c = machine.prefix() / "drive_c";
    machine.WriteFile("drive_c/PICS/OK.BMP", "BM");
    ASSERT_EQ(mkfifo((c / "PICS/FIFO.BMP").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", c / "PICS/ZERO.BMP");
    ASSERT_EQ(mkfifo((c / "windows/PIPE.INI").c_str(), 0644), 0);
    for (const char* name : {"C:\\PICS\\FIFO.BMP", "C:\\PICS\\ZERO.BMP"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(InChild([&] {
                      return _lopen(name, OF_READ) == HFILE_ERROR &&
                             GetLastError() == ERROR_ACCESS_DENIED;
                  }),
                  0);
        EXPECT_EQ(InChild([&] {
                      return !CopyFileA(name, "C:\\COPY.BMP", FALSE) &&
                             GetLastError() == ERROR_ACCESS_DENIED;
                  }),
                  0);
    }
    // A pipe as a settings file reads as no file, and is not written through.
    EXPECT_EQ(InChild([] {
                  return Value("k", "PIPE.INI") == "?" &&
                         !WritePrivateProfileString("S", "k", "1", "PIPE.INI");
              }),
              0);
    // The regular file beside them is read as ever.
    EXPECT_EQ(InChild([] { return _lopen("C:\\PICS\\OK.BMP", OF_READ) != HFILE_ERROR; }), 0);
}

// A full disk: a write to a new settings file whose file cannot be made yet is kept by its
// journal, read by every process and still there after the writer's exit; a write the disk
// refuses says so and leaves no journal; a copy over an existing file the disk cannot hold
// leaves that file as it was, and no temporary.
TEST(HostileFiles, AFullDiskLosesNoAcknowledgedWriteAndNoOldFile) {
    TestMachine machine;
    const std::filesystem::path full = machine.prefix() / "drive_c/FULL";
    SmallDisk disk(full, "size=256k");
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
    std::string old(20000, 'o');
    std::ofstream(full / "OLD.ULM", std::ios::binary) << old;
    machine.WriteFile("drive_c/BIG.TMP", std::string(64 * 1024, 'n'));
    disk.FillLeaving(4096);

    // One page free: the journal takes it, the file has no room.
    EXPECT_EQ(InChild([] {
                  return WritePrivateProfileString("S", "k", "kept", "C:\\FULL\\NEW.INI") &&
                         WritePrivateProfileString("S", "j", "too", "C:\\FULL\\NEW.INI");
              }),
              0);
    EXPECT_EQ(InChild([] { return Value("k", "C:\\FULL\\NEW.INI") == "kept"; }), 0);
    EXPECT_EQ(Value("j", "C:\\FULL\\NEW.INI"), "too");

    EXPECT_EQ(InChild([] {
                  return !CopyFileA("C:\\BIG.TMP", "C:\\FULL\\OLD.ULM", FALSE) &&
                         GetLastError() == ERROR_DISK_FULL;
              }),
              0);
    std::ifstream in(full / "OLD.ULM", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);

    // Nothing free at all: the write is refused and leaves nothing behind.
    disk.FillLeaving(0);
    EXPECT_EQ(InChild([] {
                  return !WritePrivateProfileString("S", "k", "v", "C:\\FULL\\OTHER.INI") &&
                         GetLastError() == ERROR_DISK_FULL;
              }),
              0);
    std::vector<std::string> names = NamesIn(full);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".NEW.INI.journal", "OLD.ULM", "filler"}));
}

// A process stopped while it holds a journal's lock: readers go on after a bounded wait
// and see every whole record.
TEST(HostileFiles, AJournalLockHeldByAStoppedProcessBlocksNoReader) {
    TestMachine machine;
    machine.WriteFile("drive_c/windows/held.ini", "[S]\r\n");
    ASSERT_EQ(InChild([] { return WritePrivateProfileString("S", "k", "1", "held.ini"); }), 0);
    const std::filesystem::path journal = machine.prefix() / "drive_c/windows/.held.ini.journal";
    ASSERT_TRUE(std::filesystem::exists(journal));
    int fd = ::open(journal.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);  // another open of it: as another process holds it
    EXPECT_EQ(InChild([] { return Value("k", "held.ini") == "1"; }, 10), 0);
    ::close(fd);
}

// A settings file that begins with a UTF-8 byte-order mark keeps it, and its first section
// is that section, not a new one.
TEST(HostileFiles, AByteOrderMarkIsKeptAndItsSectionFound) {
    TestMachine machine;
    machine.WriteFile("drive_c/windows/bom.ini", "\xEF\xBB\xBF[S]\r\na=1\r\n");
    EXPECT_EQ(Value("a", "bom.ini"), "1");
    ASSERT_TRUE(WritePrivateProfileString("S", "b", "2", "bom.ini"));
    ASSERT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "bom.ini"));
    EXPECT_EQ(machine.ReadFile("drive_c/windows/bom.ini"), "\xEF\xBB\xBF[S]\r\na=1\r\nb=2\r\n");
}

// Settings are the owner's: a new settings file is made 0600, one that exists wider is
// narrowed to it.
TEST(HostileFiles, SettingsFilesAreTheOwnersAlone) {
    TestMachine machine;
    const std::filesystem::path windows = machine.prefix() / "drive_c/windows";
    machine.WriteFile("drive_c/windows/wide.ini", "[S]\r\n");
    ASSERT_EQ(chmod((windows / "wide.ini").c_str(), 0644), 0);
    for (const char* file : {"control.ini", "wide.ini"}) {
        ASSERT_TRUE(WritePrivateProfileString("S", "k", "1", file));
        ASSERT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, file));
    }
    struct stat info;
    for (const char* file : {"control.ini", "wide.ini"}) {
        ASSERT_EQ(stat((windows / file).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }
}

// A new prefix: every folder the layer makes in it is 0700.
TEST(HostileFiles, ANewPrefixIsTheOwnersAlone) {
    TestMachine machine;
    const std::filesystem::path prefix = machine.prefix() / "home/new/prefix";
    winhost::LoadMachineConfig(prefix);
    for (const std::filesystem::path& folder :
         {machine.prefix() / "home", machine.prefix() / "home/new", prefix, prefix / "drive_c"}) {
        struct stat info;
        ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
}

// A network folder (a FUSE mount, which has no unnamed temporary files): writers of a copy
// and of a settings file killed while their temporary is there leave it; the next writer of
// that file removes those whose writer is gone, and leaves the one of a writer that lives.
TEST(HostileFiles, TemporariesOfKilledWritersGoWithTheNextWrite) {
    TestMachine machine;
    const std::filesystem::path source = machine.prefix() / "network";
    const std::filesystem::path net = machine.prefix() / "drive_c/NET";
    std::filesystem::create_directories(source);
    std::filesystem::create_directories(net);
    std::string mount = "bindfs '" + source.string() + "' '" + net.string() + "' 2>&1";
    if (std::system("command -v bindfs > /dev/null") != 0) GTEST_SKIP() << "bindfs is missing";
    if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "FUSE is unavailable: " << mount;
    struct Unmount {
        std::filesystem::path at;
        ~Unmount() { (void)!std::system(("fusermount -u '" + at.string() + "'").c_str()); }
    } unmount{net};
    machine.WriteFile("drive_c/BIG.TMP", std::string(64 << 20, 'b'));
    std::string ini = "[S]\r\n";
    for (int i = 0; ini.size() < (4 << 20); ++i)
        ini += "key" + std::to_string(i) + "=" + std::string(100, 'v') + "\r\n";
    std::ofstream(net / "SHARED.INI", std::ios::binary) << ini;

    auto temporariesOf = [&](const std::string& of) {
        std::set<std::string> names;
        for (const std::string& name : NamesIn(net))
            if (name.rfind("." + of + ".~", 0) == 0) names.insert(name);
        return names;
    };
    auto temporaries = [&](const std::string& of) { return int(temporariesOf(of).size()); };
    // Starts a writer and stops (`signal`) it once a temporary that was not there before is:
    // its own (it removes the one the writer before it left first).
    auto caught = [&](const std::function<void()>& write, const std::string& of, int signal) {
        std::set<std::string> before = temporariesOf(of);
        pid_t child = fork();
        if (child == 0) {
            write();
            _exit(0);
        }
        auto fresh = [&] {
            for (const std::string& name : temporariesOf(of))
                if (!before.count(name)) return true;
            return false;
        };
        for (int i = 0; i < 20000 && !fresh(); ++i) usleep(100);
        kill(child, signal);
        if (signal == SIGKILL) waitpid(child, nullptr, 0);
        return child;
    };
    auto copy = [] { CopyFileA("C:\\BIG.TMP", "C:\\NET\\OUT.ULM", FALSE); };
    auto fold = [] {
        WritePrivateProfileString("S", "k", "1", "C:\\NET\\SHARED.INI");
        WritePrivateProfileString(nullptr, nullptr, nullptr, "C:\\NET\\SHARED.INI");
    };
    for (int round = 0; round < 5; ++round) {
        caught(copy, "OUT.ULM", SIGKILL);
        caught(fold, "SHARED.INI", SIGKILL);
    }
    EXPECT_GE(temporaries("OUT.ULM"), 1) << "no writer was caught with its temporary";
    EXPECT_GE(temporaries("SHARED.INI"), 1) << "no writer was caught with its temporary";
    // A writer that is only stopped still holds its temporary.
    pid_t stopped = -1;
    for (int attempt = 0; attempt < 10 && stopped < 0; ++attempt) {
        std::set<std::string> before = temporariesOf("OUT.ULM");
        pid_t child = caught(copy, "OUT.ULM", SIGSTOP);
        std::set<std::string> after = temporariesOf("OUT.ULM");
        if (std::any_of(after.begin(), after.end(),
                        [&](const std::string& name) { return !before.count(name); })) {
            stopped = child;
        } else {  // it ended before it was seen: another one
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    ASSERT_GT(stopped, 0) << "no writer was stopped with its temporary";

    ASSERT_EQ(InChild([] { return CopyFileA("C:\\BIG.TMP", "C:\\NET\\OUT.ULM", FALSE) != 0; }, 30),
              0);
    ASSERT_EQ(InChild(
                  [] {
                      return WritePrivateProfileString("S", "k", "2", "C:\\NET\\SHARED.INI") &&
                             WritePrivateProfileString(nullptr, nullptr, nullptr,
                                                       "C:\\NET\\SHARED.INI");
                  },
                  30),
              0);
    EXPECT_EQ(temporaries("OUT.ULM"), 1) << "the stopped writer's temporary is kept";
    EXPECT_EQ(temporaries("SHARED.INI"), 0);
    kill(stopped, SIGKILL);
    waitpid(stopped, nullptr, 0);
    ASSERT_EQ(InChild([] { return CopyFileA("C:\\BIG.TMP", "C:\\NET\\OUT.ULM", FALSE) != 0; }, 30),
              0);
    EXPECT_EQ(temporaries("OUT.ULM"), 0);
}

}  // namespace
