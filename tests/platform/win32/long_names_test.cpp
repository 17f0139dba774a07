// A file's long name on the Win32 target, as the saver's caption draws it: reached by the
// 8.3 path the programs use, in every character (Cyrillic and an emoji here), from the
// drive's root.
#include <gtest/gtest.h>

#include <winhost/host_run.h>

#include <string>

#include <win/windows.h>

#include "test_folder.h"
#include "wide_names.h"

TEST(LongNames, AFileFoundByItsShortPathIsNamedInFull) {
    TestFolder folder;
    const std::wstring base = win16::WideOf(folder.Path().c_str());
    const std::wstring sub = L"\u0424\u043e\u0442\u043e \U0001F30D";  // Фото 🌍
    const std::wstring file = base + sub + L"\\\u041a\u0440\u0430\u0441\u043d\u044b\u0439.bmp";
    ASSERT_TRUE(CreateDirectoryW((base + sub).c_str(), nullptr));
    HANDLE made = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);

    wchar_t shortPath[MAX_PATH];
    DWORD length = GetShortPathNameW(file.c_str(), shortPath, MAX_PATH);
    std::string ansi;
    if (length == 0 || length >= MAX_PATH || !win16::SpellAnsi(shortPath, &ansi)) {
        DeleteFileW(file.c_str());
        RemoveDirectoryW((base + sub).c_str());
        GTEST_SKIP() << "the volume gives these names no short names";
    }
    std::optional<std::string> name = winhost::HostNameOnDrive(ansi.c_str());
    ASSERT_TRUE(name.has_value()) << ansi;
    const std::string tail =
        "/\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe \xf0\x9f\x8c\x8d/"
        "\xd0\x9a\xd1\x80\xd0\xb0\xd1\x81\xd0\xbd\xd1\x8b\xd0\xb9.bmp";
    EXPECT_GE(name->size(), tail.size());
    EXPECT_EQ(name->substr(name->size() - tail.size()), tail);
    EXPECT_NE((*name)[0], '/');  // from the root, without the drive
    EXPECT_FALSE(winhost::HostNameOnDrive("C:\\NO\\SUCH\\FILE.BMP").has_value());
    EXPECT_FALSE(winhost::HostNameOnDrive("relative.bmp").has_value());

    DeleteFileW(file.c_str());
    RemoveDirectoryW((base + sub).c_str());
}
