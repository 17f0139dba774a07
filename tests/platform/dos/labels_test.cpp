// Volume labels from machine.ini, from an ISO 9660 disc (an image built here with
// genisoimage), and from the label file, handed out in DOS's 8.3 form; and the files of a
// drive mapped to an image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <win/windows.h>
#include <winhost/testing.h>

#include "dos_fixture.h"

namespace {

using winhost::testing::TestMachine;
namespace fs = std::filesystem;

std::vector<std::string> Label(char drive) {
    return dostest::FindAll(std::string(1, drive) + ":\\*.*", _A_VOLID);
}

// Builds prefix/<name> from the files below prefix/<source> with genisoimage.
void MakeIso(const TestMachine& machine, const std::string& source, const std::string& volumeId,
             const std::string& name) {
    std::string command = "genisoimage -quiet -V '" + volumeId + "' -o '" +
                          (machine.prefix() / name).string() + "' '" +
                          (machine.prefix() / source).string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

struct LabelCase {
    const char* iniLabel;
    std::vector<std::string> found;
};

TEST(VolumeLabels, FromMachineIniInDosForm) {
    const LabelCase cases[] = {
        {"TAVEX_PHOTO", {"TAVEX_PH.OTO"}},
        {"SHORT", {"SHORT"}},
        {"lower", {"LOWER"}},
        {"EXACTLY8", {"EXACTLY8"}},
        {"ABCDEFGHIJKLMNOP", {"ABCDEFGH.IJK"}},  // cut at 11
        {"my.disk+1", {"MY_DISK_.1"}},           // characters a label cannot hold
        {"HOLIDAY 99", {"HOLIDAY .99"}},
        {"", {}},  // an empty label line: no label
    };
    for (const LabelCase& c : cases) {
        TestMachine machine(std::string("[drive C]\npath = drive_c\nlabel = ") + c.iniLabel + "\n");
        machine.WriteFile("drive_c/.winhost-label", "IGNORED");  // machine.ini comes first
        EXPECT_EQ(Label('C'), c.found) << c.iniLabel;
    }
}

TEST(VolumeLabels, FromTheLabelFileAtTheRoot) {
    TestMachine machine("[drive C]\npath = drive_c\n[drive E]\npath = drive_e\n");
    EXPECT_EQ(Label('C'), std::vector<std::string>{});
    machine.WriteFile("drive_c/.winhost-label", "  Tavex_MM01 \r\nsecond line\n");
    EXPECT_EQ(Label('C'), std::vector<std::string>{"TAVEX_MM.01"});
    machine.WriteFile("drive_c/.winhost-label", "\n");
    EXPECT_EQ(Label('C'), std::vector<std::string>{});
    EXPECT_EQ(Label('E'), std::vector<std::string>{});  // E has no folder: no disc, no label
}

TEST(VolumeLabels, FromAnIsoImageWhoseFilesTheDriveHolds) {
    TestMachine machine(
        "[drive C]\npath = drive_c\n"
        "[drive D]\nimage = photo.iso\nkind = cdrom\n"
        "[drive E]\npath = mounted\ndevice = photo.iso\nkind = cdrom\n"
        "[drive F]\nimage = corrupt.iso\nkind = cdrom\n"
        "[drive G]\nimage = missing.iso\nkind = cdrom\n");
    machine.WriteFile("disc/PHOTOS/ANIMALS/CAT.BMP", "BMcat");
    machine.WriteFile("disc/PHOTOS/ANIMALS/DOG.GIF", "GIF89a");
    machine.WriteFile("disc/SOUNDS/SOUND0.WAV", "RIFF");
    machine.WriteFile("disc/README.TXT", "hello from the disc");
    MakeIso(machine, "disc", "TAVEX_PHOTO1", "photo.iso");
    machine.WriteFile("mounted/X.TXT", "x");
    std::string junk(40000, '\x5A');
    machine.WriteFile("corrupt.iso", junk);

    EXPECT_EQ(Label('D'), std::vector<std::string>{"TAVEX_PH.OTO"});
    EXPECT_EQ(Label('E'), std::vector<std::string>{"TAVEX_PH.OTO"});  // read off the device
    EXPECT_EQ(Label('F'), std::vector<std::string>{});
    EXPECT_EQ(Label('G'), std::vector<std::string>{});

    EXPECT_EQ(dostest::FindAll("D:\\*.*", _A_SUBDIR),
              (std::vector<std::string>{"PHOTOS", "README.TXT", "SOUNDS"}));
    EXPECT_EQ(dostest::FindAll("D:\\PHOTOS\\ANIMALS\\*.*", 0),
              (std::vector<std::string>{"CAT.BMP", "DOG.GIF"}));
    EXPECT_EQ(_chdir("D:\\PHOTOS\\ANIMALS"), 0);
    HFILE file = _lopen("D:\\README.TXT", OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    char text[64] = {};
    EXPECT_EQ(_lread(file, text, sizeof text), 19u);
    _lclose(file);
    EXPECT_STREQ(text, "hello from the disc");
    // A corrupt image is a drive without a disc: nothing to search, nothing crashes.
    _find_t found{};
    EXPECT_NE(_dos_findfirst("F:\\*.*", 0, &found), 0u);
}

TEST(VolumeLabels, AnImageWhoseFolderContainsItselfEndsItsWalk) {
    TestMachine machine("[drive C]\npath = drive_c\n[drive D]\nimage = " WINHOST_SOURCE_DIR
                        "/fuzz/iso9660/corpus/loop.iso\nkind = cdrom\n");
    EXPECT_EQ(Label('D'), std::vector<std::string>{"LOOPDISC"});
    // LOOP names the root again: listed once, empty; FAR.TXT lies beyond the image's end.
    EXPECT_EQ(dostest::FindAll("D:\\*.*", _A_SUBDIR), std::vector<std::string>{"LOOP"});
    EXPECT_EQ(dostest::FindAll("D:\\LOOP\\*.*", 0), std::vector<std::string>{});
}

TEST(VolumeLabels, AChangedImageIsReadAgain) {
    TestMachine machine("[drive C]\npath = drive_c\n[drive D]\nimage = disc.iso\nkind = cdrom\n");
    machine.WriteFile("one/FIRST.TXT", "1");
    machine.WriteFile("two/SECOND.TXT", "2");
    MakeIso(machine, "one", "DISC_ONE", "disc.iso");
    EXPECT_EQ(dostest::FindAll("D:\\*.*", 0), std::vector<std::string>{"FIRST.TXT"});
    fs::remove(machine.prefix() / "disc.iso");
    MakeIso(machine, "two", "DISC_TWO", "disc.iso");
    fs::last_write_time(
        machine.prefix() / "disc.iso",
        fs::last_write_time(machine.prefix() / "disc.iso") + std::chrono::seconds(5));
    EXPECT_EQ(dostest::FindAll("D:\\*.*", 0), std::vector<std::string>{"SECOND.TXT"});
    EXPECT_EQ(Label('D'), std::vector<std::string>{"DISC_TWO"});
}

}  // namespace
