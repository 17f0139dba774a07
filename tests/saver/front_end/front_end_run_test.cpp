// The saver started with its own picture folders, or on the computer itself (no machine.ini
// of its own): the folders are one read-only drive the default disk reaches, long names get
// 8.3 aliases in the catalog, and a front-end run finds today's file names, takes larger
// pictures, walks changed folders again and shows no CD-ROM notice without a drive. A run on
// a machine.ini of its own keeps the saver's own rules.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/virtual_display.h"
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

    // The built saver in this machine, its streams kept in a folder of the run's own, ended
    // as hanging after `timeout`.
    test_support::RunResult RunAlone(const std::string& runName,
                                     const std::vector<std::string>& args,
                                     std::optional<std::string> script,
                                     std::chrono::seconds timeout = std::chrono::seconds(60)) {
        test_support::ProgramLaunch launch;
        launch.command = {LUMISCA_PROGRAM};
        launch.command.insert(launch.command.end(), args.begin(), args.end());
        launch.prefix = machine->prefix();
        launch.runDir = machine->prefix() / runName;
        launch.script = std::move(script);
        launch.timeout = timeout;
        launch.environment["DISPLAY"] = "";  // a daemon's window cannot be reached
        return test_support::RunProgram(launch);
    }

    // A run in a real window: the D-Bus and X11 libraries SDL loads keep a few blocks to the
    // end of the process, which a sanitizer build's leak check would take for the program's
    // (the headless runs keep the check).
    static void InAWindow(test_support::ProgramLaunch& launch, const std::string& display) {
        launch.environment["DISPLAY"] = display;
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        launch.environment["ASAN_OPTIONS"] =
            std::string(sanitizer && *sanitizer ? sanitizer + std::string(":") : "") +
            "detect_leaks=0";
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
    // The front-end's own values, the default disk among them, stay out of control.ini.
    EXPECT_EQ(Option("FallbackPath"), "<missing>");
    EXPECT_EQ(Option("Extensions"), "<missing>");
    EXPECT_EQ(Option("LargestBitmapFile"), "<missing>");
    EXPECT_EQ(Listing(home), before);
}

TEST_F(FrontEndRunTest, AFolderThatCannotBeUsedIsOneLineAndNoRun) {
    machine->WriteFile("home/a file", "not a folder");
    fs::create_directories(home / "closed");
    fs::create_symlink(home / "a file", home / "closed" / "link");
    fs::create_directories(home / "locked");
    chmod((home / "locked").c_str(), 0);
    std::vector<std::pair<fs::path, std::string>> cases = {
        {home / "no such folder", "No such file or directory"},
        {home / "closed" / "link" / "deeper", "Not a directory"},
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

// A phone's HEIC photo and a browser's AVIF picture under their long names: a front-end run
// finds them by its patterns and shows them as they are; a machine of its own whose patterns
// reach them still shows neither unless control.ini turns today's formats on.
TEST_F(FrontEndRunTest, HeicAndAvifPicturesAreShownOnlyInAFrontEndRun) {
    struct Case {
        const char* name;
        const char* options;
        bool frontEnd;
        bool shown;
    } cases[] = {
        {"a machine of its own, its patterns reaching them", "Extensions=*.heic;*.avif\n", false,
         false},
        {"a machine of its own that turns them on",
         "Extensions=*.heic;*.avif\nTodaysFormats=TRUE\n", false, true},
        {"a front-end run", "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Use(MachineWith() + "[screen]\nwidth = 640\nheight = 480\nbits = 32\n");
        const fs::path folder = machine->prefix() / "drive_c/PICTURES";
        fs::create_directories(folder);
        const std::string reference = (machine->prefix() / "photo.bmp").string();
        ASSERT_EQ(saver_test::PicturesTool("make " + reference + " 320 200 12 rgb"), 0);
        ASSERT_EQ(saver_test::PicturesTool("heif '" + (folder / "Urlaub am Meer.heic").string() +
                                           "' " + reference),
                  0);
        ASSERT_EQ(saver_test::PicturesTool("heif '" + (folder / "Strand bei Nacht.avif").string() +
                                           "' " + reference),
                  0);
        // Black around the picture (no blurred fill), as the comparison looks for it.
        Options(std::string("Random=FALSE\nSlideTime=2\nTransitions=FALSE\nShowFileName=FALSE\n"
                            "FitToScreen=FALSE\nCdromDrive=E\nFill=Off\n"
                            "FallbackPath=C:\\PICTURES\n") +
                c.options);
        std::vector<std::string> args = {"/s"};
        if (c.frontEnd) args = {"--pictures", folder.string()};
        auto run =
            Run("at 1500 snapshot first\nat 3500 snapshot second\nat 4000 key SPACE\n", args);
        ASSERT_EQ(run.status, 0) << run.errors;
        for (const char* shot : {"first", "second"}) {
            // The lossless HEIC is within a step of its source; the AVIF is exact.
            EXPECT_EQ(saver_test::PicturesTool("compare " + Shot(shot).string() + " " + reference +
                                               " 1") == 0,
                      c.shown)
                << shot;
            if (!c.shown) {
                EXPECT_EQ(saver_test::PicturesTool("black " + Shot(shot).string()), 0);
            }
        }
        std::set<std::string> shown;
        for (const std::string& file : ShownFiles())
            if (file != "?" && file != "<missing>") shown.insert(file);
        EXPECT_EQ(shown.size(), c.shown ? 2u : 0u) << Option("LastShownFile");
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

// A named pipe and a device beside a picture: refused at once, the picture beside them
// shown and the run ended by its key as ever (a hang ends in the run's timeout).
TEST_F(FrontEndRunTest, APipeOrADeviceAmongThePicturesIsPassedBy) {
    Picture("home/Pics/ok.bmp", 200, 150);
    ASSERT_EQ(mkfifo((home / "Pics/fifo.bmp").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", home / "Pics/zero.bmp");
    OnTheComputer();
    Options("Random=FALSE\nSlideTime=1\n");
    auto run = Run("at 6000 key SPACE\n", {"--pictures", (home / "Pics").string()});
    ASSERT_EQ(run.status, 0) << run.errors;
    std::set<std::string> shown = ShownFiles();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& name) {
        return name.ends_with("OK.BMP");
    })) << *shown.begin();
}

// Savers started at the same moment with the same folders share one pictures drive: none
// finds the links of another half made, none removes them under another.
TEST_F(FrontEndRunTest, SaversStartedTogetherShareTheirPicturesDrive) {
    Picture("home/Fotos/A.BMP", 200, 150);
    OnTheComputer();
    const std::vector<std::string> args = {"--pictures", (home / "Fotos").string(), "/s"};
    for (int round = 0; round < 8; ++round) {
        std::vector<test_support::RunResult> results(4);
        std::vector<std::thread> starts;
        for (size_t i = 0; i < results.size(); ++i)
            starts.emplace_back([&, i] {
                results[i] = RunAlone("run" + std::to_string(i), args, "at 300 key SPACE\n");
            });
        for (std::thread& t : starts) t.join();
        for (const auto& result : results) {
            EXPECT_NE(result.status, 2) << "round " << round << ": " << result.err;
            EXPECT_EQ(result.err.find("cannot"), std::string::npos) << result.err;
        }
    }
    // One links folder, nothing half built beside it.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(machine->prefix() / "pictures"))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left.size(), 1u) << ::testing::PrintToString(left);
}

// The daemon's settings file is read only when it is a plain file of a sensible size: a
// pipe or a link to an endless device must not hold up the start.
TEST_F(FrontEndRunTest, TheDaemonsSettingsFileIsReadOnlyWhenPlainAndSmall) {
    OnTheComputer();
    const fs::path settings = home / ".xscreensaver";
    struct Case {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"a pipe", [&] { ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", settings); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(settings);
        c.make();
        auto started = std::chrono::steady_clock::now();
        auto run = RunAlone("run", {"-window-id", "0x123"}, std::nullopt, std::chrono::seconds(20));
        EXPECT_FALSE(run.timedOut);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        // It goes on to the window, which this test gives it none of.
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find("cannot be drawn in"), std::string::npos) << run.err;
    }
    fs::remove(settings);
}

// The links of the pictures drive, by name, to the folders they lead to.
std::map<std::string, std::string> PicturesLinks(const fs::path& prefix) {
    std::map<std::string, std::string> links;
    for (const auto& drive : fs::directory_iterator(prefix / "pictures"))
        for (const auto& link : fs::directory_iterator(drive.path()))
            links[link.path().filename().string()] = fs::read_symlink(link.path()).string();
    return links;
}

// What the daemon's settings pane gives, as it gives it: "~" and "$HOME" unexpanded (no
// shell), a picture its Browse button picked, a long value wrapped with a line end and
// tabs. Each is the folder meant. The daemon's window is out of reach here, so each run ends
// there, after the drive is made.
TEST_F(FrontEndRunTest, TheDaemonPanesFoldersAreTheFoldersMeant) {
    Picture("home/Bilder/A.BMP", 200, 150);
    Picture("home/Urlaub/B.BMP", 200, 150);
    Picture("home/Sommer am See/C.BMP", 200, 150);
    Picture("home/Kamera/D.BMP", 200, 150);
    OnTheComputer();
    auto run = RunAlone(
        "run",
        {"-window-id", "0x123", "--pictures", "~/Bilder", "--pictures", "$HOME/Urlaub",
         "--pictures", (home / "Sommer am \n\t\t\tSee").string(), "--pictures", "~/Kamera/D.BMP"},
        std::nullopt);
    EXPECT_EQ(run.err.find("picture folder"), std::string::npos) << run.err;
    std::map<std::string, std::string> expected = {
        {"Bilder", (home / "Bilder").string()},
        {"Urlaub", (home / "Urlaub").string()},
        {"Sommer am See", (home / "Sommer am See").string()},
        {"Kamera", (home / "Kamera").string()}};
    EXPECT_EQ(PicturesLinks(machine->prefix()), expected);
}

// A folder the pane gave that does not exist: the daemon's image folder is shown instead, with
// one line on standard error and a notice on the screen, and the saver runs.
TEST_F(FrontEndRunTest, AMissingFolderFromTheDaemonShowsTheImageFolder) {
    gdi_test::VirtualDisplay display("800x600x24");
    if (display.Name().empty()) GTEST_SKIP() << "needs Xvfb";
    Picture("home/Fotos/A.BMP", 200, 150);
    OnTheComputer();
    Options("Random=FALSE\nSlideTime=1\n");
    machine->WriteFile("home/.xscreensaver", "imageDirectory: ~/Fotos\n");
    test_support::ProgramLaunch launch;
    launch.command = {LUMISCA_PROGRAM, "--root", "--pictures", "~/Kamera"};
    launch.prefix = machine->prefix();
    launch.runDir = machine->prefix() / "live";
    InAWindow(launch, display.Name());
    int pid = test_support::StartProgram(launch);
    ASSERT_GT(pid, 0);
    sleep(4);
    test_support::StopProgram(pid);
    std::ifstream errors(launch.runDir / "stderr.txt");
    std::string said((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said, "lumisca: picture folder " + (home / "Kamera").string() +
                        ": No such file or directory; showing the image folder instead\n");
    EXPECT_EQ(Option("LastShownFile"), "P:\\FOTOS\\A.BMP");
}

bool StillRunning(int pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

// The daemon starts a hack for each monitor, a settings pane's preview beside the show, a
// show while the settings dialog is open: each hack is its own instance and runs. The
// saver's own starts keep the rule of one saver at a time, and a hack counts for them.
TEST_F(FrontEndRunTest, EachHackIsItsOwnInstance) {
    gdi_test::VirtualDisplay display("800x600x24");
    if (display.Name().empty()) GTEST_SKIP() << "needs Xvfb";
    Picture("home/Fotos/A.BMP", 200, 150);
    OnTheComputer();
    auto launch = [&](const std::string& name, const std::vector<std::string>& args) {
        test_support::ProgramLaunch l;
        l.command = {LUMISCA_PROGRAM};
        l.command.insert(l.command.end(), args.begin(), args.end());
        l.prefix = machine->prefix();
        l.runDir = machine->prefix() / name;
        InAWindow(l, display.Name());
        return test_support::StartProgram(l);
    };
    const std::string pictures = "--pictures=" + (home / "Fotos").string();
    int first = launch("first", {"--root", pictures});
    ASSERT_GT(first, 0);
    sleep(1);
    int second = launch("second", {"--root", pictures});
    int preview = launch("preview", {"-window", pictures});
    ASSERT_GT(second, 0);
    ASSERT_GT(preview, 0);
    sleep(2);
    EXPECT_TRUE(StillRunning(first));
    EXPECT_TRUE(StillRunning(second)) << "the second hack ended";
    EXPECT_TRUE(StillRunning(preview)) << "the preview ended";

    auto own = Run("at 2000 key SPACE\n", {pictures, "/s"});
    EXPECT_EQ(own.status, 0) << own.errors;
    EXPECT_EQ(own.transcript.find("window create"), std::string::npos) << "a second saver ran";
    for (int pid : {first, second, preview}) test_support::StopProgram(pid);
}

// The root window of an X display, as `xwininfo` names it ("0x2b4"); empty when unknown.
std::string RootWindowOf(const std::string& display) {
    std::string id;
    const std::string command = "xwininfo -root -display " + display + " 2>/dev/null";
    if (FILE* out = popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, out))
            if (const char* at = std::strstr(line, "Window id: ")) {
                id = std::string(at + 11);
                id = id.substr(0, id.find(' '));
            }
        pclose(out);
    }
    return id;
}

// A preview ("/p ID", the settings pane's small window) shows the pictures without moving
// the person's place: no last shown file and no shuffle place are written, where the show
// on the screen writes both.
TEST_F(FrontEndRunTest, APreviewLeavesThePersonsPlaceInTheShow) {
    gdi_test::VirtualDisplay display("800x600x24");
    if (display.Name().empty()) GTEST_SKIP() << "needs Xvfb";
    const std::string root = RootWindowOf(display.Name());
    if (root.empty()) GTEST_SKIP() << "needs xwininfo";
    Picture("home/Fotos/A.BMP", 200, 150);
    Picture("home/Fotos/B.BMP", 200, 150);
    OnTheComputer();
    const std::string pictures = "--pictures=" + (home / "Fotos").string();
    for (bool preview : {true, false}) {
        SCOPED_TRACE(preview ? "/p" : "--root");
        Options("SlideTime=1\nLastShownFile=P:\\OLD.BMP\nShufflePlace=7\n");
        test_support::ProgramLaunch launch;
        launch.command = {LUMISCA_PROGRAM, pictures};
        if (preview) {
            launch.command.push_back("/p");
            launch.command.push_back(root);
        } else {
            launch.command.push_back("--root");
        }
        launch.prefix = machine->prefix();
        launch.runDir = machine->prefix() / (preview ? "preview" : "show");
        InAWindow(launch, display.Name());
        int pid = test_support::StartProgram(launch);
        ASSERT_GT(pid, 0);
        sleep(4);
        EXPECT_TRUE(StillRunning(pid)) << "the run ended";
        test_support::StopProgram(pid);
        EXPECT_EQ(Option("LastShownFile") == "P:\\OLD.BMP", preview) << Option("LastShownFile");
        EXPECT_EQ(Option("ShufflePlace") == "7", preview) << Option("ShufflePlace");
    }
}

// Switches hold for their run only: the run after one with every setting switch shows the
// settings as the person left them.
TEST_F(FrontEndRunTest, SwitchesAreNotWrittenIntoTheSettings) {
    Picture("home/Fotos/A.BMP", 200, 150);
    OnTheComputer();
    Options("Random=FALSE\nTransitions=FALSE\nShowFileName=FALSE\nSlideTime=4\n");
    auto run = Run("at 6000 key SPACE\n", {"--pictures", (home / "Fotos").string(), "--transitions",
                                           "--file-names", "--fit-to-screen", "--slide-time", "9"});
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_NE(Option("LastShownFile"), "<missing>") << "the settings were not written";
    EXPECT_EQ(Option("Transitions"), "FALSE");
    EXPECT_EQ(Option("ShowFileName"), "FALSE");
    EXPECT_EQ(Option("SlideTime"), "4");
    EXPECT_EQ(Option("FitToScreen"), "<missing>");
}

// Yellow pixels of a snapshot in the band along its foot and in the rest of it, by Pillow.
std::pair<int, int> YellowInFootBand(const fs::path& png) {
    std::string command =
        "/usr/bin/python3 -c 'import sys; from PIL import Image; i = Image.open(sys.argv[1])"
        ".convert(\"RGB\"); w, h = i.size; p = i.load(); "
        "y = [(r, x) for r in range(h) for x in range(w) if p[x, r] == (255, 255, 0)]; "
        "print(sum(r >= h - 33 for r, x in y), sum(r < h - 33 for r, x in y))' " +
        png.string();
    std::pair<int, int> counts{-1, -1};
    if (FILE* out = popen(command.c_str(), "r")) {
        if (std::fscanf(out, "%d %d", &counts.first, &counts.second) != 2) counts = {-1, -1};
        pclose(out);
    }
    return counts;
}

// A folder with nothing to show (empty, or only files that are not pictures): a notice along
// the foot of the screen says so, beside the idle pattern or the black screen, and standard
// error says it once.
TEST_F(FrontEndRunTest, NothingToShowIsSaidOnTheScreenAndOnce) {
    for (bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "only a broken file" : "an empty folder");
        SetUp();
        fs::create_directories(home / "Leer");
        if (broken) machine->WriteFile("home/Leer/kaputt.jpg", "not a picture");
        OnTheComputer();
        Options("CdromDrive=E\n");
        auto run = Run("at 20000 snapshot empty\nat 24000 snapshot later\nat 24500 key SPACE\n",
                       {"--pictures", (home / "Leer").string()});
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, "lumisca: No pictures lumisca can show in ~/Leer\n");
        for (const char* shot : {"empty", "later"}) {
            auto [band, rest] = YellowInFootBand(Shot(shot));
            EXPECT_GT(band, 150) << shot << ": no notice along the foot";
        }
        TearDown();
    }
}

// `lumisca --install-xscreensaver` puts lumisca in the daemon's list of hacks, once, and
// refuses a settings file that is not a plain file.
TEST_F(FrontEndRunTest, InstallingInTheDaemonsSettings) {
    const fs::path settings = home / ".xscreensaver";
    auto first = RunAlone("run", {"--install-xscreensaver"}, std::nullopt);
    ASSERT_EQ(first.status, 0) << first.err;
    std::ifstream in(settings);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("programs:"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Lumisca\"\tlumisca --root"), std::string::npos) << text;

    auto again = RunAlone("run", {"--install-xscreensaver"}, std::nullopt);
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.err.find("lists lumisca already"), std::string::npos) << again.err;

    fs::remove(settings);
    ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0);
    auto pipe = RunAlone("run", {"--install-xscreensaver"}, std::nullopt, std::chrono::seconds(20));
    EXPECT_FALSE(pipe.timedOut);
    EXPECT_EQ(pipe.status, 2) << pipe.err;
    fs::remove(settings);
}

// Distinct colours of a snapshot, by Pillow.
int ColoursIn(const fs::path& png) {
    std::string command =
        "/usr/bin/python3 -c 'import sys; from PIL import Image; "
        "print(len(Image.open(sys.argv[1]).convert(\"RGB\").getcolors(1 << 24)))' " +
        png.string();
    int colours = -1;
    if (FILE* out = popen(command.c_str(), "r")) {
        if (std::fscanf(out, "%d", &colours) != 1) colours = -1;
        pclose(out);
    }
    return colours;
}

// Fit to Screen in a front-end run fits every picture: a small one is enlarged smoothly (its
// stripes blend at their edges), at most twice its size. On a machine of its own the setting
// keeps its rule, Photo CD's pictures only, and the picture shows at its own size.
TEST_F(FrontEndRunTest, FitToScreenFitsEveryPictureOfAFrontEndRun) {
    struct Case {
        const char* name;
        bool onTheComputer;
        int width, height;  // a 640 x 480 screen
    } cases[] = {
        {"a front-end run", true, 400, 300},
        {"a machine of its own", false, 200, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Picture(c.onTheComputer ? "home/Pictures/A.BMP" : "drive_c/A.BMP", 200, 150, 4);
        if (c.onTheComputer) OnTheComputer();
        // Black bars (no blurred fill), so that the picture's size can be measured.
        Options(
            "Random=FALSE\nFitToScreen=TRUE\nTransitions=FALSE\nShowFileName=FALSE\n"
            "CdromDrive=E\nFill=Off\n");
        auto run = Run("at 4000 snapshot fit\nat 4500 key SPACE\n", {"/s"});
        ASSERT_EQ(run.status, 0) << run.errors;
        const fs::path reference =
            machine->prefix() / (c.onTheComputer ? "home/Pictures/A.BMP" : "drive_c/A.BMP");
        auto shown = Match({reference}, {"fit"});
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].index, 0);
        EXPECT_EQ(shown[0].width, c.width);
        EXPECT_EQ(shown[0].height, c.height);
        // Four stripe colours and black, and blends between them when enlarged.
        if (c.onTheComputer)
            EXPECT_GT(ColoursIn(Shot("fit")), 5);
        else
            EXPECT_LE(ColoursIn(Shot("fit")), 5);
        TearDown();
    }
}

// The caption's white ink above a picture centred on a 640 x 480 screen: its leftmost and
// rightmost columns in the rows above the picture's top, by Pillow.
std::pair<int, int> CaptionColumns(const fs::path& png, int pictureTop) {
    std::string command =
        "/usr/bin/python3 -c 'import sys; from PIL import Image; i = Image.open(sys.argv[1])"
        ".convert(\"RGB\"); p = i.load(); t = int(sys.argv[2]); "
        "xs = [x for y in range(max(0, t - 30), t) for x in range(i.size[0]) "
        "if min(p[x, y]) > 160]; print(min(xs, default=-1), max(xs, default=-1))' " +
        png.string() + " " + std::to_string(pictureTop);
    std::pair<int, int> columns{-1, -1};
    if (FILE* out = popen(command.c_str(), "r")) {
        if (std::fscanf(out, "%d %d", &columns.first, &columns.second) != 2) columns = {-1, -1};
        pclose(out);
    }
    return columns;
}

// A caption from the host's name, in Unicode and from the picture folder down: a long one
// is shortened to stay on the screen.
TEST_F(FrontEndRunTest, CaptionsAreTheHostNamesShortenedToFit) {
    const std::string name =
        "\xD0\x9C\xD0\xBE\xD1\x80\xD0\xB5 und Strand im langen Sommer mit allen Freunden "
        "und Verwandten am Abend \xF0\x9F\x8C\x8A.bmp";
    Picture("home/Fotos/Reise/" + name, 200, 150);
    OnTheComputer();
    Options(
        "Random=FALSE\nShowFileName=TRUE\nFitToScreen=FALSE\nTransitions=FALSE\n"
        "CdromDrive=E\n");
    auto run = Run("at 4000 snapshot caption\nat 4500 key SPACE\n",
                   {"--pictures", (home / "Fotos").string()});
    ASSERT_EQ(run.status, 0) << run.errors;
    auto [left, right] = CaptionColumns(Shot("caption"), (480 - 150) / 2);
    EXPECT_GE(left, 220) << "no caption above the picture";
    EXPECT_LT(right, 636) << "the caption runs off the screen";
    EXPECT_GT(right, 560) << "the caption does not use its room";
}

// A prefix the saver may not write: the start ends with a line that names the prefix.
TEST_F(FrontEndRunTest, AReadOnlyPrefixIsNamed) {
    Picture("home/Fotos/A.BMP", 200, 150);
    OnTheComputer();
    test_support::ProgramLaunch launch;
    launch.command = {LUMISCA_PROGRAM, "--pictures", (home / "Fotos").string(), "/s"};
    launch.prefix = machine->prefix();
    launch.runDir = home / "run";
    launch.environment["DISPLAY"] = "";
    if (geteuid() == 0) {
        // Root writes anywhere: the saver runs as an ordinary user, who may read the machine
        // but not write it.
        if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs setpriv to drop root";
        // Only the machine's own folder is opened to the user; the folders above it are
        // left as they are, and one closed to others ends the test.
        chmod(machine->prefix().c_str(), 0755);
        for (auto folder = machine->prefix().parent_path(); folder != folder.root_path();
             folder = folder.parent_path()) {
            struct stat st;
            if (stat(folder.c_str(), &st) == 0 && !(st.st_mode & S_IXOTH))
                GTEST_SKIP() << folder << " is closed to other users";
        }
        for (const auto& entry : fs::recursive_directory_iterator(home))
            chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
        fs::create_directories(launch.runDir);
        chmod(launch.runDir.c_str(), 0777);
        launch.command.insert(launch.command.begin(), {"/usr/bin/setpriv", "--reuid=65534",
                                                       "--regid=65534", "--clear-groups", "--"});
    } else {
        chmod(machine->prefix().c_str(), 0555);
    }
    auto run = test_support::RunProgram(launch);
    chmod(machine->prefix().c_str(), 0755);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.err.rfind("lumisca: the prefix " + machine->prefix().string() +
                                " cannot be written (Permission denied)",
                            0),
              0u)
        << run.err;
}

// The default disk set in the saver's own settings dialog, as a host folder, is the picture
// folder of the front-end runs that follow, and the setting keeps it.
TEST_F(FrontEndRunTest, TheDefaultDiskOfTheSettingsIsThePictureFolder) {
    Picture("home/Bilder/A.BMP", 200, 150);
    Picture("home/Pictures/B.BMP", 200, 150);
    OnTheComputer();
    Options("Random=FALSE\nCdromDrive=E\nFallbackPath=~/Bilder\n");
    auto run = Run("at 4000 key SPACE\n", {"/s"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(Option("LastShownFile"), "P:\\BILDER\\A.BMP");
    EXPECT_EQ(Option("FallbackPath"), "~/Bilder");

    // The dialog closed with OK as it opened leaves the folder; another folder typed into the
    // field is the picture folder of the next run.
    auto unchanged = Run("when dialog 2003\n  press 1\nend\n", {"/c"});
    EXPECT_EQ(unchanged.status, 1) << unchanged.errors;
    EXPECT_EQ(Option("FallbackPath"), "~/Bilder");
    auto changed = Run("when dialog 2003\n  set 520 \"~/Pictures\"\n  press 1\nend\n", {"/c"});
    EXPECT_EQ(changed.status, 1) << changed.errors;
    EXPECT_EQ(Option("FallbackPath"), "~/Pictures");
    auto next = Run("at 4000 key SPACE\n", {"/s"});
    ASSERT_EQ(next.status, 0) << next.errors;
    EXPECT_EQ(Option("LastShownFile"), "P:\\PICTURES\\B.BMP");

    // Browse opens the folder chooser at the host folder the field shows (not the pictures
    // drive): a folder chosen there is the field's, the home folder written as "~".
    auto browsed =
        Run("when dialog 2003\n  click 521\n  press 1\nend\n"
            "when openfile choose \"" +
                (home / "Bilder").string() + "\"\n",
            {"/c"});
    EXPECT_EQ(browsed.status, 1) << browsed.errors;
    EXPECT_NE(browsed.transcript.find("openfolder at \"" + (home / "Pictures").string() +
                                      "\" choose \"" + (home / "Bilder").string() + "\""),
              std::string::npos)
        << browsed.transcript;
    EXPECT_EQ(Option("FallbackPath"), "~/Bilder");
}

}  // namespace
