#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_folder.h"

namespace {

std::vector<std::string> Names(const std::string& pattern, unsigned mask) {
    std::vector<std::string> names;
    _find_t record{};
    for (unsigned r = _dos_findfirst(pattern.c_str(), mask, &record); r == 0;
         r = _dos_findnext(&record))
        names.push_back(record.name);
    return names;
}

}  // namespace

TestFolder::TestFolder() {
    // The folder itself is the claim on its name: tests run as parallel processes, and a
    // name taken from a temporary file and freed again can be handed to another test.
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    const std::string stem =
        std::string(base) + "w16-" + std::to_string(GetCurrentProcessId()) + "-";
    for (unsigned attempt = 0;; ++attempt) {
        std::string candidate = stem + std::to_string(attempt);
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            path = candidate + "\\";
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS || attempt > 10000) {
            ADD_FAILURE() << "cannot make a test folder under " << base;
            return;
        }
    }
}

TestFolder::~TestFolder() {
    // Files made read-only or hidden by a test are reset before they are deleted.
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((path + "*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            if (name == "." || name == "..") continue;
            SetFileAttributesA((path + name).c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryA((path + name).c_str());
            else
                DeleteFileA((path + name).c_str());
        } while (FindNextFileA(search, &data));
        FindClose(search);
    }
    RemoveDirectoryA(path.c_str());
}

std::string TestFolder::Write(const std::string& name, const std::string& bytes,
                              DWORD attributes) const {
    std::string full = path + name;
    HANDLE file =
        CreateFileA(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return full;
}

std::string TestFolder::Folder(const std::string& name) const {
    CreateDirectoryA((path + name).c_str(), nullptr);
    return path + name;
}

// Long names come back as 8.3 names that find the same file again; hidden entries and
// folders only when the mask asks; "." and ".." first; the rest sorted by 8.3 name.
TEST(DosSearch, ListsAFolderAsDosSeesIt) {
    TestFolder folder;
    folder.Write("b.bmp", "bb");
    folder.Write("A.GIF", "a");
    folder.Write("Holiday Pictures.jpeg", "12345");
    folder.Write("secret.bmp", "s", FILE_ATTRIBUTE_HIDDEN);
    folder.Folder("photos");

    std::vector<std::string> plain = Names(folder.Path() + "*.*", _A_NORMAL);
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_TRUE(std::is_sorted(plain.begin(), plain.end()));
    std::string alias;
    for (const std::string& name : plain)
        if (name != "A.GIF" && name != "B.BMP") alias = name;
    EXPECT_LE(alias.size(), 12u);
    EXPECT_NE(alias.find('~'), std::string::npos) << alias;
    EXPECT_EQ(alias.substr(alias.size() - 4), ".JPE") << alias;

    // The alias is stable and finds the file, with its size.
    _find_t record{};
    ASSERT_EQ(_dos_findfirst((folder.Path() + alias).c_str(), 0, &record), 0u);
    EXPECT_EQ(std::string(record.name), alias);
    EXPECT_EQ(record.size, 5u);
    EXPECT_NE(record.wr_date, 0);

    std::vector<std::string> all = Names(folder.Path() + "*.*", _A_SUBDIR | _A_HIDDEN);
    std::vector<std::string> expected = {"A.GIF", alias, "B.BMP", "PHOTOS", "SECRET.BMP"};
    std::sort(expected.begin(), expected.end());
    expected.insert(expected.begin(), {".", ".."});
    EXPECT_EQ(all, expected);
    EXPECT_EQ(Names(folder.Path() + "*.BMP", _A_NORMAL), std::vector<std::string>{"B.BMP"});
    EXPECT_EQ(Names(folder.Path() + "*", _A_SUBDIR),
              std::vector<std::string>({".", "..", "PHOTOS"}));
}

TEST(DosSearch, AttributesOfEntries) {
    TestFolder folder;
    folder.Write("ro.txt", "r", FILE_ATTRIBUTE_READONLY);
    folder.Folder("sub");
    _find_t record{};
    ASSERT_EQ(_dos_findfirst((folder.Path() + "RO.TXT").c_str(), 0, &record), 0u);
    EXPECT_EQ(record.attrib & (_A_RDONLY | _A_SUBDIR), _A_RDONLY);
    ASSERT_EQ(_dos_findfirst((folder.Path() + "SUB").c_str(), _A_SUBDIR, &record), 0u);
    EXPECT_EQ(record.attrib & _A_SUBDIR, _A_SUBDIR);
    // Without the folder bit in the mask a folder is not found.
    EXPECT_EQ(_dos_findfirst((folder.Path() + "SUB").c_str(), 0, &record), 18u);
}

// Two records search at once, each going on from where it stood.
TEST(DosSearch, SearchesRunInterleaved) {
    TestFolder one, two;
    for (const char* name : {"1.A", "2.A", "3.A"}) one.Write(name, "x");
    for (const char* name : {"X.B", "Y.B"}) two.Write(name, "x");
    _find_t a{}, b{};
    ASSERT_EQ(_dos_findfirst((one.Path() + "*.*").c_str(), 0, &a), 0u);
    ASSERT_EQ(_dos_findfirst((two.Path() + "*.*").c_str(), 0, &b), 0u);
    ASSERT_EQ(_dos_findnext(&a), 0u);
    ASSERT_EQ(_dos_findnext(&b), 0u);
    EXPECT_STREQ(a.name, "2.A");
    EXPECT_STREQ(b.name, "Y.B");
    EXPECT_EQ(_dos_findnext(&b), 18u);
    EXPECT_EQ(_dos_findnext(&b), 18u);  // and stays at the end
    ASSERT_EQ(_dos_findnext(&a), 0u);
    EXPECT_STREQ(a.name, "3.A");
}

TEST(DosSearch, Errors) {
    TestFolder folder;
    _find_t record{};
    EXPECT_EQ(_dos_findfirst((folder.Path() + "none\\*.*").c_str(), 0, &record), 3u);
    EXPECT_EQ(_dos_findfirst((folder.Path() + "*.*").c_str(), 0, &record), 18u);  // empty
    EXPECT_EQ(_dos_findnext(&record), 18u);
    _find_t fresh{};
    EXPECT_EQ(_dos_findnext(&fresh), 18u);  // a record that holds no search
}

// _dos_getftime gives the file's time in DOS form, the same that the search gives.
TEST(DosSearch, FileDateOfAnOpenFile) {
    TestFolder folder;
    std::string path = folder.Write("dated.txt", "x");
    FILETIME when;
    SYSTEMTIME st{2001, 2, 0, 3, 4, 5, 6, 0};
    FILETIME local;
    SystemTimeToFileTime(&st, &local);
    LocalFileTimeToFileTime(&local, &when);
    HANDLE h =
        CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFileTime(h, nullptr, nullptr, &when);
    CloseHandle(h);

    HFILE file = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    unsigned date = 0, time = 0;
    EXPECT_EQ(_dos_getftime(file, &date, &time), 0u);
    _lclose(file);
    EXPECT_EQ(date, (21u << 9) | (2u << 5) | 3u);
    EXPECT_EQ(time, (4u << 11) | (5u << 5) | 3u);
    EXPECT_EQ(_dos_getftime(-1, &date, &time), 6u);
}
