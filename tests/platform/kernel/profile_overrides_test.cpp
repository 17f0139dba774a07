// Values a front-end gives profile keys: a default the file's own value replaces, or a value
// that stands over the file's; other files, sections and keys are untouched.
#include <gtest/gtest.h>

#include <string>

#include <win/windows.h>
#include <winhost/profile_overrides.h>
#include <winhost/testing.h>

namespace {

using winhost::ProfileOverride;

TEST(ProfileOverrides, DefaultsGiveWayToTheFileAndOverridesDoNot) {
    winhost::testing::TestMachine machine;
    machine.WriteFile("drive_c/WINDOWS/CONTROL.INI",
                      "[Saver]\nExtensions=*.bmp\nSlideTime=9\n[Other]\nKey=file\n");
    winhost::SetProfileValue("control.ini", "saver", "EXTENSIONS", "*.bmp;*.png",
                             ProfileOverride::WhenMissing);
    winhost::SetProfileValue("CONTROL.INI", "Saver", "Limit", "4000000",
                             ProfileOverride::WhenMissing);
    winhost::SetProfileValue("C:\\WINDOWS\\CONTROL.INI", "Saver", "SlideTime", "2",
                             ProfileOverride::Always);
    struct Case {
        const char* file;
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"CONTROL.INI", "Saver", "Extensions", "*.bmp"},  // the file's own value
        {"CONTROL.INI", "Saver", "Limit", "4000000"},     // missing: the front-end's
        {"CONTROL.INI", "Saver", "SlideTime", "2"},       // over the file's 9
        {"CONTROL.INI", "Other", "Limit", "dflt"},        // another section
        {"WIN.INI", "Saver", "Limit", "dflt"},            // another file
        {"CONTROL.INI", "Other", "Key", "file"},
    };
    for (const Case& c : cases) {
        char value[64] = "";
        GetPrivateProfileString(c.section, c.key, "dflt", value, sizeof value, c.file);
        EXPECT_EQ(std::string(value), c.expected) << c.file << " [" << c.section << "] " << c.key;
    }
    EXPECT_EQ(GetPrivateProfileInt("Saver", "Limit", 30000, "CONTROL.INI"), 4000000u);
    EXPECT_EQ(GetPrivateProfileInt("Saver", "SlideTime", 4, "CONTROL.INI"), 2u);
    // Nothing of it reaches the file, and a new machine forgets it.
    EXPECT_EQ(machine.ReadFile("drive_c/WINDOWS/CONTROL.INI"),
              "[Saver]\nExtensions=*.bmp\nSlideTime=9\n[Other]\nKey=file\n");
    winhost::testing::TestMachine next;
    EXPECT_EQ(GetPrivateProfileInt("Saver", "Limit", 30000, "CONTROL.INI"), 30000u);
}

// A program writes back every setting it read: the values the run was given go back unwritten,
// and a value of the person's own is written and read from then on.
TEST(ProfileOverrides, WritingBackTheRunsValueLeavesTheFileAsItWas) {
    winhost::testing::TestMachine machine;
    const std::string before = "[Saver]\nSlideTime=9\nShowFileName=FALSE\n";
    machine.WriteFile("drive_c/WINDOWS/CONTROL.INI", before);
    winhost::SetProfileValue("CONTROL.INI", "Saver", "SlideTime", "3", ProfileOverride::Always);
    winhost::SetProfileValue("CONTROL.INI", "Saver", "Transitions", "TRUE",
                             ProfileOverride::WhenMissing);
    winhost::SetProfileValue("CONTROL.INI", "Saver", "FitToScreen", "TRUE",
                             ProfileOverride::WhenMissing);
    EXPECT_TRUE(WritePrivateProfileString("Saver", "SlideTime", "3", "CONTROL.INI"));
    EXPECT_TRUE(WritePrivateProfileString("Saver", "Transitions", "TRUE", "CONTROL.INI"));
    WritePrivateProfileString(nullptr, nullptr, nullptr, "CONTROL.INI");
    EXPECT_EQ(machine.ReadFile("drive_c/WINDOWS/CONTROL.INI"), before);

    // The person unticks a box and sets another time.
    EXPECT_TRUE(WritePrivateProfileString("Saver", "FitToScreen", "FALSE", "CONTROL.INI"));
    EXPECT_TRUE(WritePrivateProfileString("Saver", "SlideTime", "12", "CONTROL.INI"));
    WritePrivateProfileString(nullptr, nullptr, nullptr, "CONTROL.INI");
    EXPECT_EQ(machine.ReadFile("drive_c/WINDOWS/CONTROL.INI"),
              "[Saver]\nSlideTime=12\nShowFileName=FALSE\nFitToScreen=FALSE\n");
    EXPECT_EQ(GetPrivateProfileInt("Saver", "SlideTime", 4, "CONTROL.INI"), 12u);
}

}  // namespace
