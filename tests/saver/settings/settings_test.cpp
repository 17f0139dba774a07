/*
 * Checks how Settings fills its fields from the saver's section of CONTROL.INI when it is
 * constructed, and how it writes them back when it is destroyed. A test writes the ini text first,
 * then constructs the object and looks at its fields; to see a save it sets modified and lets the
 * object leave its scope before it reads the file. Two globals take part beside the object:
 * saverSection names the section to read, and pwProtected receives the password flag. The last
 * tests look up picture descriptions, on the disc or in PCDLAB.INI, and check the limits on text
 * length.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include <win/windows.h>

#include <winhost/machine.h>

#include "common/saver_globals.h"
#include "saver_test_support.h"
#include "settings/settings.h"

using saver_test::kSaverSection;
using saver_test::SectionEntries;
using saver_test::WindowsFileText;
using saver_test::WriteWindowsFile;
using winhost::testing::TestMachine;

namespace {

// Only the screen size varies. Drive C has to stay in the text because the Windows folder lies on
// it.
std::string MachineWithScreen(int width, int height) {
    return "[machine]\nwindows = C:\\WINDOWS\n\n[screen]\nwidth = " + std::to_string(width) +
           "\nheight = " + std::to_string(height) +
           "\nbits = 32\n\n[drive C]\npath = drive_c\nkind = fixed\n";
}

// The machine is built by its member initialiser, so it exists before SetUp names the section. Ini
// text must be written before a Settings object is constructed, since that is when the keys are
// read.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { lstrcpy(saverSection, kSaverSection); }

    // control.ini with the saver's section holding these lines.
    void WriteSection(const std::string& lines) {
        WriteWindowsFile("CONTROL.INI", std::string("[") + kSaverSection + "]\n" + lines);
    }

    // A test that needs another machine calls reset() before make_unique: a plain assignment would
    // build the new machine while the old one still existed.
    std::unique_ptr<TestMachine> machine = std::make_unique<TestMachine>();
};

TEST_F(SettingsTest, MissingKeysGiveTheDefaults) {
    Settings settings;
    EXPECT_EQ(settings.SlideTime, 4);
    EXPECT_EQ(settings.last, 0);
    EXPECT_EQ(settings.SmallestBitmap, 100);
    EXPECT_EQ(settings.ShowFileName, 0);
    EXPECT_EQ(settings.Random, 1);
    EXPECT_EQ(settings.ShowDescription, 0);
    EXPECT_EQ(settings.FitToScreen, 0);
    EXPECT_EQ(settings.Blackandwhite, 0);
    EXPECT_EQ(settings.ViewMode, 526);
    EXPECT_EQ(settings.PcdSizeMode, 532);  // the screen is 640 wide
    EXPECT_EQ(settings.SoundMode, 113);
    // Categories are numbered from 1 to 10, and a missing key leaves a category on.
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(settings.Category(n), 1) << n;
    EXPECT_EQ(settings.Transitions, 0);
    EXPECT_EQ(pwProtected, 0);
    EXPECT_STREQ(settings.FallbackPath, "C:\\");
    EXPECT_EQ(settings.nextWipe, 1);
    EXPECT_EQ(settings.modified, 0);
    EXPECT_EQ(settings.GetCdDriveLetter(), 'C');
    EXPECT_STREQ(settings.descriptionText, "Image Information not Available");
    EXPECT_STREQ(settings.discTitle, "TAVEX");
    EXPECT_STREQ(settings.GetSoundFile(), "");
    // The flags are joined with OR, so one comparison with 0 shows that none of the three is set.
    EXPECT_EQ(settings.photoDiscInDrive | settings.multimediaDiscInDrive | settings.photoCdPicture,
              0);
}

// T, Y and 1 turn a flag on in either case of the letter; other characters turn it off. An empty
// value also counts as on, which is not the same as a missing key: Transitions is 0 when its key
// is absent but 1 for "Transitions=".
TEST_F(SettingsTest, FlagsAreReadByTheirFirstCharacter) {
    struct Case {
        const char* value;
        int16_t expected;
    } cases[] = {
        {"", 1},     {"no", 0}, {"yes", 1}, {"T", 1},     {"1", 1},
        {"true", 1}, {"Y", 1},  {"0", 0},   {"FALSE", 0}, {"x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Random=") + c.value);
        WriteSection(std::string("Random=") + c.value + "\nTransitions=" + c.value + "\n");
        Settings settings;
        EXPECT_EQ(settings.Random, c.expected);
        EXPECT_EQ(settings.Transitions, c.expected);
    }
}

// Leading blanks and tabs are skipped, a sign is accepted, and reading stops at the first
// character that is no digit. Text without digits gives 0, not the key's default of 4 or 100. The
// result is kept in 16 bits, so 65537 becomes 65537 - 65536 = 1.
TEST_F(SettingsTest, NumbersTakeTheLeadingDecimalDigits) {
    struct Case {
        const char* value;
        int16_t expected;
    } cases[] = {
        {"12abc", 12}, {"abc", 0}, {"  7", 7}, {"\t-3", -3}, {"+40", 40}, {"", 0}, {"65537", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("SlideTime=") + c.value);
        WriteSection(std::string("SlideTime=") + c.value + "\nSmallestBitmap=" + c.value + "\n");
        Settings settings;
        EXPECT_EQ(settings.SlideTime, c.expected);
        EXPECT_EQ(settings.SmallestBitmap, c.expected);
    }
}

TEST_F(SettingsTest, IntegerKeysUseTheProfileReader) {
    // These values all differ from the defaults 0, 526, 532 and 113, so a key that was not read
    // would show.
    WriteSection("last=3\nViewMode=528\nPcdSizeMode=533\nSoundMode=119\n");
    Settings settings;
    EXPECT_EQ(settings.last, 3);
    EXPECT_EQ(settings.ViewMode, 528);
    EXPECT_EQ(settings.PcdSizeMode, 533);
    EXPECT_EQ(settings.SoundMode, 119);
}

// A path is kept as written, its case included, only when it starts with a letter. An empty value,
// "?" and a path that starts with a backslash all give way to the root of the temporary drive.
TEST_F(SettingsTest, TheDefaultDiskIsTheTemporaryDrivesRootUnlessALetterStartsIt) {
    struct Case {
        const char* line;
        const char* expected;
    } cases[] = {
        {"", "C:\\"},
        {"FallbackPath=?\n", "C:\\"},
        {"FallbackPath=\\PICS\n", "C:\\"},
        {"FallbackPath=\n", "C:\\"},
        {"FallbackPath=D:\\PICTURES\\HOLIDAY\n", "D:\\PICTURES\\HOLIDAY"},
        {"FallbackPath=c:\\pics\n", "c:\\pics"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteSection(c.line);
        Settings settings;
        EXPECT_STREQ(settings.FallbackPath, c.expected);
    }
}

TEST_F(SettingsTest, TheTemporaryDriveComesFromTheMachine) {
    machine.reset();
    machine = std::make_unique<TestMachine>(
        "[machine]\nwindows = C:\\WINDOWS\ntempdrive = D\n\n[drive C]\npath = drive_c\nkind = "
        "fixed\n"
        "\n[drive D]\npath = drive_d\nkind = fixed\n");
    Settings settings;
    EXPECT_STREQ(settings.FallbackPath, "D:\\");
}

// The default changes at a width of 1000 pixels: 999 still gives 532, while 1000 gives 531.
TEST_F(SettingsTest, PhotoCdSizeDefaultFollowsTheScreenWidth) {
    for (auto [width, height, expected] :
         {std::tuple{640, 480, 532}, {999, 700, 532}, {1000, 700, 531}, {1024, 768, 531}}) {
        machine.reset();
        machine = std::make_unique<TestMachine>(MachineWithScreen(width, height));
        Settings settings;
        EXPECT_EQ(settings.PcdSizeMode, expected) << width;
    }
}

// The flag lands in the global pwProtected, which outlives the object. The "0" and "no" cases
// follow two that set it to 1, so they also show that a new object clears the old value.
TEST_F(SettingsTest, PasswordProtectionIsReadAsAFlag) {
    for (auto [value, expected] : {std::pair{"TRUE", 1}, {"1", 1}, {"0", 0}, {"no", 0}}) {
        WriteSection(std::string("PWProtected=") + value + "\n");
        Settings settings;
        EXPECT_EQ(pwProtected, expected) << value;
    }
}

TEST_F(SettingsTest, AnUnmodifiedObjectWritesNothing) {
    // Saving would change this text: "no" would become FALSE, "12abc" would become 12 and the
    // empty flag TRUE. An unwanted write therefore cannot leave the file equal to it.
    const std::string text =
        std::string("[") + kSaverSection + "]\nRandom=no\nSlideTime=12abc\nShowFileName=\ncat3=0\n";
    WriteWindowsFile("CONTROL.INI", text);
    { Settings settings; }
    EXPECT_EQ(WindowsFileText("CONTROL.INI"), text);
}

// Values are saved as they were understood, not as they were typed, so 12abc comes back as 12 and
// an empty ShowFileName as TRUE. Keys already in the file keep their places, and new keys are
// added after them.
TEST_F(SettingsTest, SavingWritesEveryKeyInItsOrderAndForm) {
    WriteSection("Random=no\nShowFileName=\nSlideTime=12abc\ncat2=FALSE\nPWProtected=1\nlast=2\n");
    {
        Settings settings;
        // The write happens when the object is destroyed at the closing brace, so the file must be
        // read after this block.
        settings.modified = 1;
    }
    // The entries keep the order of the file. The map made from them serves to look up values, and
    // the list itself is needed again below for the order.
    auto entries = SectionEntries(WindowsFileText("CONTROL.INI"), kSaverSection);
    // The keys the file held come first, in their places; the rest follow in written order.
    std::map<std::string, std::string> value(entries.begin(), entries.end());
    EXPECT_EQ(value["SlideTime"], "12");
    EXPECT_EQ(value["SmallestBitmap"], "100");
    EXPECT_EQ(value["ViewMode"], "526");
    EXPECT_EQ(value["PcdSizeMode"], "532");
    EXPECT_EQ(value["SoundMode"], "113");
    EXPECT_EQ(value["last"], "2");
    EXPECT_EQ(value["Random"], "FALSE");
    EXPECT_EQ(value["Transitions"], "FALSE");
    EXPECT_EQ(value["ShowFileName"], "TRUE");
    EXPECT_EQ(value["FitToScreen"], "FALSE");
    EXPECT_EQ(value["Blackandwhite"], "FALSE");
    EXPECT_EQ(value["ShowDescription"], "FALSE");
    EXPECT_EQ(value["FallbackPath"], "C:\\");
    EXPECT_EQ(value["cat1"], "TRUE");
    EXPECT_EQ(value["cat2"], "FALSE");
    EXPECT_EQ(value["cat10"], "TRUE");
    EXPECT_EQ(value["PWProtected"], "1");  // not written here, kept as it was

    std::vector<std::string> added;
    // The section started with six keys, so the added ones begin at index 6. PWProtected is one of
    // the six but is not written by Settings, which leaves 23 - 5 = 18 keys to be added.
    for (size_t i = 6; i < entries.size(); ++i) added.push_back(entries[i].first);
    std::vector<std::string> expectedOrder = {
        "SmallestBitmap", "ViewMode",    "PcdSizeMode",   "SoundMode",
        "Transitions",    "FitToScreen", "Blackandwhite", "ShowDescription",
        "FallbackPath",   "cat1",        "cat3",          "cat4",
        "cat5",           "cat6",        "cat7",          "cat8",
        "cat9",           "cat10"};
    EXPECT_EQ(added, expectedOrder);
}

// With no section to start from, the order in the file is the order of the writes.
TEST_F(SettingsTest, SavingOnAnEmptyFileFollowsTheWriteOrder) {
    {
        Settings settings;
        settings.modified = 1;
    }
    std::vector<std::string> keys;
    for (auto& [key, value] : SectionEntries(WindowsFileText("CONTROL.INI"), kSaverSection))
        keys.push_back(key);
    std::vector<std::string> expected = {
        "SlideTime",     "SmallestBitmap",  "ViewMode",    "PcdSizeMode",  "SoundMode",
        "last",          "Random",          "Transitions", "ShowFileName", "FitToScreen",
        "Blackandwhite", "ShowDescription", "FallbackPath"};
    // The categories come last and in number order, so cat10 follows cat9 and not cat1.
    for (int n = 1; n <= 10; ++n) expected.push_back("cat" + std::to_string(n));
    EXPECT_EQ(keys, expected);
}

TEST_F(SettingsTest, TheSectionComesFromSaverSection) {
    // The name has to be in place before Settings is constructed. Both sections hold SlideTime, so
    // the result tells which one was read: 9 for the usual section, 6 for this one.
    lstrcpy(saverSection, "Other Section");
    WriteWindowsFile("CONTROL.INI", std::string("[") + kSaverSection +
                                        "]\nSlideTime=9\n[Other Section]\nSlideTime=6\n");
    Settings settings;
    EXPECT_EQ(settings.SlideTime, 6);
}

// With either disc flag set, the text comes from UTILS\INFO.INI on the given drive, in the section
// named by the disc title. TIGER.PCD stands in another section, so its lookup yields nothing but
// blanks.
TEST_F(SettingsTest, DescriptionsOfTheMakersDiscsComeFromTheDisc) {
    machine.reset();
    machine = std::make_unique<TestMachine>(
        "[machine]\nwindows = C:\\WINDOWS\n\n[drive C]\npath = drive_c\nkind = fixed\n"
        "\n[drive D]\npath = drive_d\nkind = fixed\nlabel = TAVEX_PHOTO1\n");
    machine->WriteFile("drive_d/UTILS/INFO.INI",
                       "[TAVEX_PHOTO1]\nLION.PCD=A lion at rest\n[OTHER]\nTIGER.PCD=Elsewhere\n");
    winhost::ResetMachine();  // drive D's folder exists now
    Settings settings;
    settings.photoDiscInDrive = 1;
    settings.SetDiscTitle("TAVEX_PHOTO1");
    EXPECT_STREQ(settings.LookUpDescription("LION.PCD", 'D'), "A lion at rest");
    // The default is a single blank, which the profile reader hands back without its
    // trailing blank, as Windows does.
    EXPECT_EQ(std::string(settings.LookUpDescription("TIGER.PCD", 'D')).find_first_not_of(' '),
              std::string::npos);
    // Swapping the flags shows that one of them is enough to select the file on the disc.
    settings.photoDiscInDrive = 0;
    settings.multimediaDiscInDrive = 1;
    EXPECT_STREQ(settings.LookUpDescription("LION.PCD", 'D'), "A lion at rest");
}

// With both disc flags at 0, the section of PCDLAB.INI named by the disc title is used. Three
// cases end in the standard text: the value "Not Entered", a key that is missing, and a section
// whose catalog is 0 even though it holds a description.
TEST_F(SettingsTest, DescriptionsOfOtherDiscsComeFromTheirCatalogue) {
    WriteWindowsFile("PCDLAB.INI",
                     "[HOLIDAY]\ncatalog=1\nIMG0001.PCD=Beach at dawn\nIMG0002.PCD=Not Entered\n"
                     "[UNCATALOGUED]\ncatalog=0\nIMG0001.PCD=Never read\n");
    Settings settings;
    settings.SetDiscTitle("HOLIDAY");
    EXPECT_STREQ(settings.LookUpDescription("IMG0001.PCD", 'D'), "Beach at dawn");
    EXPECT_STREQ(settings.LookUpDescription("IMG0002.PCD", 'D'), "Image Information not Available");
    EXPECT_STREQ(settings.LookUpDescription("IMG0003.PCD", 'D'), "Image Information not Available");
    settings.SetDiscTitle("UNCATALOGUED");
    EXPECT_STREQ(settings.LookUpDescription("IMG0001.PCD", 'D'), "Image Information not Available");
}

// Texts that are too long are cut, not refused. With the closing zero, the title takes 20
// characters and the sound file 50.
TEST_F(SettingsTest, TextsAreKeptWithinTheirBuffers) {
    Settings settings;
    settings.SetDiscTitle("A_LABEL_FAR_LONGER_THAN_TWENTY_CHARACTERS");
    EXPECT_EQ(std::strlen(settings.discTitle), 19u);
    settings.SetSoundFile(std::string(80, 'x').c_str());
    EXPECT_EQ(std::strlen(settings.GetSoundFile()), 49u);
}

}  // namespace
