// What the Win32 build's search adds to DOS's rules: the system's hidden entries, found only
// when the mask asks for them, and long names seen by 8.3 names that find the file again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <win/windows.h>

#include "dos_fixture.h"
#include "test_folder.h"

namespace {

using dostest::FindAll;
using Names = std::vector<std::string>;

TEST(Win32Search, HiddenEntriesAndLongNames) {
    TestFolder folder;
    folder.Write("b.bmp", "bb");
    folder.Write("A.GIF", "a");
    folder.Write("Holiday Pictures.jpeg", "12345");
    SetFileAttributesA(folder.Write("secret.bmp", "s").c_str(), FILE_ATTRIBUTE_HIDDEN);
    folder.Folder("photos");

    Names plain = FindAll(folder.Path() + "*.*", _A_NORMAL);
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
    EXPECT_EQ(+record.size, 5u);

    Names all = FindAll(folder.Path() + "*.*", _A_SUBDIR | _A_HIDDEN);
    Names expected = {"A.GIF", alias, "B.BMP", "PHOTOS", "SECRET.BMP"};
    std::sort(expected.begin(), expected.end());
    expected.insert(expected.begin(), {".", ".."});
    EXPECT_EQ(all, expected);
    ASSERT_EQ(_dos_findfirst((folder.Path() + "SECRET.BMP").c_str(), _A_HIDDEN, &record), 0u);
    EXPECT_EQ(record.attrib & _A_HIDDEN, _A_HIDDEN);
    EXPECT_EQ(FindAll(folder.Path() + "*.BMP", _A_NORMAL), Names{"B.BMP"});
}

}  // namespace
