// GetLongPathName: a path given by 8.3 aliases (as the directory search hands them out)
// comes back with each component as the host names it, in the ANSI code page.
#include <gtest/gtest.h>

#include <string>

#include <win/windows.h>
#include <winhost/testing.h>

namespace {

// The 8.3 name the search gives the first entry of `folder` that `pattern` matches.
std::string AliasIn(const std::string& folder, const std::string& pattern) {
    _find_t entry;
    if (_dos_findfirst((folder + "\\" + pattern).c_str(), _A_SUBDIR, &entry) != 0) return "?";
    return entry.name;
}

TEST(LongPathName, AliasesBecomeTheHostNames) {
    winhost::testing::TestMachine machine;
    machine.WriteFile("drive_c/Trip Été 2024/Blick über den Hafen.bmp", "BM");
    machine.WriteFile("drive_c/PICS/SHORT.BMP", "BM");
    const std::string folder = "C:\\" + AliasIn("C:", "TRI*");
    const std::string file = folder + "\\" + AliasIn(folder, "BLI*.*");
    ASSERT_NE(folder, "C:\\?");

    struct Case {
        std::string given;
        std::string expected;
    } cases[] = {
        {file,
         "C:\\Trip \xC9t\xE9 2024\\Blick \xFC"
         "ber den Hafen.bmp"},
        {folder, "C:\\Trip \xC9t\xE9 2024"},
        {"c:\\pics\\short.bmp", "C:\\PICS\\SHORT.BMP"},
        {"C:\\", "C:\\"},
    };
    for (const Case& c : cases) {
        char out[260] = "";
        DWORD length = GetLongPathName(c.given.c_str(), out, sizeof out);
        EXPECT_EQ(std::string(out), c.expected) << c.given;
        EXPECT_EQ(length, c.expected.size()) << c.given;
    }

    char small[8] = "unset";
    EXPECT_EQ(GetLongPathName(file.c_str(), small, sizeof small),
              std::string(cases[0].expected).size() + 1);
    EXPECT_STREQ(small, "unset") << "nothing is copied into a buffer too small";
    SetLastError(0);
    EXPECT_EQ(GetLongPathName("C:\\PICS\\GONE.BMP", small, sizeof small), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
