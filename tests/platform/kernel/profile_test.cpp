// The profile functions, as one table: the file's text before, one call, what the call gave,
// and the file's text after.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <win/windows.h>
#include <winhost/testing.h>

namespace {

// Picks the function a row calls, and with it how the row's shared fields are read. Listings have
// no value of their own: they are GetString rows whose key or section is null.
enum Call { GetString, GetInt, Write };

// One row of the table. A row without a file before differs from one with an empty text, and an
// absent text after means the file must be byte for byte what it was before, or still missing if
// there was none.
struct ProfileCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file
    Call call;
    const char* section;
    const char* key;
    // Handed on as it is, null included: in a Write row null deletes the key, and with a null key
    // as well it deletes the whole section. GetInt rows leave it null, as their default is a
    // number.
    const char* valueOrDefault;        // Write: the value; GetString: the default
    // Write rows do not use it and put 0. In GetString rows it is the size the call is told, while
    // the real buffer is 8 bytes longer.
    int sizeOrDefault;                 // GetString: the buffer size; GetInt: the default
    // For strings this is the number of characters without the closing NUL, for lists the number
    // without the last of the two NULs: "k|j||" gives 4. Write rows hold TRUE or FALSE.
    long result;                       // the return value
    std::string text;                  // GetString: the buffer, NULs shown as '|', up to the end
                                       // of the value or of the list's empty name
    std::optional<std::string> after;  // nullopt: the file is as it was (or still missing)
};

using namespace std::string_literals;

// clang-format off
const ProfileCase kCases[] = {
    // Reading values.
    {"key found", "[A]\nk=v\n", GetString, "A", "k", "d", 64, 1, "v", {}},
    {"names without regard to case", "[Colors]\r\nWindow=1\r\n", GetString, "COLORS", "window",
     "d", 64, 1, "1", {}},
    {"missing key gives the default", "[A]\nk=v\n", GetString, "A", "x", "dflt", 64, 4, "dflt",
     {}},
    {"missing section gives the default", "[A]\nk=v\n", GetString, "B", "k", "?", 64, 1, "?",
     {}},
    {"missing file gives the default", {}, GetString, "A", "k", "?", 64, 1, "?", {}},
    {"NULL default reads as empty", "[A]\n", GetString, "A", "k", nullptr, 64, 0, "", {}},
    {"default loses trailing blanks", "[A]\n", GetString, "A", "k", "ab  ", 64, 2, "ab", {}},
    {"present empty value is empty, not the default", "[A]\nk=\n", GetString, "A", "k", "?", 64,
     0, "", {}},
    {"value and name trimmed", "[ A ]\n\t k =  v w \t\r\n", GetString, "A", "k", "?", 64, 3,
     "v w", {}},
    {"no quotes removed, no inline comment", "[A]\nk=\"x\" ; y\n", GetString, "A", "k", "?", 64,
     7, "\"x\" ; y", {}},
    {"value cut by the buffer", "[A]\nk=abcdef\n", GetString, "A", "k", "?", 4, 3, "abc", {}},
    {"line longer than any buffer", "[A]\nk="s + std::string(5000, 'x') + "\n", GetString, "A",
     "k", "?", 10, 9, "xxxxxxxxx", {}},
    {"first of duplicate keys", "[A]\nk=1\nk=2\n", GetString, "A", "k", "?", 64, 1, "1", {}},
    {"duplicate sections read as one", "[A]\nk=1\n[B]\nj=0\n[a]\nj=2\n", GetString, "A", "j",
     "?", 64, 1, "2", {}},
    {"keys before any section belong to none", "k=0\n[A]\nk=1", GetString, "A", "k", "?", 64, 1,
     "1", {}},
    {"comment and line without = are no keys", "[A]\n;k=1\nk\n", GetString, "A", "k", "?", 64,
     1, "?", {}},
    {"NUL ends a value", "[A]\nk=a\0b\nj=2\n"s, GetString, "A", "j", "?", 64, 1, "2", {}},
    {"NUL cut value", "[A]\nk=a\0b\n"s, GetString, "A", "k", "?", 64, 1, "a", {}},
    {"section name up to the last ]", "[a]b]\nk=1\n", GetString, "a]b", "k", "?", 64, 1, "1",
     {}},
    {"[ without ] opens no section", "[A]\n[B\nk=1\n", GetString, "A", "k", "?", 64, 1, "1", {}},
    {"bytes above 127 fold in code page 1252", "[\xC4pfel]\nk=1\n", GetString, "\xE4PFEL", "K",
     "?", 64, 1, "1", {}},

    // Listing key names and sections.
    {"key names in file order, once each", "[A]\nb=1\n;c=0\nx\na=2\nB=3\n[C]\nz=1\n", GetString,
     "A", nullptr, nullptr, 64, 4, "b|a||", {}},
    {"key names across duplicate sections", "[A]\nk=1\n[B]\nq=1\n[a]\nj=2\n", GetString, "A",
     nullptr, nullptr, 64, 4, "k|j||", {}},
    {"listing cut keeps whole names and the empty name", "[A]\none=1\ntwo=2\n", GetString, "A",
     nullptr, nullptr, 7, 5, "one||", {}},
    {"listing of a missing section is the empty name", "[A]\nk=1\n", GetString, "B", nullptr,
     nullptr, 64, 0, "|", {}},
    {"listing of a missing file is the empty name", {}, GetString, "B", nullptr, nullptr, 64, 0,
     "|", {}},
    {"section names once each, empty name skipped", "[A]\n[b]\n[a]\n[]\nk=1\n", GetString,
     nullptr, nullptr, nullptr, 64, 4, "A|b||", {}},

    // Integers.
    {"integer", "[A]\nn=42\n", GetInt, "A", "n", nullptr, 7, 42, "", {}},
    {"integer up to the first other character", "[A]\nn=42x7\n", GetInt, "A", "n", nullptr, 7,
     42, "", {}},
    {"minus sign is no digit", "[A]\nn= -17\n", GetInt, "A", "n", nullptr, 7, 0, "", {}},
    {"no digits is 0", "[A]\nn=abc\n", GetInt, "A", "n", nullptr, 7, 0, "", {}},
    {"plus sign is no digit", "[A]\nn=+5\n", GetInt, "A", "n", nullptr, 7, 0, "", {}},
    {"minus then blank is 0", "[A]\nn=- 5\n", GetInt, "A", "n", nullptr, 7, 0, "", {}},
    {"empty value gives the default", "[A]\nn=\n", GetInt, "A", "n", nullptr, 7, 7, "", {}},
    {"missing integer gives the default", "[A]\n", GetInt, "A", "n", nullptr, -3, -3, "", {}},

    // Writing.
    {"replace in place keeps every other byte",
     "; top\r\n[A]\r\nx=1\r\nK = old  \r\nodd line\r\ny=2\r\n", Write, "a", "k", "new", 0, TRUE,
     "", "; top\r\n[A]\r\nx=1\r\nK = new\r\nodd line\r\ny=2\r\n"},
    {"replace an empty value", "[A]\nk=\nj=1\n", Write, "A", "k", "v", 0, TRUE, "",
     "[A]\nk=v\nj=1\n"},
    {"same value changes nothing", "[A]\nk=v\n", Write, "A", "k", "v", 0, TRUE, "", {}},
    {"new key after the section's last key", "[A]\nx=1\n; about B\n\n[B]\ny=2\n", Write, "A", "k",
     "v", 0, TRUE, "", "[A]\nx=1\nk=v\n; about B\n\n[B]\ny=2\n"},
    {"new key in an empty section", "[A]\n\n[B]\n", Write, "A", "k", "v", 0, TRUE, "",
     "[A]\nk=v\n\n[B]\n"},
    {"new key in the last part of a duplicate section", "[A]\nx=1\n[B]\n[A]\ny=2\n[C]\n", Write,
     "A", "k", "v", 0, TRUE, "", "[A]\nx=1\n[B]\n[A]\ny=2\nk=v\n[C]\n"},
    {"last line without a line end", "[A]\nx=1", Write, "A", "k", "v", 0, TRUE, "",
     "[A]\nx=1\nk=v"},
    {"new section at the end after a blank line", "[A]\r\nx=1\r\n", Write, "B", "k", "v", 0,
     TRUE, "", "[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n"},
    {"new section after a text without line end", "[A]\nx=1", Write, "B", "k", "v", 0, TRUE, "",
     "[A]\nx=1\n\n[B]\nk=v\n"},
    {"new file", {}, Write, "A", "k", "v", 0, TRUE, "", "[A]\r\nk=v\r\n"},
    {"empty value written", "[A]\n", Write, "A", "k", "", 0, TRUE, "", "[A]\nk=\n"},
    {"NULL value deletes every line of the key", "[A]\nx=1\nK=2\ny=3\nk=4\n", Write, "A", "k",
     nullptr, 0, TRUE, "", "[A]\nx=1\ny=3\n"},
    {"deleting a missing key changes nothing", "[A]\nx=1\n", Write, "A", "k", nullptr, 0, TRUE, "",
     {}},
    {"deleting in a missing file makes none", {}, Write, "A", "k", nullptr, 0, TRUE, "", {}},
    {"NULL key deletes every part of the section",
     "; c\n[A]\nx=1\n\n[B]\ny=2\n[a]\nz=3\n", Write, "A", nullptr, nullptr, 0, TRUE, "",
     "; c\n[B]\ny=2\n"},
    {"deleting a missing section changes nothing", "[A]\n", Write, "B", nullptr, nullptr, 0, TRUE,
     "", {}},

    // Names and values the file cannot hold are refused.
    {"line break in a key", "[A]\n", Write, "A", "k\nx", "v", 0, FALSE, "", {}},
    {"line break in a value", "[A]\n", Write, "A", "k", "v\r\n[B]", 0, FALSE, "", {}},
    {"line break in a section", "[A]\n", Write, "A\n", "k", "v", 0, FALSE, "", {}},
    {"] in a section name", "[A]\n", Write, "a]b", "k", "v", 0, FALSE, "", {}},
    {"= inside a key name", "[A]\n", Write, "A", "k=x", "v", 0, FALSE, "", {}},
    {"equals sign at the start of a key name", "[A]\n", Write, "A", "=k", "v", 0, FALSE, "", {}},
    {"bracket at the start of a key name", "[A]\n", Write, "A", "[k", "v", 0, FALSE, "", {}},
    {"semicolon at the start of a key name", "[A]\n", Write, "A", ";k", "v", 0, FALSE, "", {}},
    {"empty key name", "[A]\n", Write, "A", " ", "v", 0, FALSE, "", {}},
};
// clang-format on

std::string Render(const char* buffer, long result, bool listing) {
    // For a single value the result is the text up to the first NUL. A list needs its NULs made
    // visible, as a plain string compare would stop after its first name.
    std::string shown;
    if (!listing) return std::string(buffer);
    // Names until the empty one that ends the list.
    const char* p = buffer;
    // Relies on the empty name that closes a list. The bytes k NUL j NUL NUL add "k|" and then
    // "j|", and the loop stops at the last NUL.
    while (*p) {
        size_t length = std::char_traits<char>::length(p);
        shown.append(p, length).append("|");
        // The extra 1 steps over the name's own NUL. Without it the loop would stop there and show
        // just the first name.
        p += length + 1;
    }
    (void)result;
    // The last bar stands for the empty name, so "k|j|" becomes "k|j||". A list with no names is
    // "|", which keeps it apart from an empty value, shown as "".
    return shown + "|";
}

// Holds no state: each row builds its own machine in the test body, so no row sees the file
// another one left.
class ProfileTable : public ::testing::TestWithParam<ProfileCase> {};

// Runs a row in a fixed order: set up the file, make the one call, check what it gave, flush, then
// look at the disk. The flush has to come before the disk checks, because a write may still be
// waiting outside the file.
TEST_P(ProfileTable, CallGivesResultAndText) {
    const ProfileCase& c = GetParam();
    winhost::testing::TestMachine machine;
    // The calls name the file just "test.ini"; a name without a folder stands for a file in the
    // Windows directory, which is this host path.
    const char* host = "drive_c/windows/test.ini";
    // An optional holding "" would still make an empty file here; only nullopt leaves the file
    // missing.
    if (c.before) machine.WriteFile(host, *c.before);

    long result = 0;
    // Stays empty for GetInt and Write, which is why those rows expect "" as their text.
    std::string text;
    switch (c.call) {
        case GetString: {
            // The 8 '#' bytes past the stated size are a guard. With size 4 the buffer has 12
            // bytes: "abc" and its NUL fill the first 4, and the other 8 must still be '#' after
            // the call.
            std::string buffer(static_cast<size_t>(c.sizeOrDefault) + 8, '#');
            result = static_cast<long>(
                GetPrivateProfileString(c.section, c.key, c.valueOrDefault, buffer.data(),
                                        static_cast<DWORD>(c.sizeOrDefault), "test.ini"));
            // A null section lists the sections and a null key lists the keys, so either one makes
            // the buffer a list.
            text = Render(buffer.data(), result, !c.section || !c.key);
            // Nothing is written beyond the buffer's size.
            EXPECT_EQ(buffer.substr(static_cast<size_t>(c.sizeOrDefault)), std::string(8, '#'));
            break;
        }
        case GetInt:
            // The function returns an unsigned value. Without the cast to INT a default of -3
            // would come back as 4294967293 and, where long has 64 bits, would not equal the row's
            // -3.
            result = static_cast<INT>(
                GetPrivateProfileInt(c.section, c.key, c.sizeOrDefault, "test.ini"));
            break;
        case Write:
            result = WritePrivateProfileString(c.section, c.key, c.valueOrDefault, "test.ini");
            break;
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(text, c.text);
    // The flush form: written changes are in the file itself from here on.
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "test.ini"));

    // Looked up after the flush, so that a file made by a waiting write counts, and so does one
    // made wrongly by a refused write or a deletion.
    bool exists = std::filesystem::exists(machine.prefix() / host);
    // The three outcomes are a changed file, an unchanged one and none at all. The ASSERTs stop
    // the test before it reads a file that is not there.
    if (c.after) {
        ASSERT_TRUE(exists);
        EXPECT_EQ(machine.ReadFile(host), *c.after);
    } else if (c.before) {
        // Reads, refused writes, equal values and deletions of missing names end up here: the
        // flush must not have altered a single byte.
        ASSERT_TRUE(exists);
        EXPECT_EQ(machine.ReadFile(host), *c.before);
    } else {
        EXPECT_FALSE(exists);
    }
    // The temporary file of a write never stays behind.
    int entries = 0;
    // Counts whatever the folder holds, under any name, so leftovers are found without knowing
    // what they are called. The folder must exist even in rows without a file, since the iterator
    // throws on a missing path.
    for (const auto& entry :
         std::filesystem::directory_iterator(machine.prefix() / "drive_c/windows")) {
        (void)entry;
        ++entries;
    }
    // One entry is the profile file itself; a leftover would make it 2, or 1 in a row that should
    // end with no file.
    EXPECT_EQ(entries, exists ? 1 : 0);
}

// Turns a row's name into one GoogleTest accepts, which allows letters, digits and underscores:
// "key found" becomes "key_found". Names must stay unique after this, so two rows that differ only
// in punctuation would clash; that is why some rows spell out a sign as a word.
std::string CaseName(const ::testing::TestParamInfo<ProfileCase>& info) {
    std::string name;
    // The cast in the loop matters for bytes above 127: where char is signed they are negative,
    // and isalnum is undefined for such values.
    for (const char* p = info.param.name; *p; ++p)
        name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return name;
}

// Makes one test of each row, for example Rules/ProfileTable.CallGivesResultAndText/key_found, so
// a single rule can be run with a filter.
INSTANTIATE_TEST_SUITE_P(Rules, ProfileTable, ::testing::ValuesIn(kCases), CaseName);

// The first read gives the profile code the chance to keep the text in memory; each later step
// changes the file behind its back and expects the new bytes to win.
TEST(Profile, FileChangedByAnotherProgramIsReadAfresh) {
    winhost::testing::TestMachine machine;
    char buffer[16];
    machine.WriteFile("drive_c/windows/test.ini", "[A]\nk=1\n");
    ASSERT_EQ(GetPrivateProfileString("A", "k", "?", buffer, sizeof buffer, "test.ini"), 1u);
    EXPECT_STREQ(buffer, "1");
    // Same size, same second: only the bytes differ.
    machine.WriteFile("drive_c/windows/test.ini", "[A]\nk=2\n");
    GetPrivateProfileString("A", "k", "?", buffer, sizeof buffer, "test.ini");
    EXPECT_STREQ(buffer, "2");
    // A write starts from what is on disk now, not from what was read before.
    machine.WriteFile("drive_c/windows/test.ini", "[A]\nk=3\nj=4\n");
    // The key j exists only in the newest text. Had the write started from the text read earlier,
    // j=4 would be gone and k would be back at 2.
    ASSERT_TRUE(WritePrivateProfileString("A", "n", "5", "test.ini"));
    EXPECT_EQ(machine.ReadFile("drive_c/windows/test.ini"), "[A]\nk=3\nj=4\nn=5\n");
}

// The host file a profile name stands for is looked up again once its folder changed: here
// another program replaced the file by one whose host name differs in case.
TEST(Profile, AFileReplacedUnderAnotherHostNameIsFound) {
    winhost::testing::TestMachine machine;
    char buffer[16];
    machine.WriteFile("drive_c/windows/test.ini", "[A]\nk=1\n");
    // Long enough that the folder's times have settled and the name's host path is kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The second pass can be answered from the kept host path, so both the lookup and its reuse
    // are seen to give 1 before the file is replaced.
    for (int read = 0; read < 2; ++read) {
        GetPrivateProfileString("A", "k", "?", buffer, sizeof buffer, "C:\\WINDOWS\\TEST.INI");
        EXPECT_STREQ(buffer, "1");
    }
    // Removed first because on a host that tells case apart test.ini and Test.Ini would otherwise
    // both exist, and either could answer to the profile name.
    std::filesystem::remove(machine.prefix() / "drive_c/windows/test.ini");
    machine.WriteFile("drive_c/windows/Test.Ini", "[A]\nk=2\n");
    GetPrivateProfileString("A", "k", "?", buffer, sizeof buffer, "C:\\WINDOWS\\TEST.INI");
    EXPECT_STREQ(buffer, "2");
}

// These functions take no file name, so the text of win.ini before and after the calls is what
// shows which file they use.
TEST(Profile, WinIniFunctionsUseWinIniInTheWindowsDirectory) {
    winhost::testing::TestMachine machine;
    machine.WriteFile("drive_c/windows/win.ini", "[ZIVU]\r\nAppPath=C:\\ZIVU\r\n");
    char buffer[32];
    // 7 is the length of C:\ZIVU without its NUL. Section and key are given in lower case to show
    // that case does not matter here either.
    EXPECT_EQ(GetProfileString("zivu", "apppath", "?", buffer, sizeof buffer), 7u);
    EXPECT_STREQ(buffer, "C:\\ZIVU");
    EXPECT_TRUE(WriteProfileString("ZIVU", "Count", "12"));
    EXPECT_EQ(GetProfileInt("ZIVU", "Count", 0), 12u);
    // The new key follows the section's last one and takes over the file's CR LF line ends.
    EXPECT_EQ(machine.ReadFile("drive_c/windows/win.ini"),
              "[ZIVU]\r\nAppPath=C:\\ZIVU\r\nCount=12\r\n");
}

TEST(Profile, PathsWithAFolderAndTheirFailures) {
    winhost::testing::TestMachine machine;
    machine.WriteFile("drive_c/data/x.ini", "[A]\nk=1\n");
    EXPECT_EQ(GetPrivateProfileInt("A", "k", 0, "C:\\DATA\\X.INI"), 1u);
    EXPECT_TRUE(WritePrivateProfileString("A", "j", "2", "c:\\data\\x.ini"));
    EXPECT_EQ(machine.ReadFile("drive_c/data/x.ini"), "[A]\nk=1\nj=2\n");

    // Cleared so that the code checked below must come from the failing write and not from an
    // earlier call.
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "1", "C:\\NOWHERE\\X.INI"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    char buffer[8];
    // A missing folder is an error for a write but not for a read, which gives the default: "?"
    // with length 1.
    EXPECT_EQ(GetPrivateProfileString("A", "k", "?", buffer, sizeof buffer, "C:\\NOWHERE\\X.INI"),
              1u);
    EXPECT_STREQ(buffer, "?");
}

TEST(Profile, ReadOnlyFileIsNotReplaced) {
    winhost::testing::TestMachine machine;
    // Attribute 1 marks the file read-only. It binds later opens, while the handle that created
    // the file can still write the text.
    HFILE file = _lcreat("C:\\WINDOWS\\RO.INI", 1);
    ASSERT_NE(file, HFILE_ERROR);
    // 8 is the exact length of the text, 4 bytes for each of the two lines, so the literal's NUL
    // stays out of the file.
    _lwrite(file, "[A]\nk=1\n", 8);
    _lclose(file);
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "2", "ro.ini"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The old value is still read, so the refused write is not kept in memory either.
    EXPECT_EQ(GetPrivateProfileInt("A", "k", 0, "ro.ini"), 1u);
}

TEST(Profile, ManyKeysKeepTheirOrderAndValues) {
    winhost::testing::TestMachine machine;
    // The keys \DIR0 to \DIR199 get three times their number, so a value that strayed to another
    // key would show.
    for (int i = 0; i < 200; ++i) {
        char key[16], value[16];
        wsprintf(key, "\\DIR%d", i);
        wsprintf(value, "%d", i * 3);
        ASSERT_TRUE(WritePrivateProfileString("C:\\", key, value, "lumisca.ini"));
    }
    // Deletes one key from the middle, in lower case although it was written as \DIR7, and leaves
    // 199.
    EXPECT_TRUE(WritePrivateProfileString("C:\\", "\\dir7", nullptr, "lumisca.ini"));
    // Ample room for the list: the 199 names with their NULs take 1484 bytes (9 of 6, 90 of 7 and
    // 100 of 8), so nothing is cut.
    std::string names(30000, '\0');
    DWORD length = GetPrivateProfileString("C:\\", nullptr, "", names.data(), 30000, "lumisca.ini");
    int count = 0;
    for (const char* p = names.data(); *p; p += lstrlen(p) + 1) {
        // Position and number agree only up to \DIR6. With \DIR7 deleted, position 7 holds \DIR8,
        // so later names are just counted.
        if (count < 7) {
            char expected[16];
            wsprintf(expected, "\\DIR%d", count);
            EXPECT_STREQ(p, expected);
        }
        ++count;
    }
    EXPECT_EQ(count, 199);
    // The length counts each name's NUL but not the list's last one, so it is the index of the
    // empty name that ends the list.
    EXPECT_EQ(names[length], '\0');
    // 199 * 3 = 597. The last key is still found after the deletion, under a section and a file
    // name in another case.
    EXPECT_EQ(GetPrivateProfileInt("c:\\", "\\DIR199", 0, "LUMISCA.INI"), 597u);
}

}  // namespace

// The section read: every key line of every occurrence of the section, as "name=value" with
// names and values trimmed as the other reads trim them; a buffer that cuts the list keeps
// the lines that fit whole, ends it with the empty line and returns size - 2.
TEST(Profile, SectionReadListsEveryKeyLine) {
    // The result counts the lines with their NULs but not the final NUL; a cut list gives size - 2
    // instead, whatever was kept.
    struct Case {
        const char* text;
        const char* section;
        DWORD size;
        DWORD result;
        const char* shown;  // NULs as '|', up to the list's empty line
    };
    // The sizes sit on the edge of what fits. "long=12345" and "k=v" take 11 + 4 bytes with their
    // NULs, and the list's end one more: 16 holds both and returns 15, while 15 drops the second
    // line and returns 13. At size 4 even "k=v" finds no room for the closing NUL, so the list is
    // empty and the result is 2.
    const Case cases[] = {
        {"[A]\nk = v \n;note\nk=2\n[B]\nx=1\n[a]\nj=\n", "a", 64, 11, "k=v|k=2|j=|"},
        {"[A]\nk=v\n", "B", 64, 0, ""},
        {"", "A", 64, 0, ""},
        {"[A]\nlong=12345\nk=v\n", "A", 16, 15, "long=12345|k=v|"},
        {"[A]\nlong=12345\nk=v\n", "A", 15, 13, "long=12345|"},
        {"[A]\nk=v\n", "A", 5, 4, "k=v|"},
        {"[A]\nk=v\n", "A", 4, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        winhost::testing::TestMachine machine;
        // An empty text still makes a file, so that row reads an empty file and not a missing one.
        machine.WriteFile("drive_c/windows/test.ini", c.text);
        std::string buffer(c.size + 8, '#');
        EXPECT_EQ(GetPrivateProfileSection(c.section, buffer.data(), c.size, "test.ini"), c.result);
        std::string shown;
        // Stops at the empty line without showing it, so an empty list is "" here, not the "|"
        // that Render gives in the table above.
        for (const char* p = buffer.data(); *p; p += std::char_traits<char>::length(p) + 1)
            shown.append(p).append("|");
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(buffer.substr(c.size), std::string(8, '#'));  // nothing past the buffer
    }
}
