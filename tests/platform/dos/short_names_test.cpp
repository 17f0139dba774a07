// Long host names under 8.3 names: valid names stay, long ones get a stable alias that
// opens the host file, and colliding names are told apart the same way every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <win/windows.h>
#include <winhost/machine.h>
#include <winhost/paths.h>
#include <winhost/testing.h>

#include "dos_fixture.h"

namespace {

using winhost::testing::TestMachine;
namespace fs = std::filesystem;

// host name -> 8.3 name, for every entry of a folder.
std::map<std::string, std::string> ShortNamesOf(const TestMachine& machine,
                                                const std::string& folder) {
    // Each alias is resolved back to the host file it opens and stored under that file's name. Two
    // aliases for one file would share a key, so a caller that compares the map's size with the
    // number of files written notices lost or misdirected names.
    std::map<std::string, std::string> names;
    for (const std::string& shortName : dostest::FindAll("C:\\" + folder + "\\*.*", _A_SUBDIR)) {
        // These stand for folders, not for entries with a host name of their own.
        if (shortName == "." || shortName == "..") continue;
        auto host = winhost::ResolvePath("C:\\" + folder + "\\" + shortName, nullptr);
        EXPECT_TRUE(host && fs::exists(*host)) << shortName;
        if (host) names[host->filename().string()] = shortName;
        EXPECT_EQ(host->parent_path(), machine.driveC() / folder);
    }
    return names;
}

// Splits at the first dot and checks lengths and characters. A second dot falls into the extension
// and is refused there, by length or because the dot is not an allowed character: "A.B.C" gives
// the extension "B.C".
bool IsEightThree(const std::string& name) {
    size_t dot = name.find('.');
    std::string stem = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (stem.empty() || stem.size() > 8 || ext.size() > 3) return false;
    // A name that ends in its dot, such as "X.", is refused; without an extension there must be no
    // dot.
    if (dot != std::string::npos && ext.empty()) return false;
    // Lower-case letters, spaces, "+" and "=" are absent, so an alias that merely copied them from
    // the host name fails.
    const std::string allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&'()-@^_`{}~";
    for (char c : stem + ext)
        if (allowed.find(c) == std::string::npos) return false;
    return true;
}

// A null `shortName` selects the second form of check, by `stem` and `extension`. What follows the
// tilde is not pinned down, only that the whole alias is valid and unique.
struct NameCase {
    const char* hostName;
    const char* shortName;  // exact when the host name is a valid 8.3 name
    const char* stem;       // otherwise: how the alias begins ...
    const char* extension;  // ... and its extension ("" for none)
};

TEST(ShortNames, LongNamesGetAliasesValidNamesStay) {
    // The stems show the rule for aliases: spaces vanish, "+" turns into "_", and up to three
    // characters stand before the tilde. "archive.tar.gz" takes its extension from the last dot.
    const NameCase cases[] = {
        {"README.TXT", "README.TXT", nullptr, nullptr},
        {"readme2.txt", "README2.TXT", nullptr, nullptr},
        {"A", "A", nullptr, nullptr},
        {"12345678.123", "12345678.123", nullptr, nullptr},
        {"{odd}~$.#!", "{ODD}~$.#!", nullptr, nullptr},
        {"Holiday Pictures.jpeg", nullptr, "HOL~", "JPE"},
        {"123456789.txt", nullptr, "123~", "TXT"},
        {"archive.tar.gz", nullptr, "ARC~", "GZ"},
        {"no extension at all", nullptr, "NOE~", ""},
        {"a+b=c.txt", nullptr, "A_B~", "TXT"},
        {"x.", nullptr, "X~", ""},
        {"caf\xC3\xA9.bmp", nullptr, "CAF~", "BMP"},
        {"ab cd.e f", nullptr, "ABC~", "EF"},
    };
    TestMachine machine;
    for (const NameCase& c : cases) machine.WriteFile(std::string("drive_c/N/") + c.hostName, "x");
    auto names = ShortNamesOf(machine, "N");
    // This must hold before the loop, because operator[] would quietly add an empty name for a
    // host file that was not listed.
    ASSERT_EQ(names.size(), std::size(cases));
    std::set<std::string> distinct;
    for (const NameCase& c : cases) {
        const std::string& got = names[c.hostName];
        EXPECT_TRUE(IsEightThree(got)) << c.hostName << " -> " << got;
        distinct.insert(got);
        if (c.shortName) {
            EXPECT_EQ(got, c.shortName) << c.hostName;
        } else {
            // rfind with position 0 can match only at the start, which makes it a prefix test.
            EXPECT_EQ(got.rfind(c.stem, 0), 0u) << c.hostName << " -> " << got;
            size_t dot = got.find('.');
            EXPECT_EQ(dot == std::string::npos ? "" : got.substr(dot + 1), c.extension)
                << c.hostName << " -> " << got;
        }
    }
    // The set drops repeats, so equal sizes mean that no two files share an alias.
    EXPECT_EQ(distinct.size(), names.size());
}

TEST(ShortNames, AFileKeepsItsNameWhenOthersComeAndGo) {
    TestMachine machine;
    machine.WriteFile("drive_c/S/Holiday Pictures.jpeg", "x");
    machine.WriteFile("drive_c/S/Another long name.txt", "x");
    auto before = ShortNamesOf(machine, "S");
    // All 200 newcomers reduce to the same first letters and extension as "Holiday Pictures.jpeg",
    // so they compete with it for aliases.
    for (int i = 0; i < 200; ++i)
        machine.WriteFile("drive_c/S/Holiday Pictures " + std::to_string(i) + ".jpeg", "x");
    fs::remove(machine.driveC() / "S/Another long name.txt");
    auto after = ShortNamesOf(machine, "S");
    EXPECT_EQ(after["Holiday Pictures.jpeg"], before["Holiday Pictures.jpeg"]);
    // With 201 such names in one folder, aliases that clash must still be told apart.
    std::set<std::string> distinct;
    for (const auto& [host, name] : after) distinct.insert(name);
    EXPECT_EQ(distinct.size(), after.size());
    // And across restarts: a fresh machine over the same folder gives the same names.
    winhost::ResetMachine();
    // The whole map is compared, so every alias has to come out the same again, not just the one
    // checked above.
    EXPECT_EQ(ShortNamesOf(machine, "S"), after);
}

TEST(ShortNames, CollisionsAreSettledTheSameWayWhateverTheCreationOrder) {
    // Host names that differ only in case all read as the same 8.3 name.
    const std::vector<std::string> names{"photo.bmp", "PHOTO.BMP", "Photo.Bmp"};
    // Kept outside the loop so that the second round can be compared with the first.
    std::map<std::string, std::string> first;
    for (int order = 0; order < 2; ++order) {
        // A new machine for each round gives an empty folder, so that only the creation order
        // differs.
        TestMachine machine;
        std::vector<std::string> create = names;
        if (order) std::reverse(create.begin(), create.end());
        // Each file contains its own host name, which lets the loop below tell which file an alias
        // really opened.
        for (const std::string& n : create) machine.WriteFile("drive_c/K/" + n, n);
        auto got = ShortNamesOf(machine, "K");
        ASSERT_EQ(got.size(), 3u);
        // Capitals have lower byte values than small letters, so "PHOTO.BMP" sorts before
        // "Photo.Bmp", and that before "photo.bmp".
        EXPECT_EQ(got["PHOTO.BMP"], "PHOTO.BMP");  // the first in byte order keeps the name
        EXPECT_NE(got["photo.bmp"], got["Photo.Bmp"]);
        if (order == 0)
            first = got;
        else
            EXPECT_EQ(got, first);
        // Each name opens its own host file.
        for (const auto& [host, shortName] : got) {
            HFILE f = _lopen(("C:\\K\\" + shortName).c_str(), OF_READ);
            ASSERT_NE(f, HFILE_ERROR) << shortName;
            char text[16] = {};
            // Reading one byte less than the buffer holds keeps the final zero that std::string
            // needs below.
            _lread(f, text, sizeof text - 1);
            _lclose(f);
            EXPECT_EQ(std::string(text), host) << shortName;
        }
    }
}

TEST(ShortNames, HiddenDotFilesAreNotListedButCanBeOpenedByName) {
    TestMachine machine;
    machine.WriteFile("drive_c/H/.profile", "x");
    machine.WriteFile("drive_c/H/.config/inner.txt", "x");
    machine.WriteFile("drive_c/H/SEEN.TXT", "x");
    EXPECT_EQ(dostest::FindAll("C:\\H\\*.*", _A_SUBDIR | _A_HIDDEN),
              (std::vector<std::string>{".", "..", "SEEN.TXT"}));
    // ".config" is no valid 8.3 name and no search returns it, yet a path that spells it out still
    // resolves.
    EXPECT_TRUE(winhost::ResolvePath("C:\\H\\.config\\inner.txt", nullptr));
}

}  // namespace
