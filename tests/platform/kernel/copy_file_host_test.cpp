// The parts of CopyFile and the file handles that need the host: another process holding a
// POSIX lock, a hard link (the same file under an unrelated name), and the process's limit
// of open files. These cannot run on Windows as they stand.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <win/windows.h>
#include <winhost/testing.h>

namespace {

using winhost::testing::TestMachine;

// Sets up real conditions of the POSIX system and checks which Windows error they become, and that
// a refused copy leaves the files as they were. Files are prepared by host paths and then used
// through their C: names, so both sides act on the same file.
TEST(FileCopyHost, LockHeldByAnotherProcessIsALockViolation) {
    TestMachine machine;
    machine.WriteFile("drive_c/SRC.BIN", "new");
    machine.WriteFile("drive_c/DST.BIN", "locked");
    // One pipe tells the parent that the lock is held, the other tells the child to let go, so
    // neither side depends on timing.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child takes the lock itself, since POSIX record locks belong to a process and are
        // not inherited through fork.
        int fd = open((machine.driveC() / "DST.BIN").c_str(), O_RDWR);
        struct flock lock = {};
        // The zeroed start and length cover the whole file, however long it grows.
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        char byte = fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
        (void)!write(ready[1], &byte, 1);
        (void)!read(release[0], &byte, 1);
        // Leaves at once, without running the test framework's exit handlers or the destructor of
        // the child's copy of the machine.
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    EXPECT_FALSE(CopyFileA("C:\\SRC.BIN", "C:\\DST.BIN", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
    (void)!write(release[1], "x", 1);
    // The lock ends with the child, so waiting for it makes sure the second copy finds the file
    // free.
    waitpid(child, nullptr, 0);
    EXPECT_EQ(machine.ReadFile("drive_c/DST.BIN"), "locked");
    EXPECT_TRUE(CopyFileA("C:\\SRC.BIN", "C:\\DST.BIN", FALSE));
    EXPECT_EQ(machine.ReadFile("drive_c/DST.BIN"), "new");
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

TEST(FileCopyHost, HardLinkIsTheSameFile) {
    TestMachine machine;
    machine.WriteFile("drive_c/A/DOC.ULM", "original");
    std::filesystem::create_directories(machine.driveC() / "B");
    ASSERT_EQ(
        link((machine.driveC() / "A/DOC.ULM").c_str(), (machine.driveC() / "B/OTHER.ULM").c_str()),
        0);
    // The paths share neither folder nor name, so comparing them would not show that source and
    // target are one file.
    EXPECT_FALSE(CopyFileA("C:\\A\\DOC.ULM", "C:\\B\\OTHER.ULM", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(machine.ReadFile("drive_c/A/DOC.ULM"), "original");
}

TEST(FileHandlesHost, TooManyOpenFiles) {
    TestMachine machine;
    machine.WriteFile("drive_c/A.TXT", "a");
    struct rlimit saved;
    getrlimit(RLIMIT_NOFILE, &saved);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &small), 0);
    std::vector<HFILE> open;
    HFILE file;
    // The bound of 100 lies above the limit of 64 and ends the loop should opening never fail.
    while ((file = _lopen("C:\\A.TXT", OF_READ)) != HFILE_ERROR && open.size() < 100)
        open.push_back(file);
    // Saved first, because closing the handles could change the last error.
    DWORD error = GetLastError();
    for (HFILE f : open) _lclose(f);
    // Restored before the checks, so the limit is back even when one of them fails.
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(file, HFILE_ERROR);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_TOO_MANY_OPEN_FILES));
}

}  // namespace
