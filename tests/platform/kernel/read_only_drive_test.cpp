// A CD-ROM drive is read-only, whatever its host folder allows: writing, creating, copying
// onto and deleting fail with access denied, and reading goes on.
#include <gtest/gtest.h>

#include <filesystem>

#include <win/windows.h>
#include <winhost/machine.h>
#include <winhost/testing.h>

namespace {

TEST(ReadOnlyDrive, CdromDriveRefusesEveryWrite) {
    winhost::testing::TestMachine machine(
        "[machine]\nwindows = C:\\WINDOWS\n[drive C]\npath = drive_c\n"
        "[drive D]\npath = disc\nkind = cdrom\nlabel = DISC\n");
    // WriteFile works on the host folder under the prefix and does not go through drive D, so the
    // disc can be filled although the drive refuses writes.
    machine.WriteFile("disc/PHOTO.BMP", "BM");
    machine.WriteFile("drive_c/A.TXT", "a");

    HFILE file = _lopen("D:\\PHOTO.BMP", OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    _lclose(file);

    // The calls run while this array is initialised, from top to bottom; the loop below only looks
    // at the stored results. The functions report failure differently, by HFILE_ERROR or by FALSE,
    // so each entry turns its result into one bool, where true means that a write got through.
    struct Attempt {
        const char* what;
        bool ok;
    } attempts[] = {
        {"open for writing", _lopen("D:\\PHOTO.BMP", OF_WRITE) != HFILE_ERROR},
        {"open for reading and writing", _lopen("D:\\PHOTO.BMP", OF_READWRITE) != HFILE_ERROR},
        {"create", _lcreat("D:\\NEW.TXT", 0) != HFILE_ERROR},
        {"copy onto", CopyFile("C:\\A.TXT", "D:\\A.TXT", FALSE) != FALSE},
        {"delete", DeleteFile("D:\\PHOTO.BMP") != FALSE},
        {"write a profile", WritePrivateProfileString("S", "K", "V", "D:\\DISC.INI") != FALSE},
    };
    for (const Attempt& attempt : attempts) {
        SetLastError(0);
        EXPECT_FALSE(attempt.ok) << attempt.what;
    }
    EXPECT_TRUE(std::filesystem::exists(machine.prefix() / "disc" / "PHOTO.BMP"));
    EXPECT_FALSE(std::filesystem::exists(machine.prefix() / "disc" / "NEW.TXT"));
    // The look for DISC.INI comes after the flush, so that a profile write held back until then
    // would show up as well.
    winhost::FlushMachine();
    EXPECT_FALSE(std::filesystem::exists(machine.prefix() / "disc" / "DISC.INI"));
    // Cleared so that the code read below comes from this open and not from an earlier call.
    SetLastError(0);
    EXPECT_EQ(_lopen("D:\\PHOTO.BMP", OF_WRITE), HFILE_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

}  // namespace

namespace {

// The drive a front-end makes of the user's own folders: its root links to them, reading
// goes through the links, and nothing on it is written.
TEST(ReadOnlyDrive, UsersFoldersAreReadThroughTheirLinksAndNeverWritten) {
    winhost::testing::TestMachine machine;
    const std::filesystem::path own = machine.prefix() / "elsewhere" / "Urlaub 2024";
    machine.WriteFile("elsewhere/Urlaub 2024/STRAND.BMP", "BM");
    machine.WriteFile("elsewhere/OUTSIDE.TXT", "x");
    std::filesystem::create_directories(machine.prefix() / "links");
    std::filesystem::create_directory_symlink(own, machine.prefix() / "links" / "Urlaub 2024");
    // The target exists and lies beside the linked folder, not in it, so the failed open below
    // cannot come from a dangling link.
    std::filesystem::create_symlink(machine.prefix() / "elsewhere" / "OUTSIDE.TXT",
                                    own / "LEAK.TXT");
    winhost::DriveConfig drive;
    drive.letter = 'P';
    drive.hostPath = machine.prefix() / "links";
    drive.readOnly = true;
    // This names the real folder, not the link to it. STRAND.BMP resolves to a place inside it and
    // opens; LEAK.TXT resolves to elsewhere/OUTSIDE.TXT and is refused.
    drive.linkedFolders = {own};
    winhost::MutableConfig().drives.push_back(drive);
    winhost::MutableConfig().lastDrive = 'P';

    HFILE file = _lopen("P:\\Urlaub 2024\\STRAND.BMP", OF_READ);
    EXPECT_NE(file, HFILE_ERROR) << "a picture in a linked folder";
    if (file != HFILE_ERROR) _lclose(file);
    EXPECT_EQ(_lopen("P:\\Urlaub 2024\\LEAK.TXT", OF_READ), HFILE_ERROR)
        << "a link inside the folder that leads out of it";

    EXPECT_EQ(_lopen("P:\\Urlaub 2024\\STRAND.BMP", OF_WRITE), HFILE_ERROR);
    EXPECT_EQ(_lcreat("P:\\Urlaub 2024\\NEW.TXT", 0), HFILE_ERROR);
    EXPECT_FALSE(DeleteFile("P:\\Urlaub 2024\\STRAND.BMP"));
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "V", "P:\\Urlaub 2024\\INFO.INI"));
    // This reads the error of the profile write just above; a Windows call put between the two
    // could change it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // These checks look in the real folder, where a write that got through the link would have
    // landed.
    EXPECT_TRUE(std::filesystem::exists(own / "STRAND.BMP"));
    EXPECT_FALSE(std::filesystem::exists(own / "NEW.TXT"));
    EXPECT_FALSE(std::filesystem::exists(own / "INFO.INI"));
}

}  // namespace
