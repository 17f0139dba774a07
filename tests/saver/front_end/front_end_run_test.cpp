// The saver started with its own picture folders, or on the computer itself (no machine.ini
// of its own): the folders are one read-only drive the default disk reaches, long names get
// 8.3 aliases in the catalog, and a front-end run finds today's file names, takes larger
// pictures, walks changed folders again and shows no CD-ROM notice without a drive. A run on
// a machine.ini of its own keeps the saver's own rules.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "saver_run.h"
#include "support/host_files.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;
using saver_run::Entries;
using saver_run::MachineWith;

class FrontEndRunTest : public saver_run::SaverRunTest {
  protected:
    void SetUp() override {
        Use(MachineWith());
        if (const char* old = std::getenv("HOME")) oldHome = old;
        home = machine->prefix() / "home";
        fs::create_directories(home);
        setenv("HOME", home.c_str(), 1);  // the user's pictures folder is the test's
    }
    void TearDown() override {
        if (oldHome.empty())
            unsetenv("HOME");
        else
            setenv("HOME", oldHome.c_str(), 1);
    }
    // The computer itself, as a run without a machine.ini of its own sees it.
    void OnTheComputer() { fs::remove(machine->prefix() / "machine.ini"); }

    // The catalog section of the user's folders (its label begins with PICS).
    Entries PicturesCatalog() {
        std::string text = CatalogText();
        size_t at = text.find("[PICS");
        if (at == std::string::npos) return {};
        return Catalog(text.substr(at + 1, text.find(']', at) - at - 1));
    }
    std::set<std::string> ShownFiles() {
        return {Option("LastShownFile"), Option("2ndLastShownFile"), Option("3rdLastShownFile")};
    }
    static std::string Listing(const fs::path& folder) {
        std::string all;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            all += e.path().string() + " " +
                   std::to_string(e.is_regular_file() ? e.file_size() : 0) + "\n";
        return all;
    }

    fs::path home;
    std::string oldHome;
};

bool IsShortName(const std::string& key) {
    // Every component of a catalog key is an upper-case 8.3 name.
    size_t start = 1;
    while (start < key.size()) {
        size_t end = key.find('\\', start);
        std::string part = key.substr(start, end == std::string::npos ? end : end - start);
        size_t dot = part.find('.');
        if (part.empty() || part.size() > 12 || (dot == std::string::npos && part.size() > 8))
            return false;
        for (char c : part)
            if (c >= 'a' && c <= 'z') return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

TEST_F(FrontEndRunTest, TheUsersFoldersAreShownCataloguedByShortNamesAndOnlyRead) {
    Picture("home/Bilder/Sommer am See/Strand bei Nacht.bmp", 200, 150);
    Picture("home/Bilder/Sommer am See/Möwe.bmp", 200, 150);
    Picture("home/Zweiter Ordner/A.BMP", 200, 150);
    OnTheComputer();
    Options("Random=FALSE\nSlideTime=1\n");
    const std::string before = Listing(home);

    auto run = Run("at 6000 key SPACE\n", {"--pictures", (home / "Bilder").string(), "--pictures",
                                           (home / "Zweiter Ordner").string()});
    ASSERT_EQ(run.status, 0) << run.errors;

    Entries catalog = PicturesCatalog();
    ASSERT_FALSE(catalog.empty()) << CatalogText();
    EXPECT_EQ(catalog.front(), (std::pair<std::string, std::string>{"Scanned", "complete"}));
    int counted = 0;
    for (const auto& [key, value] : catalog) {
        if (key[0] != '\\') continue;
        EXPECT_TRUE(IsShortName(key)) << key;
        counted += std::stoi(value);
    }
    EXPECT_EQ(counted, 3);
    for (const std::string& shown : ShownFiles())
        if (shown != "?" && shown != "<missing>") {
            EXPECT_EQ(shown.rfind("P:\\", 0), 0u) << shown;
        }
    EXPECT_EQ(Option("FallbackPath"), "P:\\");
    // The front-end's own values stay out of control.ini.
    EXPECT_EQ(Option("Extensions"), "<missing>");
    EXPECT_EQ(Option("LargestBitmapFile"), "<missing>");
    EXPECT_EQ(Listing(home), before);
}

TEST_F(FrontEndRunTest, AFolderThatCannotBeUsedIsOneLineAndNoRun) {
    machine->WriteFile("home/a file", "not a folder");
    fs::create_directories(home / "locked");
    chmod((home / "locked").c_str(), 0);
    std::vector<std::pair<fs::path, std::string>> cases = {
        {home / "no such folder", "No such file or directory"},
        {home / "a file", "not a folder"},
    };
    if (geteuid() != 0) cases.emplace_back(home / "locked", "cannot be read");
    for (const auto& [folder, why] : cases) {
        auto run = Run("at 3000 key SPACE\n", {"--pictures", folder.string(), "/s"});
        EXPECT_EQ(run.status, 2) << folder;
        EXPECT_EQ(run.errors.rfind("lumisca: picture folder " + folder.string() + ": ", 0), 0u)
            << run.errors;
        EXPECT_NE(run.errors.find(why), std::string::npos) << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_EQ(run.transcript.find("window create"), std::string::npos) << "the saver ran";
    }
    chmod((home / "locked").c_str(), 0755);
}

// A photo saved as PNG (here holding a bitmap: the slide goes by the content) and a bitmap
// larger than 2,000,000 bytes: a run on the computer finds and shows both in the user's
// pictures folder; on a machine.ini of its own the saver's patterns and limit stand, and its
// own Extensions setting is used as it is.
TEST_F(FrontEndRunTest, FileNamesAndSizesOfAFrontEndRunAndOfAMachineOfItsOwn) {
    struct Case {
        const char* name;
        bool onTheComputer;
        const char* options;
        std::set<std::string> shown;
    } cases[] = {
        {"the computer, its pictures folder",
         true,
         "",
         {"P:\\PICTURES\\FOTO.PNG", "P:\\PICTURES\\LARGE.BMP"}},
        {"a machine of its own", false, "", {}},
        {"a machine of its own with its own patterns",
         false,
         "Extensions=*.png;*.bmp\n",
         {"C:\\PICTURES\\FOTO.PNG"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::string folder = c.onTheComputer ? "home/Pictures/" : "drive_c/PICTURES/";
        Picture(folder + "Foto.png", 200, 150);
        saver_test::BmpPicture large{1000, 700, 24, {}, std::vector<uint8_t>(1000 * 700 * 3, 90)};
        machine->WriteFile(folder + "LARGE.BMP", saver_test::BmpFile(large));
        ASSERT_GT(fs::file_size(machine->prefix() / (folder + "LARGE.BMP")), 2000000u);
        if (c.onTheComputer) OnTheComputer();
        Options(std::string("Random=FALSE\nSlideTime=1\nCdromDrive=E\n") + c.options);
        auto run = Run("at 9000 key SPACE\n", {"/s"});
        ASSERT_EQ(run.status, 0) << run.errors;
        std::set<std::string> shown;
        for (const std::string& file : ShownFiles())
            if (file != "?" && file != "<missing>") shown.insert(file);
        EXPECT_EQ(shown, c.shown);
        TearDown();
    }
}

// Photos copied into a catalogued tree: a front-end run walks it again and counts the folders
// changed since the catalog was written, new ones included.
TEST_F(FrontEndRunTest, FoldersChangedSinceTheCatalogAreCountedAgain) {
    Picture("home/Fotos/Alt/1.BMP", 200, 150);
    Picture("home/Fotos/Ruhig/1.BMP", 200, 150);
    OnTheComputer();
    Options("CdromDrive=E\n");
    const std::vector<std::string> args = {"--pictures", (home / "Fotos").string()};
    auto first = Run("at 3000 key SPACE\n", args);
    ASSERT_EQ(first.status, 0) << first.errors;
    Entries before = PicturesCatalog();
    ASSERT_EQ(before.size(), 4u) << CatalogText();  // Scanned, two folders, the catalog's time

    // Two seconds on, so that the folders' DOS times are later than the catalog's.
    sleep(2);
    Picture("home/Fotos/Alt/2.BMP", 200, 150);
    Picture("home/Fotos/Neu/1.BMP", 200, 150);
    auto second = Run("at 3000 key SPACE\n", args);
    ASSERT_EQ(second.status, 0) << second.errors;
    Entries after = PicturesCatalog();
    std::map<std::string, std::string> counts;
    for (const auto& [key, value] : after) counts[key] = value;
    EXPECT_EQ(counts["Scanned"], "complete");
    int total = 0;
    for (const auto& [key, value] : counts)
        if (key[0] == '\\') total += std::stoi(value);
    EXPECT_EQ(total, 4) << CatalogText();
    EXPECT_EQ(counts.size(), 5u) << CatalogText();  // the new folder is listed
}

// The machine's prefix kept inside the picture folder: the prefix is not walked, although
// its drive of the user's folders links back to the pictures, nor is a link back up the
// tree, and each photo is counted once.
TEST_F(FrontEndRunTest, APrefixInsideThePictureFolderIsNoPictureFolder) {
    Picture("home/Bilder/1.BMP", 200, 150);
    Picture("home/Bilder/Reise/2.BMP", 200, 150);
    const fs::path inner = home / "Bilder" / "winhost";
    fs::create_directories(inner);
    fs::create_directory_symlink("..", home / "Bilder" / "Reise" / "zurück");
    test_support::ProgramLaunch launch;
    launch.command = {LUMISCA_PROGRAM, "--pictures", (home / "Bilder").string()};
    launch.prefix = inner;
    launch.runDir = machine->prefix() / "inner-run";
    launch.script = "at 6000 key SPACE\n";
    test_support::RunResult run = test_support::RunProgram(launch);
    ASSERT_EQ(run.status, 0) << run.err;

    std::string text;
    for (const auto& e : fs::recursive_directory_iterator(inner / "drive_c"))
        if (e.path().filename() == "lumisca.ini") text = test_support::ReadHostFile(e.path());
    size_t at = text.find("[PICS");
    ASSERT_NE(at, std::string::npos) << text;
    std::map<std::string, std::string> counts;
    for (const auto& [key, value] :
         saver_test::SectionEntries(text, text.substr(at + 1, text.find(']', at) - at - 1)))
        counts[key] = value;
    EXPECT_EQ(counts["Scanned"], "complete") << text;
    int total = 0;
    for (const auto& [key, value] : counts)
        if (key[0] == '\\') total += std::stoi(value);
    EXPECT_EQ(total, 2) << text;
}

// Today's formats are a front-end run's: on a machine of its own only bitmaps, GIF, PCX and
// Photo CD packs are pictures, whatever a file is called or the patterns reach, unless
// control.ini turns them on.
TEST_F(FrontEndRunTest, JpegFilesAreShownOnlyInAFrontEndRun) {
    struct Case {
        const char* name;
        const char* file;  // holding JPEG bytes, in drive_c/PICTURES
        const char* options;
        bool frontEnd;
        bool shown;
    } cases[] = {
        {"a machine of its own, a .BMP name", "PHOTO.BMP", "", false, false},
        {"a machine of its own, its patterns reaching it", "PHOTO.JPG", "Extensions=*.jpg\n", false,
         false},
        {"a machine of its own that turns them on", "PHOTO.JPG",
         "Extensions=*.jpg\nTodaysFormats=TRUE\n", false, true},
        {"a front-end run", "PHOTO.JPG", "", true, true},
        {"a front-end run, a .BMP name", "PHOTO.BMP", "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        fs::path file = machine->prefix() / "drive_c/PICTURES" / c.file;
        fs::create_directories(file.parent_path());
        ASSERT_EQ(saver_test::PicturesTool("jpeg " + file.string() + " 300 200"), 0);
        Options(
            std::string("Random=FALSE\nSlideTime=1\nCdromDrive=E\nFallbackPath=C:\\PICTURES\n") +
            c.options);
        std::vector<std::string> args = {"/s"};
        if (c.frontEnd) args = {"--pictures", file.parent_path().string()};
        auto run = Run("at 6000 key SPACE\n", args);
        ASSERT_EQ(run.status, 0) << run.errors;
        bool shown = false;
        for (const std::string& name : ShownFiles())
            shown = shown || name.find("PHOTO") != std::string::npos;
        EXPECT_EQ(shown, c.shown) << Option("LastShownFile");
        TearDown();
    }
}

// The text line is two blanks and the full path the picture was found by; a front-end run
// shows the host file's own name instead. So on a machine of its own a file lagoon.bmp is
// captioned exactly as LAGOON.BMP would be, and in a front-end run it is not.
TEST_F(FrontEndRunTest, TheCaptionIsThePathFoundByUnlessAFrontEndRunNamesTheFile) {
    for (bool frontEnd : {false, true}) {
        SCOPED_TRACE(frontEnd ? "a front-end run" : "a machine of its own");
        SetUp();
        const fs::path folder = machine->prefix() / "drive_c/PICTURES";
        std::vector<std::string> shots;
        for (const char* name : {"lagoon.bmp", "LAGOON.BMP"}) {
            fs::remove_all(folder);
            Picture(std::string("drive_c/PICTURES/") + name, 300, 200);
            WriteCatalog("");
            Options(
                "Random=FALSE\nSlideTime=10\nCdromDrive=E\nShowFileName=TRUE\n"
                "FallbackPath=C:\\PICTURES\n");
            std::vector<std::string> args = {"/s"};
            if (frontEnd) args = {"--pictures", folder.string()};
            auto run = Run("at 2000 snapshot caption\nat 2100 key SPACE\n", args);
            ASSERT_EQ(run.status, 0) << run.errors;
            std::string kept =
                (machine->prefix() / (std::string("caption-") + name + ".png")).string();
            fs::copy_file(Shot("caption"), kept, fs::copy_options::overwrite_existing);
            EXPECT_NE(saver_test::PicturesTool("black " + kept), 0) << "nothing shown";
            shots.push_back(kept);
        }
        EXPECT_EQ(saver_test::PicturesTool("same " + shots[0] + " " + shots[1]) == 0, !frontEnd);
        TearDown();
    }
}

// The catalog's time is taken from the catalog file once the walk's writes are in it, not
// from the file as it stood before the walk.
TEST_F(FrontEndRunTest, TheCatalogsTimeIsTheFilesTimeAfterTheWalk) {
    Picture("home/Fotos/1.BMP", 200, 150);
    OnTheComputer();
    Options("CdromDrive=E\n");
    WriteCatalog("[OTHER]\nScanned=complete\n\\=1\n");
    // Written long ago: a stamp from the file before the walk would be of 2005.
    fs::path catalog = saver_test::HostPath("C:\\WINDOWS\\lumisca.ini");
    fs::last_write_time(catalog,
                        fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 20));
    auto run = Run("at 3000 key SPACE\n", {"--pictures", (home / "Fotos").string()});
    ASSERT_EQ(run.status, 0) << run.errors;
    std::string stamp;
    for (const auto& [key, value] : PicturesCatalog())
        if (key == "ScannedTime") stamp = value;
    ASSERT_FALSE(stamp.empty()) << CatalogText();
    unsigned long dosDate = std::stoul(stamp) >> 16;
    EXPECT_GE(1980 + (dosDate >> 9), 2020u) << stamp;
}

// No optical drive on the computer: a front-end run does not tell at every start that the
// CD-ROM extensions are missing; a machine of its own without them does.
TEST_F(FrontEndRunTest, NoCdromNoticeOnAComputerWithoutAnOpticalDrive) {
    std::ifstream info("/proc/sys/dev/cdrom/info");
    std::string table((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
    if (table.find("sr") != std::string::npos || fs::exists("/dev/sr0"))
        GTEST_SKIP() << "this computer has an optical drive";
    for (bool onTheComputer : {true, false}) {
        SCOPED_TRACE(onTheComputer ? "the computer" : "a machine of its own");
        SetUp();
        Picture(onTheComputer ? "home/Pictures/A.BMP" : "drive_c/A.BMP", 200, 150);
        if (onTheComputer) OnTheComputer();
        Options("");
        auto run = Run(saver_run::SnapshotsEvery(200, 1000, 200, "t") + "at 3000 key SPACE\n");
        ASSERT_EQ(run.status, 0) << run.errors;
        int yellow = 0;
        for (const auto& stats : Stats(ShotNames(200, 1000, 200, "t"))) yellow += stats.yellow;
        EXPECT_EQ(yellow > 300, !onTheComputer) << yellow << " yellow pixels";
        TearDown();
    }
}

}  // namespace
