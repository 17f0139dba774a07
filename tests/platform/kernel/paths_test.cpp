// The drive map: Windows paths to host files, current folders per drive, and paths that
// must not leave their drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <win/windows.h>
#include <winhost/paths.h>
#include <winhost/testing.h>

namespace {

namespace fs = std::filesystem;
using winhost::testing::TestMachine;

// D names a host folder that SetUp does not create, which makes it the drive without a disc that
// must answer error 21. E is a second working drive, so the tests can tell one drive's current
// folder from another's.
constexpr char kIni[] =
    "[drive C]\npath = drive_c\n"
    "[drive D]\npath = no_such_folder\nkind = cdrom\n"
    "[drive E]\npath = drive_e\nkind = removable\n";

class PathsTest : public ::testing::Test {
  protected:
    // The four links sort into two kinds: out and leak.txt lead from drive C to the outside folder
    // and must be refused, while inlink and alias.bmp end inside drive C and must work.
    void SetUp() override {
        machine.WriteFile("drive_c/PICS/Trip/photo.bmp", "BM");
        machine.WriteFile("drive_c/Long Folder Name/inner file.jpeg", "x");
        machine.WriteFile("drive_c/.secret", "s");
        machine.WriteFile("outside/private.txt", "p");
        machine.WriteFile("drive_e/SUB/FILE.TXT", "e");
        fs::create_directory_symlink(machine.prefix() / "outside", machine.driveC() / "out");
        fs::create_directory_symlink("PICS", machine.driveC() / "inlink");
        // A relative link target counts from the link's own folder, so this one climbs out of
        // drive_c to the outside folder beside it.
        fs::create_symlink("../outside/private.txt", machine.driveC() / "leak.txt");
        fs::create_symlink("PICS/Trip/photo.bmp", machine.driveC() / "alias.bmp");
    }
    // Gives the name a DOS search reports for the first match. The check is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value; after a failed search the zeroed
    // struct yields an empty name unless the call filled it.
    std::string Alias(const std::string& pattern, unsigned attributes) {
        _find_t found{};
        EXPECT_EQ(_dos_findfirst(pattern.c_str(), attributes, &found), 0u) << pattern;
        return found.name;
    }
    TestMachine machine{kIni};
};

struct Case {
    const char* windowsPath;
    const char* host;  // below the prefix; nullptr when it fails
    // Compared for failing rows alone; rows that resolve leave it at 0.
    DWORD error;
};

TEST_F(PathsTest, WindowsPathsResolveToTheirHostFiles) {
    const Case cases[] = {
        {"C:\\PICS\\TRIP\\PHOTO.BMP", "drive_c/PICS/Trip/photo.bmp", 0},
        {"c:/pics/trip/Photo.Bmp", "drive_c/PICS/Trip/photo.bmp", 0},
        {"C:\\PICS\\..\\..\\..\\PICS\\TRIP\\PHOTO.BMP", "drive_c/PICS/Trip/photo.bmp", 0},
        {"C:\\.\\PICS\\TRIP\\..\\TRIP\\.\\PHOTO.BMP", "drive_c/PICS/Trip/photo.bmp", 0},
        {"C:\\..\\outside\\private.txt", nullptr, 3},      // ".." stops at the root
        {"C:\\PICS\\NEW.TXT", "drive_c/PICS/NEW.TXT", 0},  // to be made
        {"C:\\PICS\\README.", "drive_c/PICS/README", 0},   // DOS drops a trailing dot
        {"C:\\Long Folder Name\\inner file.jpeg", "drive_c/Long Folder Name/inner file.jpeg", 0},
        {"C:\\.secret", "drive_c/.secret", 0},
        {"C:\\", "drive_c", 0},
        {"C:\\NOPE\\NEW.TXT", nullptr, 3},
        {"C:\\PICS\\TRIP\\PHOTO.BMP\\X", nullptr, 3},
        {"Q:\\X", nullptr, 3},
        {"1:\\X", nullptr, 3},
        {"D:\\X", nullptr, 21},  // a drive without a disc
        {"C:\\PICS\\A*B", nullptr, 123},
        {"C:\\INLINK\\TRIP\\PHOTO.BMP", "drive_c/inlink/Trip/photo.bmp", 0},
        {"C:\\ALIAS.BMP", "drive_c/alias.bmp", 0},
        {"C:\\OUT\\PRIVATE.TXT", nullptr, 5},
        {"C:\\OUT", nullptr, 5},
        {"C:\\OUT\\NEW.TXT", nullptr, 5},
        {"C:\\LEAK.TXT", nullptr, 5},
    };
    for (const Case& c : cases) {
        DWORD error = 0;
        auto host = winhost::ResolvePath(c.windowsPath, &error);
        if (c.host) {
            // Must stop the test on failure, since the next line dereferences the result.
            ASSERT_TRUE(host) << c.windowsPath << " error " << error;
            // The comparison is by path text, so a link inside the drive keeps its own name: the
            // INLINK row expects inlink/Trip, not PICS/Trip.
            EXPECT_EQ(*host, machine.prefix() / c.host) << c.windowsPath;
        } else {
            // The streamed message is evaluated just when the check fails, which is when host
            // holds a path to print.
            EXPECT_FALSE(host) << c.windowsPath << " gave " << host->string();
            EXPECT_EQ(error, c.error) << c.windowsPath;
        }
    }
}

TEST_F(PathsTest, EightThreeNamesOpenTheLongNamedHostFiles) {
    // _A_SUBDIR is needed for the search to report a folder.
    std::string folder = Alias("C:\\LON*.*", _A_SUBDIR);
    std::string file = Alias("C:\\" + folder + "\\*.JPE", 0);
    EXPECT_NE(folder, "Long Folder Name");
    auto host = winhost::ResolvePath("C:\\" + folder + "\\" + file, nullptr);
    ASSERT_TRUE(host);
    EXPECT_EQ(*host, machine.driveC() / "Long Folder Name" / "inner file.jpeg");
    // Matched without regard to case, like every other name.
    for (char& ch : file) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // The error pointer may be null, here as in the calls above.
    EXPECT_TRUE(winhost::ResolvePath("c:\\" + folder + "\\" + file, nullptr));
}

TEST_F(PathsTest, EachDriveKeepsItsOwnCurrentFolder) {
    // Two numberings meet in this test: _getdrive and _chdrive count from A = 1, so C is 3 and E
    // is 5, while CurrentFolder counts from A = 0, so C is 2 and E is 4.
    EXPECT_EQ(_getdrive(), 3);
    EXPECT_EQ(_chdir("C:\\pics\\trip"), 0);
    EXPECT_EQ(winhost::CurrentFolder(2), "\\PICS\\TRIP");
    EXPECT_EQ(_chdir("E:\\SUB"), 0);  // changes E's folder, not the current drive
    EXPECT_EQ(_getdrive(), 3);
    EXPECT_EQ(winhost::CurrentFolder(2), "\\PICS\\TRIP");
    EXPECT_EQ(winhost::CurrentFolder(4), "\\SUB");

    EXPECT_EQ(*winhost::ResolvePath("photo.bmp", nullptr),
              machine.driveC() / "PICS/Trip/photo.bmp");
    EXPECT_EQ(*winhost::ResolvePath("..\\TRIP\\PHOTO.BMP", nullptr),
              machine.driveC() / "PICS/Trip/photo.bmp");
    // A drive letter without a backslash starts from that drive's own folder, here \SUB on E,
    // although C is current.
    EXPECT_EQ(*winhost::ResolvePath("E:FILE.TXT", nullptr),
              machine.prefix() / "drive_e/SUB/FILE.TXT");
    EXPECT_EQ(*winhost::ResolvePath("\\PICS", nullptr), machine.driveC() / "PICS");
    // From \PICS\TRIP one step up gives \PICS. The file need not exist, and its name keeps the
    // case it was given.
    EXPECT_EQ(*winhost::FullWindowsPath("c:..\\x.bmp"), "C:\\PICS\\x.bmp");

    EXPECT_EQ(_chdrive(5), 0);
    EXPECT_EQ(*winhost::ResolvePath("FILE.TXT", nullptr),
              machine.prefix() / "drive_e/SUB/FILE.TXT");
    EXPECT_EQ(_chdrive(17), -1);  // Q: does not exist
    EXPECT_EQ(_getdrive(), 5);

    // A failed change leaves the folder as it was.
    EXPECT_EQ(_chdir("C:\\NOPE"), -1);
    // The path exists but is a file, so it cannot become a current folder.
    EXPECT_EQ(_chdir("C:\\PICS\\TRIP\\PHOTO.BMP"), -1);
    EXPECT_EQ(_chdir("C:\\OUT"), -1);
    EXPECT_EQ(winhost::CurrentFolder(2), "\\PICS\\TRIP");
    EXPECT_EQ(_chdir("C:\\"), 0);
    EXPECT_EQ(winhost::CurrentFolder(2), "\\");
}

TEST(Paths, AFreshMachineForgetsTheOldFolders) {
    {
        // The inner block destroys this machine before the next is built, so a folder that
        // outlived it would show up in the check below.
        TestMachine machine;
        machine.WriteFile("drive_c/PICS/A.BMP", "x");
        ASSERT_EQ(_chdir("C:\\PICS"), 0);
    }
    TestMachine machine;
    EXPECT_EQ(winhost::CurrentFolder(2), "\\");
}

}  // namespace
