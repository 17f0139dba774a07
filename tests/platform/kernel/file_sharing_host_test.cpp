// Files shared with other processes of the host: what another process's locks and open
// descriptors do to CopyFile and DeleteFile, and writes through symbolic links inside a
// drive. A child process plays the other program.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <win/windows.h>
#include <winhost/testing.h>

namespace {

using winhost::testing::TestMachine;

// Another process that holds `path` as `hold` does until it is released.
class OtherProcess {
  public:
    OtherProcess(const std::filesystem::path& path, const std::function<bool(int)>& hold,
                 int openFlags) {
        if (pipe(ready_) != 0 || pipe(release_) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            int fd = open(path.c_str(), openFlags);
            char byte = fd >= 0 && hold(fd) ? 'y' : 'n';
            (void)!write(ready_[1], &byte, 1);
            (void)!read(release_[0], &byte, 1);
            _exit(0);
        }
        char byte = 0;
        held_ = read(ready_[0], &byte, 1) == 1 && byte == 'y';
    }
    ~OtherProcess() { Release(); }
    bool held() const { return held_; }
    void Release() {
        if (child_ <= 0) return;
        (void)!write(release_[1], "x", 1);
        waitpid(child_, nullptr, 0);
        child_ = -1;
        for (int fd : {ready_[0], ready_[1], release_[0], release_[1]}) close(fd);
    }

  private:
    int ready_[2] = {-1, -1}, release_[2] = {-1, -1};
    pid_t child_ = -1;
    bool held_ = false;
};

bool RecordLock(int fd, short type, off_t start, off_t length) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return fcntl(fd, F_SETLK, &lock) == 0;
}

struct HoldCase {
    const char* what;
    int openFlags;
    std::function<bool(int)> hold;
    DWORD copyError;    // what CopyFile from the file gives (NO_ERROR: it copies)
    DWORD deleteError;  // what DeleteFile gives
};

TEST(FileSharingHost, AFileAnotherProcessLocksOrWritesIsNeitherCopiedFromNorDeleted) {
    const HoldCase cases[] = {
        {"write lock on the whole file", O_RDWR,
         [](int fd) { return RecordLock(fd, F_WRLCK, 0, 0); }, ERROR_SHARING_VIOLATION,
         ERROR_SHARING_VIOLATION},
        {"write lock on a range", O_RDWR, [](int fd) { return RecordLock(fd, F_WRLCK, 4, 8); },
         ERROR_LOCK_VIOLATION, ERROR_SHARING_VIOLATION},
        {"exclusive flock", O_RDONLY, [](int fd) { return flock(fd, LOCK_EX) == 0; },
         ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION},
        {"open for writing without a lock", O_WRONLY | O_APPEND, [](int) { return true; },
         ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION},
        // A reader's shared lock lets others read, as a shared lock on Windows does, but the
        // file is still in use.
        {"read lock of a reader", O_RDONLY, [](int fd) { return RecordLock(fd, F_RDLCK, 0, 0); },
         NO_ERROR, ERROR_SHARING_VIOLATION},
        {"open for reading only", O_RDONLY, [](int) { return true; }, NO_ERROR, NO_ERROR},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine machine;
        machine.WriteFile("drive_c/SPOOL/DOC.TMP", "the driver's document");
        OtherProcess other(machine.driveC() / "SPOOL/DOC.TMP", c.hold, c.openFlags);
        ASSERT_TRUE(other.held());

        BOOL copied = CopyFileA("C:\\SPOOL\\DOC.TMP", "C:\\SAVED.ULM", FALSE);
        EXPECT_EQ(copied, c.copyError == NO_ERROR);
        if (!copied) {
            EXPECT_EQ(GetLastError(), c.copyError);
            EXPECT_FALSE(std::filesystem::exists(machine.driveC() / "SAVED.ULM"));
        }
        BOOL deleted = DeleteFileA("C:\\SPOOL\\DOC.TMP");
        EXPECT_EQ(deleted, c.deleteError == NO_ERROR);
        if (!deleted) {
            EXPECT_EQ(GetLastError(), c.deleteError);
            EXPECT_EQ(machine.ReadFile("drive_c/SPOOL/DOC.TMP"), "the driver's document");
            // Once the other program lets go, both work.
            other.Release();
            EXPECT_TRUE(CopyFileA("C:\\SPOOL\\DOC.TMP", "C:\\SAVED.ULM", FALSE));
            EXPECT_TRUE(DeleteFileA("C:\\SPOOL\\DOC.TMP"));
        }
        EXPECT_EQ(machine.ReadFile("drive_c/SAVED.ULM"), "the driver's document");
        // No temporary file is left beside the copy.
        for (const auto& entry : std::filesystem::directory_iterator(machine.driveC()))
            EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
}

// A profile file and a copy target that are symbolic links inside the drive: the link stays,
// the file it names gets the content and keeps its mode and owner.
TEST(FileSharingHost, WritesGoThroughSymbolicLinks) {
    TestMachine machine;
    const std::filesystem::path c = machine.driveC();
    machine.WriteFile("drive_c/REAL/SETTINGS.INI", "[A]\r\nk=1\r\n");
    machine.WriteFile("drive_c/REAL/TARGET.ULM", "old");
    machine.WriteFile("drive_c/DOC.TMP", "new document");
    std::filesystem::create_directories(c / "LINKS");
    std::filesystem::create_symlink("../REAL/SETTINGS.INI", c / "LINKS/SETTINGS.INI");
    std::filesystem::create_symlink(c / "REAL/TARGET.ULM", c / "LINKS/TARGET.ULM");
    const uid_t owner = geteuid() == 0 ? 4321 : geteuid();
    for (const char* file : {"REAL/SETTINGS.INI", "REAL/TARGET.ULM"}) {
        ASSERT_EQ(chmod((c / file).c_str(), 0640), 0);
        ASSERT_EQ(chown((c / file).c_str(), owner, static_cast<gid_t>(-1)), 0);
    }

    EXPECT_TRUE(WritePrivateProfileString("A", "j", "2", "C:\\LINKS\\SETTINGS.INI"));
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "C:\\LINKS\\SETTINGS.INI"));
    EXPECT_TRUE(CopyFileA("C:\\DOC.TMP", "C:\\LINKS\\TARGET.ULM", FALSE));

    EXPECT_EQ(machine.ReadFile("drive_c/REAL/SETTINGS.INI"), "[A]\r\nk=1\r\nj=2\r\n");
    EXPECT_EQ(machine.ReadFile("drive_c/REAL/TARGET.ULM"), "new document");
    for (const char* link : {"LINKS/SETTINGS.INI", "LINKS/TARGET.ULM"})
        EXPECT_TRUE(std::filesystem::is_symlink(c / link)) << link;
    struct stat info;
    ASSERT_EQ(stat((c / "REAL/SETTINGS.INI").c_str(), &info), 0);
    // Settings are the owner's alone: the group's read goes with the rewrite.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_uid, owner);
    ASSERT_EQ(stat((c / "REAL/TARGET.ULM").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, owner);
    EXPECT_EQ(GetPrivateProfileInt("A", "j", 0, "C:\\REAL\\SETTINGS.INI"), 2u);
}

}  // namespace
