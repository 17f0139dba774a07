/*
 * Checks the CD-ROM queries on simulated machines whose ini text describes the CD-ROM extensions,
 * the drives and the discs in them. Each test builds such a text and installs it with Machine(),
 * which replaces the one from SetUp(), and then asks for the drive count, the drive letters or a
 * volume label. Replacing the machine inside the loops keeps one case from affecting the next.
 */
#include "sources/cdrom_drives.h"

#include <cstring>
#include <string>

#include "sources_fixture.h"

namespace {

class CdromDrivesTest : public SourcesTest {};

std::string WithCdrom(const std::string& cdrom, const std::string& lastDrive = "Z") {
    return "[machine]\nwindows = C:\\WINDOWS\nlastdrive = " + lastDrive +
           "\n[drive C]\npath = drive_c\n" + cdrom;
}

TEST_F(CdromDrivesTest, CountFollowsTheExtensions) {
    // Missing extensions give 0, but version 1.10 gives -1 even though three drives are
    // configured, so a caller testing for "no drives" has to cover both.
    struct Case {
        const char* cdrom;
        int16_t count;
    } cases[] = {
        {"[cdrom]\npresent = no\n", 0},
        {"[cdrom]\npresent = yes\nversion = 1.10\ndrives = 3\n", -1},
        {"[cdrom]\npresent = yes\nversion = 2.21\ndrives = 3 4\n", 2},
    };
    for (const Case& c : cases) {
        Machine(WithCdrom(c.cdrom));
        EXPECT_EQ(CdromDriveCount(), c.count) << c.cdrom;
    }
}

TEST_F(CdromDrivesTest, LettersBeyondLastDriveAreDropped) {
    // Drive numbers count from A = 0, so "3 5" means D and F, and a last drive of E leaves only D.
    // The last drive may be given as a number (26 is Z) or as a letter. "4 3" comes back as "ED":
    // the configured order is kept, not sorted.
    struct Case {
        const char* drives;
        const char* lastDrive;
        const char* letters;
    } cases[] = {{"3 4", "26", "DE"}, {"3 5", "E", "D"}, {"4 3", "Z", "ED"}};
    for (const Case& c : cases) {
        Machine(WithCdrom(
            std::string("[cdrom]\npresent = yes\nversion = 2.21\ndrives = ") + c.drives + "\n",
            c.lastDrive));
        // The "x" makes a call that leaves the buffer alone fail the comparison.
        char letters[32] = "x";
        EXPECT_EQ(ListCdromDriveLetters(letters),
                  static_cast<int16_t>(std::string(c.letters).size()));
        EXPECT_STREQ(letters, c.letters) << c.drives;
    }
}

TEST_F(CdromDrivesTest, LabelsReadAsTyped) {
    Machine(
        WithCdrom("[drive D]\npath = disc\nkind = cdrom\nlabel = TAVEX_PHOTO\n"
                  "[drive E]\npath = disc2\nkind = cdrom\nlabel = ABCDEFGHIJK\n"
                  "[drive F]\npath = none\nkind = cdrom\n"));
    std::filesystem::create_directories(machine_->prefix() / "disc");
    std::filesystem::create_directories(machine_->prefix() / "disc2");
    char label[64] = "untouched";
    EXPECT_EQ(ReadVolumeLabel('D', label, 63), 11);
    EXPECT_STREQ(label, "TAVEX_PHOTO");
    EXPECT_EQ(ReadVolumeLabel('E', label, 63), 11);
    EXPECT_STREQ(label, "ABCDEFGHIJK");
    // The maximum does not include the closing NUL: 4 characters take 5 bytes, which is why the
    // 64-byte buffer is passed with 63.
    EXPECT_EQ(ReadVolumeLabel('E', label, 4), 4);  // cut at the maximum
    EXPECT_STREQ(label, "ABCD");
    strcpy(label, "untouched");
    EXPECT_EQ(ReadVolumeLabel('F', label, 63), -1);  // no disc
    EXPECT_STREQ(label, "untouched");
}

}  // namespace
