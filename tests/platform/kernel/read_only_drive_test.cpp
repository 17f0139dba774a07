// A CD-ROM drive is read-only, whatever its host folder allows: writing, creating, copying
// onto and deleting fail with access denied, and reading goes on.
#include <gtest/gtest.h>

#include <filesystem>

#include <win/windows.h>
#include <winhost/testing.h>

namespace {

TEST(ReadOnlyDrive, CdromDriveRefusesEveryWrite) {
    winhost::testing::TestMachine machine(
        "[machine]\nwindows = C:\\WINDOWS\n[drive C]\npath = drive_c\n"
        "[drive D]\npath = disc\nkind = cdrom\nlabel = DISC\n");
    machine.WriteFile("disc/PHOTO.BMP", "BM");
    machine.WriteFile("drive_c/A.TXT", "a");

    HFILE file = _lopen("D:\\PHOTO.BMP", OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    _lclose(file);

    struct Attempt {
        const char* what;
        bool ok;
    } attempts[] = {
        {"open for writing", _lopen("D:\\PHOTO.BMP", OF_WRITE) != HFILE_ERROR},
        {"open for reading and writing", _lopen("D:\\PHOTO.BMP", OF_READWRITE) != HFILE_ERROR},
        {"create", _lcreat("D:\\NEW.TXT", 0) != HFILE_ERROR},
        {"copy onto", CopyFile("C:\\A.TXT", "D:\\A.TXT", FALSE) != FALSE},
        {"delete", DeleteFile("D:\\PHOTO.BMP") != FALSE},
    };
    for (const Attempt& attempt : attempts) {
        SetLastError(0);
        EXPECT_FALSE(attempt.ok) << attempt.what;
    }
    EXPECT_TRUE(std::filesystem::exists(machine.prefix() / "disc" / "PHOTO.BMP"));
    EXPECT_FALSE(std::filesystem::exists(machine.prefix() / "disc" / "NEW.TXT"));
    SetLastError(0);
    EXPECT_EQ(_lopen("D:\\PHOTO.BMP", OF_WRITE), HFILE_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

}  // namespace
