// CopyFile on the Win32 target: the target is the old file or the whole copy, never a part
// of one, and no temporary stays beside it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <win/windows.h>

#include "test_folder.h"
#include "wide_names.h"

namespace {

std::set<std::string> Names(const TestFolder& folder) {
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder.Path() + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..") names.insert(name);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
}

std::string Contents(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<none>";
    char buffer[256];
    DWORD got = 0;
    ReadFile(file, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(file);
    return std::string(buffer, got);
}

}  // namespace

TEST(CopyingAFile, ReplacesTheTargetWholeOrNotAtAll) {
    struct Case {
        const char* what;
        bool source;   // the document exists
        DWORD target;  // the old file's attributes; 0: no old file
        BOOL failIfExists;
        DWORD error;  // 0: the copy succeeds
    };
    const Case cases[] = {
        {"a new file", true, 0, FALSE, 0},
        {"over an old file", true, FILE_ATTRIBUTE_NORMAL, FALSE, 0},
        {"a missing document", false, FILE_ATTRIBUTE_NORMAL, FALSE, ERROR_FILE_NOT_FOUND},
        {"over a read-only file", true, FILE_ATTRIBUTE_READONLY, FALSE, ERROR_ACCESS_DENIED},
        {"an old file kept when asked", true, FILE_ATTRIBUTE_NORMAL, TRUE, ERROR_FILE_EXISTS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder from, to;
        std::string source =
            c.source ? from.Write("JOB.TMP", "the new document") : from.Path() + "JOB.TMP";
        std::string target = to.Path() + "Letter to Anna.ulm";
        if (c.target)
            to.Write("Letter to Anna.ulm", "the old version", c.target == FILE_ATTRIBUTE_READONLY);

        SetLastError(0);
        BOOL copied = CopyFile(source.c_str(), target.c_str(), c.failIfExists);
        EXPECT_EQ(copied, c.error == 0);
        if (c.error) {
            EXPECT_EQ(GetLastError(), c.error);
        }
        EXPECT_EQ(Contents(target), c.error == 0 ? std::string("the new document")
                                    : c.target   ? std::string("the old version")
                                                 : std::string("<none>"));
        // Nothing but the target in its folder: no temporary stays behind.
        std::set<std::string> expected;
        if (c.error == 0 || c.target) expected.insert("Letter to Anna.ulm");
        EXPECT_EQ(Names(to), expected);
        if (c.target & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(target.c_str(), 0);
    }
}

// A target another program has open without sharing stays as it was.
TEST(CopyingAFile, ATargetInUseStaysAsItWas) {
    TestFolder folder;
    std::string source = folder.Write("JOB.TMP", "the new document");
    std::string target = folder.Write("HELD.ULM", "the old version");
    HANDLE held = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(CopyFile(source.c_str(), target.c_str(), FALSE));
    EXPECT_NE(GetLastError(), 0u);
    CloseHandle(held);
    EXPECT_EQ(Contents(target), "the old version");
    EXPECT_EQ(Names(folder), (std::set<std::string>{"HELD.ULM", "JOB.TMP"}));
}

// A name no ANSI code page spells (Cyrillic and an emoji), given to the program as the Save As
// dialog's stand-in: the copy reaches the file by its real name, and the stand-in names no
// file of its own.
TEST(CopyingAFile, ReachesANameAnsiCannotSpellThroughItsStandIn) {
    TestFolder from, to;
    std::string source = from.Write("JOB.TMP", "the new document");
    const std::wstring real =
        win16::WideOf(to.Path().c_str()) + L"\u041f\u0438\u0441\u044c\u043c\u043e \U0001F30D.ulm";
    std::string ansi;
    ASSERT_FALSE(win16::SpellAnsi(real, &ansi));
    const std::string standIn = win16::StandInFor(real);
    EXPECT_TRUE(win16::SpellAnsi(win16::WideOf(standIn.c_str()), &ansi)) << standIn;
    EXPECT_EQ(standIn.substr(standIn.size() - 4), ".ULM");
    EXPECT_NE(win16::StandInFor(real + L"x"), standIn);

    ASSERT_TRUE(CopyFile(source.c_str(), standIn.c_str(), FALSE)) << GetLastError();
    HANDLE file = CreateFileW(real.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char buffer[64];
    DWORD got = 0;
    ReadFile(file, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(file);
    EXPECT_EQ(std::string(buffer, got), "the new document");
    EXPECT_EQ(GetFileAttributesA(standIn.c_str()), INVALID_FILE_ATTRIBUTES);
    DeleteFileW(real.c_str());
}
