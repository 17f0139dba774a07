// CopyFile and DeleteFile.
#include <string>

#include <gtest/gtest.h>
#include <win/windows.h>
#include <winhost/testing.h>

namespace {

using winhost::testing::TestMachine;

// Files are laid down and read back through host paths under the test machine, while the copy
// itself goes through drive paths. The copy asks for report.ulm where the disk holds Report.ulm,
// so finding the new content under the old spelling shows that the existing file was matched
// without regard to case.
TEST(FileCopy, CopiesWholeAndReplacesTheTarget) {
    TestMachine machine;
    std::string document(200000, 'd');
    // One odd byte in a uniform document, so that a shifted or repeated block would show in the
    // comparison; the size also exceeds three times 64 KB (196608).
    document[12345] = 'x';
    machine.WriteFile("drive_c/SPOOL/JOB1.ULM", document);
    machine.WriteFile("drive_c/DOCS/Report.ulm", "old contents");
    ASSERT_TRUE(CopyFileA("C:\\SPOOL\\JOB1.ULM", "c:\\docs\\report.ulm", FALSE));
    EXPECT_EQ(machine.ReadFile("drive_c/DOCS/Report.ulm"), document);
    EXPECT_EQ(machine.ReadFile("drive_c/SPOOL/JOB1.ULM"), document);
    // Nothing else is left in the target's folder.
    int entries = 0;
    // The iterator skips the dot entries, so a count of 1 means Report.ulm alone. It has to run
    // before the next copy, which adds NEW.ULM to the same folder.
    for (const auto& entry : std::filesystem::directory_iterator(machine.driveC() / "DOCS")) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    // TRUE forbids replacing a file, which is no obstacle while NEW.ULM does not exist yet.
    ASSERT_TRUE(CopyFile("C:\\SPOOL\\JOB1.ULM", "C:\\DOCS\\NEW.ULM", TRUE));
    EXPECT_EQ(machine.ReadFile("drive_c/DOCS/NEW.ULM"), document);
}

TEST(FileCopy, RefusesACopyOntoItselfHoweverSpelt) {
    TestMachine machine;
    machine.WriteFile("drive_c/DOCS/report.ulm", "keep me");
    // The same file spelt identically, in another case, and through dot segments: comparing the
    // strings alone would catch only the first.
    const char* spellings[] = {"C:\\DOCS\\report.ulm", "c:\\docs\\REPORT.ULM",
                               "C:\\DOCS\\..\\DOCS\\.\\Report.Ulm"};
    for (const char* target : spellings) {
        // Cleared in each round, so that the code left by the previous refusal cannot pass for
        // this one.
        SetLastError(0);
        EXPECT_FALSE(CopyFileA("C:\\DOCS\\report.ulm", target, FALSE)) << target;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << target;
    }
    // A copy that emptied its target before noticing that it was also the source would lose this
    // text.
    EXPECT_EQ(machine.ReadFile("drive_c/DOCS/report.ulm"), "keep me");
}

TEST(FileCopy, Failures) {
    TestMachine machine(
        "[machine]\nwindows = C:\\WINDOWS\n"
        "[drive C]\npath = drive_c\n"
        "[drive D]\npath = drive_d\nkind = fixed\nfree = 1K\n");
    // The configuration above maps D: to this host folder, which the test makes itself before it
    // copies there.
    std::filesystem::create_directories(machine.prefix() / "drive_d");
    machine.WriteFile("drive_c/SMALL.BIN", std::string(1024, 's'));
    machine.WriteFile("drive_c/BIG.BIN", std::string(1025, 'b'));

    // On a drive with 1 KB free, 1 KB fits and a byte more does not.
    EXPECT_TRUE(CopyFileA("C:\\SMALL.BIN", "D:\\SMALL.BIN", FALSE));
    EXPECT_FALSE(CopyFileA("C:\\BIG.BIN", "D:\\BIG.BIN", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    // A copy refused for lack of space leaves no empty or partial target behind.
    EXPECT_FALSE(std::filesystem::exists(machine.prefix() / "drive_d/BIG.BIN"));

    EXPECT_FALSE(CopyFileA("C:\\MISSING.BIN", "C:\\X.BIN", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(CopyFileA("C:\\SMALL.BIN", "C:\\NODIR\\X.BIN", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // BIG.BIN exists on C:, so the TRUE flag alone turns this otherwise possible copy into a
    // failure.
    EXPECT_FALSE(CopyFileA("C:\\SMALL.BIN", "C:\\BIG.BIN", TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));

    // A read-only target is not written.
    HFILE ro = _lcreat("C:\\RO.BIN", 1);
    // Attribute 1 makes the file read-only for later opens; the handle that created it can still
    // write.
    _lwrite(ro, "ro", 2);
    _lclose(ro);
    EXPECT_FALSE(CopyFileA("C:\\SMALL.BIN", "C:\\RO.BIN", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(machine.ReadFile("drive_c/RO.BIN"), "ro");

    // A target this process holds open without sharing its writing is not replaced.
    HFILE held = _lopen("C:\\BIG.BIN", OF_READ | OF_SHARE_DENY_WRITE);
    EXPECT_FALSE(CopyFileA("C:\\SMALL.BIN", "C:\\BIG.BIN", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    _lclose(held);
    // All 1025 bytes are still there after two refused copies onto this file, the one with TRUE
    // and the one against the open handle.
    EXPECT_EQ(machine.ReadFile("drive_c/BIG.BIN"), std::string(1025, 'b'));
}

TEST(FileDelete, DeletesAndReportsWhy) {
    TestMachine machine;
    machine.WriteFile("drive_c/SPOOL/JOB.ULM", "j");
    EXPECT_TRUE(DeleteFileA("c:\\spool\\job.ulm"));
    // Checked on the host, under the stored upper-case name, since the deletion was asked for in
    // lower case.
    EXPECT_FALSE(std::filesystem::exists(machine.driveC() / "SPOOL/JOB.ULM"));
    EXPECT_FALSE(DeleteFile("C:\\SPOOL\\JOB.ULM"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The folder is empty by now, so it is refused for being a folder and not for what it
    // contains.
    EXPECT_FALSE(DeleteFile("C:\\SPOOL"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    machine.WriteFile("drive_c/OPEN.TXT", "o");
    // No sharing flags are given: being open is enough to block the deletion, and closing the
    // handle is enough to allow it again.
    HFILE open = _lopen("C:\\OPEN.TXT", OF_READ);
    EXPECT_FALSE(DeleteFile("C:\\OPEN.TXT"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    _lclose(open);
    EXPECT_TRUE(DeleteFile("C:\\OPEN.TXT"));
}

}  // namespace
