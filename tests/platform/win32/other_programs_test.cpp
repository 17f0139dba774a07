/*
 * Looks up another running process through GetModuleHandle, and writes through standard and file
 * handles. The first test starts a renamed helper and asks for it by name before, during and after
 * its run; the second reads back what it wrote.
 */
#include <gtest/gtest.h>

#include <string>

#include <win/windows.h>

#include "test_folder.h"

TEST(OtherPrograms, GetModuleHandleSeesARunningProgram) {
    EXPECT_EQ(GetModuleHandle("KERNEL32"), GetModuleHandleA("KERNEL32"));
    EXPECT_EQ(GetModuleHandle("ZIVUPROBE.EXE"), nullptr);

    // The helper that only waits, beside this test program, copied under another name.
    TestFolder folder;
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string helper(self);
    // The + 1 keeps the backslash: C:\T\test.exe gives C:\T\win16_hold_file.exe.
    helper = helper.substr(0, helper.find_last_of('\\') + 1) + "win16_hold_file.exe";
    std::string copy = folder.Path() + "ZIVUPROBE.EXE";
    ASSERT_TRUE(CopyFileA(helper.c_str(), copy.c_str(), FALSE));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(copy.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));

    bool seen = false;
    // The new process may not be visible at once, so this retries for about 5 s (100 times 50 ms),
    // well within the helper's default 30 s sleep.
    for (int i = 0; i < 100 && !seen; ++i) {
        seen = GetModuleHandle("ZIVUPROBE.EXE") != nullptr;
        if (!seen) Sleep(50);
    }
    EXPECT_TRUE(seen);
    EXPECT_NE(GetModuleHandle("zivuprobe"), nullptr);  // any case, .EXE implied
    EXPECT_NE(GetModuleHandle("C:\\ELSEWHERE\\ZIVUPROBE.EXE"), nullptr);

    TerminateProcess(process.hProcess, 0);
    // TerminateProcess returns before the process is gone; without this wait the last lookup could
    // still find it.
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(GetModuleHandle("ZIVUPROBE.EXE"), nullptr);
}

// Handles 0, 1 and 2 are the standard ones; others are files.
TEST(OtherPrograms, StandardHandlesForLwrite) {
    EXPECT_EQ(_lwrite(1, "", 0), 0u);
    EXPECT_EQ(_lwrite(2, "w16\n", 4), 4u);
    TestFolder folder;
    HFILE file = _lcreat((folder.Path() + "out.txt").c_str(), 0);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_lwrite(file, "abc", 3), 3u);
    _lclose(file);
    file = _lopen((folder.Path() + "out.txt").c_str(), OF_READ);
    // Three bytes are read into four zeroed ones, so the last ends the string.
    char got[4] = {};
    EXPECT_EQ(_lread(file, got, 4), 3u);
    _lclose(file);
    EXPECT_STREQ(got, "abc");
}
