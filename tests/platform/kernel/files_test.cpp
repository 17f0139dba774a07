// File handles (_lopen, _lcreat, _lread, _lwrite, _llseek, _lclose), OpenFile and the error
// codes.
#include <string>

#include <gtest/gtest.h>
#include <win/windows.h>
#include <winhost/testing.h>

namespace {

using winhost::testing::TestMachine;

// One handle serves for writing, seeking, reading and cutting, so each step depends on the file
// position the previous one left.
TEST(FileHandles, CreateWriteSeekReadClose) {
    TestMachine machine;
    HFILE file = _lcreat("C:\\DATA.BIN", 0);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_lwrite(file, "hello world", 11), 11u);
    EXPECT_EQ(_llseek(file, 0, FILE_END), 11);
    // Seeks return the new position from the start of the file: 11 at the end, less 5, gives 6,
    // where "world" begins.
    EXPECT_EQ(_llseek(file, -5, FILE_CURRENT), 6);
    // Zeroed and larger than the 5 bytes that remain, so the text read is already terminated for
    // the string comparison.
    char buffer[16] = {};
    EXPECT_EQ(_lread(file, buffer, 16), 5u);  // a short read at the end
    EXPECT_STREQ(buffer, "world");
    // The cut happens at the current position, so this seek decides that the 11 bytes shrink to
    // the first 5.
    EXPECT_EQ(_llseek(file, 5, FILE_BEGIN), 5);
    EXPECT_EQ(_lwrite(file, "", 0), 0u);  // writing nothing cuts the file here
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(machine.ReadFile("drive_c/DATA.BIN"), "hello");
    EXPECT_EQ(_lclose(file), HFILE_ERROR);  // a closed handle
}

TEST(FileHandles, OpenModesAndNamesWithoutRegardToCase) {
    TestMachine machine;
    machine.WriteFile("drive_c/Pics/Photo.dat", "abc");
    HFILE reader = _lopen("c:\\PICS\\PHOTO.DAT", OF_READ);
    ASSERT_NE(reader, HFILE_ERROR);
    // The write returns an unsigned count, so the failure value -1 has to be cast before the two
    // can be compared.
    EXPECT_EQ(_lwrite(reader, "x", 1), static_cast<UINT>(HFILE_ERROR));  // read-only handle
    char buffer[4] = {};
    EXPECT_EQ(_lread(reader, buffer, 3), 3u);
    EXPECT_STREQ(buffer, "abc");
    _lclose(reader);
    // Opening for writing does not empty the file and starts at position 0: one byte written turns
    // "abc" into "Xbc".
    HFILE writer = _lopen("C:\\pics\\photo.dat", OF_WRITE);
    ASSERT_NE(writer, HFILE_ERROR);
    EXPECT_EQ(_lwrite(writer, "X", 1), 1u);
    _lclose(writer);
    EXPECT_EQ(machine.ReadFile("drive_c/Pics/Photo.dat"), "Xbc");
}

// A path to open for reading and the error code its failure must leave.
struct OpenError {
    const char* path;
    DWORD error;
};

TEST(FileHandles, ErrorCodes) {
    TestMachine machine;
    machine.WriteFile("drive_c/DIR/A.TXT", "a");
    // A missing name in an existing folder is a file error; a missing folder, the drive Q: and an
    // empty name are path errors.
    const OpenError cases[] = {
        {"C:\\DIR\\MISSING.TXT", ERROR_FILE_NOT_FOUND},
        {"C:\\NODIR\\A.TXT", ERROR_PATH_NOT_FOUND},
        {"C:\\DIR", ERROR_ACCESS_DENIED},  // a folder is not a file
        {"Q:\\A.TXT", ERROR_PATH_NOT_FOUND},
        {"", ERROR_PATH_NOT_FOUND},
    };
    for (const OpenError& c : cases) {
        // Reset before the call, because consecutive rows can expect the same code and a stale one
        // would hide a call that sets none.
        SetLastError(0);
        EXPECT_EQ(_lopen(c.path, OF_READ), HFILE_ERROR) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    // A read-only file refuses writing.
    HFILE ro = _lcreat("C:\\DIR\\RO.TXT", 1);
    // Creating with the read-only attribute succeeds; the attribute takes effect on the opens that
    // follow.
    ASSERT_NE(ro, HFILE_ERROR);
    _lclose(ro);
    EXPECT_EQ(_lopen("C:\\DIR\\RO.TXT", OF_READWRITE), HFILE_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Creating over an existing file would empty it, so it needs the same permission as opening
    // for writing.
    EXPECT_EQ(_lcreat("C:\\DIR\\RO.TXT", 0), HFILE_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// Modes of two opens of one file, made in this order with the first still open, and whether the
// second succeeds.
struct ShareCase {
    int first;
    int second;
    bool secondOpens;
};

TEST(FileHandles, ShareModes) {
    TestMachine machine;
    machine.WriteFile("drive_c/S.TXT", "s");
    // Sharing is checked both ways. A first open that denies writing stops a writer but not a
    // reader. In reverse, a second open that denies writing fails if the first can write (sixth
    // row) and succeeds if the first only reads (seventh row).
    const ShareCase cases[] = {
        {OF_READ | OF_SHARE_EXCLUSIVE, OF_READ | OF_SHARE_DENY_NONE, false},
        {OF_READ | OF_SHARE_DENY_WRITE, OF_READ | OF_SHARE_DENY_NONE, true},
        {OF_READ | OF_SHARE_DENY_WRITE, OF_WRITE | OF_SHARE_DENY_NONE, false},
        {OF_READ | OF_SHARE_DENY_READ, OF_READ, false},
        {OF_READ | OF_SHARE_DENY_READ, OF_WRITE, true},
        {OF_READWRITE | OF_SHARE_DENY_NONE, OF_READ | OF_SHARE_DENY_WRITE, false},
        {OF_READ | OF_SHARE_DENY_NONE, OF_READ | OF_SHARE_DENY_WRITE, true},
        {OF_READ, OF_READWRITE, true},  // compatibility mode shares freely here
    };
    for (const ShareCase& c : cases) {
        HFILE first = _lopen("C:\\S.TXT", c.first);
        // A round must begin with no handle left from the one before, or an earlier share mode
        // would decide the result. That is why both handles are closed below.
        ASSERT_NE(first, HFILE_ERROR);
        HFILE second = _lopen("c:\\s.txt", c.second);
        EXPECT_EQ(second != HFILE_ERROR, c.secondOpens) << c.first << " then " << c.second;
        if (second == HFILE_ERROR) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        } else {
            _lclose(second);
        }
        _lclose(first);
    }
    // An exclusive open also keeps _lcreat from truncating the file.
    HFILE exclusive = _lopen("C:\\S.TXT", OF_READ | OF_SHARE_EXCLUSIVE);
    EXPECT_EQ(_lcreat("C:\\S.TXT", 0), HFILE_ERROR);
    _lclose(exclusive);
    // The refusal must come before the truncation; otherwise the file would be empty although the
    // call failed.
    EXPECT_EQ(machine.ReadFile("drive_c/S.TXT"), "s");
}

TEST(OpenFile, BareNameIsFoundInTheWindowsDirectory) {
    TestMachine machine;
    machine.WriteFile("drive_c/windows/lumisca.ini", "[A]\r\n");
    OFSTRUCT info = {};
    HFILE file = OpenFile("LUMISCA.INI", &info, OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    // The file name is reported as the caller spelt it, not as it is stored on disk, where it is
    // lower case.
    EXPECT_STREQ(info.szPathName, "C:\\WINDOWS\\LUMISCA.INI");
    EXPECT_EQ(info.cBytes, sizeof(OFSTRUCT));
    EXPECT_EQ(info.fFixedDisk, 1);
    char buffer[8] = {};
    // The five bytes of "[A]" with its line end; the file of the same name in the root holds four,
    // so the length tells which one was opened.
    EXPECT_EQ(_lread(file, buffer, 8), 5u);
    _lclose(file);
    // The current folder comes first.
    machine.WriteFile("drive_c/lumisca.ini", "root");
    // Both files exist now, so getting the 4 bytes of "root" proves the search order and not just
    // that a file was found.
    file = OpenFile("lumisca.ini", &info, OF_READ);
    EXPECT_EQ(_lread(file, buffer, 8), 4u);
    _lclose(file);
}

TEST(OpenFile, ExistAndMissing) {
    TestMachine machine;
    // Placed in the system folder, which a bare name must reach as well as the Windows folder.
    machine.WriteFile("drive_c/windows/system/drv.ini", "x");
    OFSTRUCT info = {};
    HFILE closed = OpenFile("drv.ini", &info, OF_EXIST);
    EXPECT_NE(closed, HFILE_ERROR);
    EXPECT_STREQ(info.szPathName, "C:\\WINDOWS\\SYSTEM\\drv.ini");
    EXPECT_EQ(_lclose(closed), HFILE_ERROR);  // OF_EXIST closed it already
    EXPECT_EQ(OpenFile("nothere.ini", &info, OF_READ), HFILE_ERROR);
    // The failure is reported twice, in the structure and as the last error, and the two must
    // agree.
    EXPECT_EQ(info.nErrCode, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Errors, LastErrorAndErrorMode) {
    SetLastError(1234);
    EXPECT_EQ(GetLastError(), 1234u);
    SetErrorMode(SEM_FAILCRITICALERRORS);
    // Setting a mode returns the previous one, so this call both checks the value set above and
    // puts the mode back to 0.
    EXPECT_EQ(SetErrorMode(0), static_cast<UINT>(SEM_FAILCRITICALERRORS));
}

}  // namespace
