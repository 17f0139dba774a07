// machine.ini: what each line sets, what a malformed file says, and what the machine looks
// like without one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <winhost/machine.h>
#include <winhost/testing.h>

namespace {

using winhost::DriveKind;
using winhost::MachineConfig;
using winhost::ParseMachineIni;

// For texts that must parse. A failure is recorded with the parser's line and message, and the
// default configuration is returned so that the test can go on without dereferencing an empty
// result. Relative host paths are resolved against /prefix.
MachineConfig Parse(const std::string& text) {
    int line = 0;
    std::string error;
    auto config = ParseMachineIni(text, "/prefix", &line, &error);
    EXPECT_TRUE(config) << "line " << line << ": " << error;
    return config ? *config : MachineConfig{};
}

TEST(MachineIni, EveryFieldIsRead) {
    // The text mixes what the parser has to accept: both comment signs, a CRLF line end, section
    // names, keys and values in either case, blanks around a value, and drive D described before
    // drive C.
    MachineConfig m = Parse(
        "; a comment\r\n"
        "# another\n"
        "[Machine]\n"
        "  Windows = d:\\win31\\  \n"
        "lastdrive = 26\n"
        "tempdrive = c:\n"
        "memory = 640K\n"
        "wave = no\n"
        "[screen]\n"
        "width = 800\nheight = 600\nbits = 8\n"
        "[cdrom]\n"
        "version = 1.5\n"
        "drives = 3, 5 Q\n"
        "[drive D]\n"
        "path = /abs/disk d\n"
        "kind = Network\n"
        "label = \n"
        "free = 5500001\n"
        "[drive C]\n"
        "path = drive_c\n"
        "label = My;Disk#1\n"
        "[drive E]\n"
        "image = discs/photo.iso\n"
        "device = /dev/sr0\n"
        "kind = cdrom\n");
    // The drive letter is raised to upper case and the closing backslash dropped, while the rest
    // of the path keeps its case.
    EXPECT_EQ(m.windowsDirectory, "D:\\win31");
    EXPECT_EQ(m.windowsDrive, 'D');
    // As a number, lastdrive counts from 1 for A, so 26 is Z.
    EXPECT_EQ(m.lastDrive, 'Z');
    EXPECT_EQ(m.tempDrive, 'C');
    EXPECT_EQ(m.memoryBytes, 640u * 1024);
    EXPECT_FALSE(m.waveDevice);
    EXPECT_EQ(m.screen.width, 800);
    EXPECT_EQ(m.screen.height, 600);
    EXPECT_EQ(m.screen.bitsPerPixel, 8);
    EXPECT_TRUE(m.screen.paletteDevice);  // the default for 8 bits
    EXPECT_TRUE(m.cdromExtensions);       // a [cdrom] section without "present"
    // The major number is in the high byte and the minor in the low one, read as a whole number:
    // 1.5 is 1 and 5, hence 0x0105, not 1 and 50.
    EXPECT_EQ(m.cdromVersion, 0x0105);
    // Here drives count from 0 for A, unlike lastdrive: Q is 16. Commas and blanks both separate.
    // The written list stands alone: drive E is a CD-ROM drive too, but its number 4 is not added.
    EXPECT_EQ(m.cdromDrives, (std::vector<int>{3, 5, 16}));
    ASSERT_EQ(m.drives.size(), 3u);  // sorted by letter
    EXPECT_EQ(m.drives[0].letter, 'C');
    // A relative path goes under the prefix; the absolute one of drive D below stays as written.
    EXPECT_EQ(m.drives[0].hostPath, std::filesystem::path("/prefix/drive_c"));
    EXPECT_EQ(m.drives[0].label, "My;Disk#1");  // no comments after a value
    EXPECT_EQ(m.drives[1].hostPath, std::filesystem::path("/abs/disk d"));
    EXPECT_EQ(m.drives[1].kind, DriveKind::Network);
    EXPECT_EQ(m.drives[1].label, "");  // present and empty: the drive has no label
    EXPECT_EQ(m.drives[1].freeBytes, 5500001u);
    EXPECT_EQ(m.drives[2].image, std::filesystem::path("/prefix/discs/photo.iso"));
    EXPECT_EQ(m.drives[2].device, std::filesystem::path("/dev/sr0"));
    EXPECT_EQ(m.drives[2].kind, DriveKind::Cdrom);
}

TEST(MachineIni, DefaultsFollowTheDrives) {
    MachineConfig m = Parse(
        "[drive C]\npath = c\n[drive G]\npath = g\nkind = cdrom\n"
        "[drive F]\npath = f\nkind = cdrom\n");
    EXPECT_EQ(m.windowsDirectory, "C:\\WINDOWS");
    EXPECT_EQ(m.tempDrive, 'C');
    EXPECT_EQ(m.lastDrive, 'G');  // at least E, and every drive described
    EXPECT_TRUE(m.cdromExtensions);
    // Without a drives key the list comes from the drives of kind cdrom: F is 5 and G is 6,
    // although the text describes G first.
    EXPECT_EQ(m.cdromDrives, (std::vector<int>{5, 6}));  // letter order
    // The default is 2.21, since a minor number of 21 is 0x15.
    EXPECT_EQ(m.cdromVersion, 0x0215);
    EXPECT_EQ(m.screen.width, 640);
    EXPECT_EQ(m.screen.bitsPerPixel, 32);
    EXPECT_FALSE(m.screen.paletteDevice);
    EXPECT_EQ(m.screen.dpi, 0);  // unknown unless described
    EXPECT_EQ(Parse("[drive C]\npath = c\n[screen]\ndpi = 163\n").screen.dpi, 163);

    MachineConfig plain = Parse("[drive C]\npath = c\n");
    EXPECT_FALSE(plain.cdromExtensions);
    EXPECT_EQ(plain.lastDrive, 'E');
    // A written "present = no" wins over the CD-ROM drive, which alone would turn the extensions
    // on.
    MachineConfig absent = Parse(
        "[drive C]\npath = c\n[drive D]\npath = d\nkind = cdrom\n"
        "[cdrom]\npresent = no\n");
    EXPECT_FALSE(absent.cdromExtensions);
}

// A text that must be refused, the line the parser must name, counted from 1, and its whole
// message.
struct BadIni {
    const char* text;
    int line;
    const char* what;
};

TEST(MachineIni, MalformedTextsNameTheirLine) {
    const BadIni cases[] = {
        {"[drive C]\npath = c\nnonsense\n", 3, "expected \"key = value\" or \"[section]\""},
        {"path = c\n", 1, "key \"path\" outside a section"},
        {"[drive C]\npath = c\n[sound]\n", 3, "unknown section [sound]"},
        {"[drive C\n", 1, "section header without \"]\""},
        {"[drive 1]\n", 1, "section [drive 1]: expected [drive <letter>]"},
        {"[drive C]\npath = c\ncolour = red\n", 3, "unknown key \"colour\" in [drive C]"},
        {"[drive C]\npath = c\nPATH = d\n", 3, "key \"path\" given twice in [drive C]"},
        {"[drive C]\npath = c\n[drive c]\npath = d\n", 3, "section [drive c] given twice"},
        {"[drive C]\nkind = fixed\n", 1, "drive C has neither a path nor an image"},
        {"[drive C]\npath = c\nkind = floppy\n", 3,
         "kind: expected fixed, cdrom, removable or network"},
        {"[drive C]\npath = c\nimage = x.iso\nkind = cdrom\n", 1,
         "drive C has both a path and an image"},
        {"[drive C]\nimage = x.iso\n", 1, "drive C: an image or a device needs kind = cdrom"},
        {"[drive C]\npath = c\nfree = lots\n", 3, "free: expected a size such as 100M"},
        {"[drive C]\npath = c\nfree = 2000G\n", 3, "free: expected a size such as 100M"},
        {"[drive C]\npath = c\n[machine]\nlastdrive = 27\n", 4,
         "lastdrive: expected a letter A to Z or a number 1 to 26"},
        {"[drive C]\npath = c\n[machine]\nwindows = WINDOWS\n", 4,
         "windows: expected a full path such as C:\\WINDOWS"},
        {"[machine]\nwindows = D:\\WINDOWS\n[drive C]\npath = c\n", 2,
         "windows: drive D is not described"},
        {"[machine]\ntempdrive = T\n[drive C]\npath = c\n", 2,
         "tempdrive: drive T is not described"},
        {"[drive D]\npath = d\n", 2,
         "no drive C for the Windows directory (add [drive C] or windows =)"},
        {"[drive C]\npath = c\n[screen]\nbits = 12\n", 4, "bits: expected 8, 16, 24 or 32"},
        {"[drive C]\npath = c\n[screen]\nwidth = 0\n", 4,
         "width: expected a number from 1 to 16384"},
        {"[drive C]\npath = c\n[screen]\ndpi = 10\n", 4, "dpi: expected a number from 20 to 2000"},
        {"[drive C]\npath = c\n[screen]\nbits = 32\npalette = yes\n", 5,
         "palette: a palette device has bits = 8"},
        {"[drive C]\npath = c\n[cdrom]\nversion = two\n", 4,
         "version: expected major.minor such as 2.21"},
        {"[drive C]\npath = c\n[cdrom]\ndrives = D 300\n", 4,
         "drives: \"300\" is neither a letter nor a number"},
        {"[drive C]\npath = c\n[cdrom]\npresent = maybe\n", 4, "present: expected yes or no"},
        {"[drive C]\npath = c\nlabel = 0123456789012345678901234567890123\n", 3,
         "label: longer than 32 characters"},
        {"[drive C]\npath = c\n = c\n", 3, "missing key before \"=\""},
    };
    for (const BadIni& c : cases) {
        // Both start afresh for each case, so a line or message left from the case before cannot
        // pass for this one.
        int line = 0;
        std::string error;
        EXPECT_FALSE(ParseMachineIni(c.text, "/p", &line, &error)) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
        // The message is compared whole, so a change of wording in the parser has to be made in
        // the table too.
        EXPECT_EQ(error, c.what) << c.text;
    }
}

TEST(MachineIniDeathTest, MalformedFileStopsTheProgramWithFileAndLine) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child makes no machine of its own
    winhost::testing::TestMachine machine;     // its destructor, in this process, cleans up
    machine.WriteFile("machine.ini", "[drive C]\npath = drive_c\nwave = often\n");
    // The block runs in a child process, which must end with exit code 2 and the message on its
    // standard error. ResetMachine comes first so that Config reads the file just written. The
    // pattern is a regular expression, hence the escaped dot and brackets. "wave" is a key of
    // [machine], so under [drive C] it is refused as unknown, whatever its value.
    EXPECT_EXIT(
        {
            winhost::ResetMachine();
            winhost::Config();
        },
        ::testing::ExitedWithCode(2), "machine\\.ini:3: unknown key \"wave\" in \\[drive C\\]");
}

TEST(MachineIni, FirstUseMakesTheWindowsDirectory) {
    winhost::testing::TestMachine machine(
        "[machine]\nwindows = C:\\WIN\\SYS\n[drive C]\npath = drive_c\n"
        "[drive D]\npath = missing\n");
    // Both levels of C:\WIN\SYS are made, with lower-case names on the host.
    EXPECT_TRUE(std::filesystem::is_directory(machine.driveC() / "win" / "sys"));
    // A drive whose folder is missing stays missing: it is a drive without a disc.
    EXPECT_FALSE(std::filesystem::exists(machine.prefix() / "missing"));
}

TEST(MachineIni, WithoutMachineIniDriveCIsThePrefixsDriveC) {
    winhost::testing::TestMachine machine;
    // The folder goes as well as the file, so that the windows directory checked below must have
    // been made by Config after the reset.
    std::filesystem::remove(machine.prefix() / "machine.ini");
    std::filesystem::remove_all(machine.driveC());
    winhost::ResetMachine();
    const MachineConfig& m = winhost::Config();
    EXPECT_TRUE(m.liveComputer);
    EXPECT_TRUE(m.machineIni.empty());
    // The checks below need at least one drive: they index drives[0], and size() - 1 is unsigned
    // and would wrap on an empty list.
    ASSERT_FALSE(m.drives.empty());
    EXPECT_EQ(m.drives[0].letter, 'C');
    EXPECT_EQ(m.drives[0].hostPath, machine.driveC());
    EXPECT_TRUE(std::filesystem::is_directory(machine.driveC() / "windows"));
    // Headless (as every test runs): 640x480 true colour. Optical drives, when the
    // computer has any, follow from D: on, each served by the CD-ROM extensions.
    EXPECT_EQ(m.screen.width, 640);
    EXPECT_EQ(m.screen.height, 480);
    EXPECT_EQ(m.screen.bitsPerPixel, 32);
    // The loop starts after drive C and allows no gap in the letters: drives[1] is D, drives[2] is
    // E. On a computer without optical drives it does not run, and the last check compares 0 with
    // 0.
    for (size_t i = 1; i < m.drives.size(); ++i) {
        EXPECT_EQ(m.drives[i].letter, static_cast<char>('C' + i));
        EXPECT_EQ(m.drives[i].kind, DriveKind::Cdrom);
    }
    EXPECT_EQ(m.cdromDrives.size(), m.drives.size() - 1);
}

}  // namespace
