// Profile files for a standard user: a bare name is the user's own file in
// %APPDATA%\<program>, read first, with the Windows directory's file and the program's
// defaults behind it; writes never reach the Windows directory.
#include <gtest/gtest.h>

#include <string>

#include <win/windows.h>

#include "test_folder.h"

namespace {

// A profile of the Windows directory for one test, and the user's copy of it, both removed
// after the test. Each test has a file of its own, named for the test: CTest runs the tests
// as processes side by side, in one Windows directory.
class ProfileFiles : public ::testing::Test {
  protected:
    std::string file;
    const char* name = nullptr;
    std::string system, user;

    void SetUp() override {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char c : test.substr(0, 8))
            file += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        file += ".INI";
        name = file.c_str();
        char windows[MAX_PATH];
        GetWindowsDirectoryA(windows, sizeof windows);
        system = std::string(windows) + "\\" + name;
        char path[MAX_PATH];
        ASSERT_TRUE(win16_UserProfilePath(name, path, sizeof path));
        user = path;
        DeleteFileA(user.c_str());
        WritePrivateProfileStringA("app", "Both", "system", system.c_str());
        WritePrivateProfileStringA("app", "SystemOnly", "17", system.c_str());
        WritePrivateProfileStringA("other", "Key", "x", system.c_str());
    }
    void TearDown() override {
        DeleteFileA(system.c_str());
        DeleteFileA(user.c_str());
    }
    std::string Get(LPCSTR section, LPCSTR key, LPCSTR fallback = "fallback") {
        char value[64];
        GetPrivateProfileString(section, key, fallback, value, sizeof value, name);
        return value;
    }
};

}  // namespace

TEST_F(ProfileFiles, TheUsersFileComesFirstAndTakesTheWrites) {
    EXPECT_NE(user.find("\\win16_layer_test\\" + file), std::string::npos) << user;
    EXPECT_EQ(Get("app", "Both"), "system");

    ASSERT_TRUE(WritePrivateProfileString("app", "Both", "user", name));
    EXPECT_EQ(Get("app", "Both"), "user");
    EXPECT_EQ(Get("app", "SystemOnly"), "17");
    EXPECT_EQ(GetPrivateProfileInt("app", "SystemOnly", 5, name), 17u);
    EXPECT_EQ(Get("app", "Nowhere"), "fallback");
    EXPECT_EQ(GetPrivateProfileInt("app", "Nowhere", 5, name), 5u);

    // The Windows directory's file is as it was; the user's holds the write.
    char value[64];
    GetPrivateProfileStringA("app", "Both", "", value, sizeof value, system.c_str());
    EXPECT_STREQ(value, "system");
    GetPrivateProfileStringA("app", "Both", "", value, sizeof value, user.c_str());
    EXPECT_STREQ(value, "user");

    // A section the user's file has is listed from it; another from the Windows directory.
    char lines[128];
    DWORD got = GetPrivateProfileSection("app", lines, sizeof lines, name);
    EXPECT_EQ(std::string(lines, got), std::string("Both=user\0", 10));
    got = GetPrivateProfileSection("other", lines, sizeof lines, name);
    EXPECT_EQ(std::string(lines, got), std::string("Key=x\0", 6));
}

TEST_F(ProfileFiles, DefaultsAnswerOnlyWhatNoFileHolds) {
    // The program's defaults name their file in any case.
    std::string lower;
    for (char c : file) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    win16_SetProfileDefault(lower.c_str(), "APP", "Given", "42");
    win16_SetProfileDefault(lower.c_str(), "app", "Both", "default");
    EXPECT_EQ(Get("app", "Given"), "42");
    EXPECT_EQ(GetPrivateProfileInt("app", "Given", 5, name), 42u);
    EXPECT_EQ(Get("app", "Both"), "system");
    // Never written: neither file holds the default.
    char value[64];
    GetPrivateProfileStringA("app", "Given", "none", value, sizeof value, user.c_str());
    EXPECT_STREQ(value, "none");
    ASSERT_TRUE(WritePrivateProfileString("app", "Given", "7", name));
    EXPECT_EQ(GetPrivateProfileInt("app", "Given", 5, name), 7u);
}

TEST_F(ProfileFiles, APathNamesItsOwnFile) {
    TestFolder folder;
    std::string file = folder.Path() + "OWN.INI";
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "v", file.c_str()));
    char value[16];
    GetPrivateProfileStringA("s", "k", "", value, sizeof value, file.c_str());
    EXPECT_STREQ(value, "v");
    char path[MAX_PATH];
    ASSERT_TRUE(win16_UserProfilePath(file.c_str(), path, sizeof path));
    EXPECT_EQ(file, path);
}

// A program that reads its profile file whole (the saver's catalog) opens it by the bare
// name: the Windows directory's file until the user has a copy, then the user's.
TEST_F(ProfileFiles, OpenFileReadsTheUsersCopyOnceThereIsOne) {
    auto firstLine = [this]() {
        OFSTRUCT where;
        HFILE opened = OpenFile(name, &where, OF_READ);
        if (opened == HFILE_ERROR) return std::string("<none>");
        char text[16] = {};
        _lread(opened, text, 5);
        _lclose(opened);
        return std::string(text);
    };
    EXPECT_EQ(firstLine(), "[app]");
    ASSERT_TRUE(WritePrivateProfileString("mine", "k", "v", name));
    EXPECT_EQ(firstLine(), "[mine");
    // Writing opens go to the file named, as before.
    OFSTRUCT where;
    HFILE made = OpenFile(name, &where, OF_CREATE | OF_WRITE);
    ASSERT_NE(made, HFILE_ERROR);
    _lclose(made);
    DeleteFileA(where.szPathName);
}
