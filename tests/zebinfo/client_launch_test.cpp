// Starting the client: the command line ZEBLaunch builds (as the started program receives
// it), its limits and refusals, the start results, and ZEBGoTo's way through the version
// test and the install offer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "zeb_machine.h"
#include "zebdb_builder.h"

using namespace zebdb;
using zebtest::Result;
using zebtest::WaitForStarts;
using zebtest::ZebMachine;
using Args = std::vector<std::string>;

namespace {

// WIN.INI text that names C:\ZEB as the client's directory. It works only together with a program
// placed at ZEB/ZIVU.EXE on the machine.
const std::string kRecorded = "[ZIVU]\nAppPath=C:\\ZEB\n";

// One call of ZEBLaunch. Among the results, 0 means started, 12 a URL combined with a keyword or
// the sign-on flag, and 14 a command line over the limit.
struct LaunchCase {
    const char* what;
    Args arguments;  // fSignOn, screen name, password, keyword, URL
    int expected;
    Args clientArgs;  // what the started client got; ignored when nothing starts
};

// Name, password and keyword lose their blanks and capitals before they go behind -n, -p and -s.
// "NULL" stands for an absent argument and adds no switch, whereas an empty keyword still adds a
// bare -s. A password is passed on only along with a screen name.
TEST(ZEBLaunch, BuildsTheClientsCommandLine) {
    const std::string url = "http://a b/-u-x/s";
    // The limit applies to the finished text, after blanks are dropped and URLs escaped. Trailing
    // blanks on a 107-character keyword therefore do no harm, but 40 blanks as a URL grow to 120
    // characters, and 18 + 120 = 138 is refused.
    const std::vector<LaunchCase> cases = {
        {"screen name compressed", {"0", "JOHN Q DOE", "NULL", "NULL", "NULL"}, 0, {"-njohnqdoe"}},
        {"password without screen name left out", {"0", "NULL", "secret", "NULL", "NULL"}, 0, {}},
        {"name, password and keyword",
         {"0", "J Doe", "Se Cret", "Main Menu", "NULL"},
         0,
         {"-njdoe", "-psecret", "-smainmenu"}},
        {"keyword with the sign-on flag: one -s",
         {"1", "NULL", "NULL", "News", "NULL"},
         0,
         {"-snews"}},
        {"sign-on flag alone", {"1", "NULL", "NULL", "NULL", "NULL"}, 0, {"-s"}},
        {"empty keyword", {"0", "NULL", "NULL", "", "NULL"}, 0, {"-s"}},
        {"URL escaped", {"0", "NULL", "NULL", "NULL", url}, 0, {"-shttp://a%20b/%2du-x%2fs"}},
        {"keyword and URL", {"0", "NULL", "NULL", "kw", "http://x"}, 12, {}},
        {"URL with the sign-on flag", {"1", "NULL", "NULL", "NULL", "http://x"}, 12, {}},
        // C:\ZEB\ZIVU.EXE is 15 characters; " -s" and 107 more make 125.
        {"exactly 125 characters",
         {"0", "NULL", "NULL", std::string(107, 'k'), "NULL"},
         0,
         {"-s" + std::string(107, 'k')}},
        {"126 characters", {"0", "NULL", "NULL", std::string(108, 'k'), "NULL"}, 14, {}},
        {"blanks do not count",
         {"0", "NULL", "NULL", std::string(107, 'k') + "    ", "NULL"},
         0,
         {"-s" + std::string(107, 'k')}},
        {"a screen name far beyond every buffer",
         {"0", std::string(5000, 'n'), "NULL", "NULL", "NULL"},
         14,
         {}},
        {"a URL whose escaped form passes the limit",
         {"0", "NULL", "NULL", "NULL", std::string(40, ' ')},
         14,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new machine, so that a client started by an earlier case cannot be
        // counted in a later one.
        ZebMachine machine;
        machine.WinIni(kRecorded);
        machine.Program("ZEB/ZIVU.EXE");
        // The argument after the function name has no effect on the outcome; other tests here pass
        // "x" or "NULL" in its place.
        Args args = {"ZEBLAUNCH", "ignored"};
        args.insert(args.end(), c.arguments.begin(), c.arguments.end());
        auto run = machine.ZebInfo(args);
        ASSERT_EQ(Result(run), c.expected) << run.out << run.err;
        if (c.expected == 0) {
            auto starts = WaitForStarts(machine, "ZEB/ZIVU.EXE", 1);
            // Must hold before starts[0] is read below, which is why it is an ASSERT.
            ASSERT_EQ(starts.size(), 1u);
            EXPECT_EQ(starts[0], c.clientArgs);
        } else {
            // A refusal has to come before any attempt to start the client, so the transcript may
            // not hold even a failed winexec.
            EXPECT_EQ(test_support::EventsWith(run.transcript, "winexec").size(), 0u)
                << run.transcript;
        }
    }
}

TEST(ZEBLaunch, TheTranscriptNeverShowsThePassword) {
    ZebMachine machine;
    machine.WinIni(kRecorded);
    machine.Program("ZEB/ZIVU.EXE");
    // The password comes from standard input, so it is not in the process list of zebinfo.
    auto run =
        machine.ZebInfo({"ZEBLAUNCH", "x", "1", "jdoe", "@-", "NULL", "NULL"}, "", "Hunter Two\n");
    ASSERT_EQ(Result(run), 0) << run.err;
    auto starts = WaitForStarts(machine, "ZEB/ZIVU.EXE", 1);
    ASSERT_EQ(starts.size(), 1u);
    // The client itself gets the real password, without blank and capitals and without the newline
    // that ended the input.
    EXPECT_EQ(starts[0], (Args{"-njdoe", "-phuntertwo", "-s"}));
    // The mask is eight asterisks for a password of nine letters, so it does not give away the
    // length. WinExec reports success with a value above 31, here 33, which ZEBLaunch turns into
    // 0.
    EXPECT_EQ(test_support::EventsWith(run.transcript, "winexec"),
              (Args{"winexec \"C:\\ZEB\\ZIVU.EXE -njdoe -p******** -s\" show=5 result=33"}));
    EXPECT_EQ(run.transcript.find("huntertwo"), std::string::npos);
    EXPECT_EQ(run.err.find("huntertwo"), std::string::npos);
}

// An AppPath that is missing falls back to c:\zeb25, but one that is present and empty is an error
// (7), as is a folder that does not exist. With the folder there, 3 means no program in it and 2 a
// file that cannot be run.
TEST(ZEBLaunch, TakesTheDirectoryFromWinIniAndReportsFailedStarts) {
    struct Case {
        const char* what;
        std::string winIni;
        const char* program;  // what stands at C:\ZEB\ZIVU.EXE: "client", "text", "mz", ""
        int expected;
    };
    // "C:\" and 121 letters make 124 characters, and \ZIVU.EXE adds 9, giving 133. Neither long
    // folder exists, so 14 instead of 7 also shows that the length is judged before the folder is
    // looked for.
    const std::vector<Case> cases = {
        {"no AppPath: c:\\zeb25", "", "", 0},
        {"AppPath empty", "[ZIVU]\nAppPath=\n", "client", 7},
        {"folder missing", "[ZIVU]\nAppPath=C:\\GONE\n", "client", 7},
        {"program missing", kRecorded, "", 3},
        {"not a program", kRecorded, "text", 2},
        {"a Windows program and no Wine", kRecorded, "mz", 2},
        // The base command alone passes 125 characters, whether the value was cut or not.
        {"AppPath filling its whole buffer", "[ZIVU]\nAppPath=C:\\" + std::string(121, 'D') + "\n",
         "client", 14},
        {"AppPath longer than its buffer", "[ZIVU]\nAppPath=C:\\" + std::string(200, 'D') + "\n",
         "client", 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With Wine installed the "mz" file would be handed to it instead of being refused, so the
        // expected 2 holds only without it.
        if (std::string(c.program) == "mz" && access("/usr/bin/wine", X_OK) == 0) continue;
        ZebMachine machine;
        machine.WinIni(c.winIni);
        // The folder must exist even when no program is put in it, or "program missing" would give
        // 7 for the folder and not 3.
        std::filesystem::create_directories(machine.C("ZEB"));
        if (c.winIni.empty()) machine.Program("ZEB25/ZIVU.EXE");
        if (std::string(c.program) == "client") machine.Program("ZEB/ZIVU.EXE");
        if (std::string(c.program) == "text") machine.WriteFile("drive_c/ZEB/ZIVU.EXE", "hello\n");
        // MZ is the signature that opens DOS and Windows executables, which sets this file apart
        // from the plain text of the case before.
        if (std::string(c.program) == "mz") machine.WriteFile("drive_c/ZEB/ZIVU.EXE", "MZ\x90\x00");
        auto run = machine.ZebInfo({"ZEBLAUNCH", "NULL", "1", "NULL", "NULL", "NULL", "NULL"});
        EXPECT_EQ(Result(run), c.expected) << run.out << run.err << run.transcript;
        if (c.winIni.empty()) {
            EXPECT_EQ(WaitForStarts(machine, "ZEB25/ZIVU.EXE", 1).size(), 1u);
            EXPECT_EQ(test_support::EventsWith(run.transcript, "winexec"),
                      (Args{"winexec \"c:\\zeb25\\ZIVU.EXE -s\" show=5 result=33"}));
        }
    }
}

// A client folder with a blank is quoted: the client starts, never a program named by the
// text before the blank. The quotes count toward the 125 characters.
TEST(ZEBLaunch, QuotesAClientFolderWithABlank) {
    ZebMachine machine;
    machine.WinIni("[ZIVU]\nAppPath=C:\\Zeb Online 2\n");
    machine.Program("ZEB ONLINE 2/ZIVU.EXE");
    machine.Program("ZEB.EXE");
    auto run = machine.ZebInfo({"ZEBLAUNCH", "NULL", "1", "J Doe", "NULL", "NULL", "NULL"});
    ASSERT_EQ(Result(run), 0) << run.out << run.err;
    auto starts = WaitForStarts(machine, "ZEB ONLINE 2/ZIVU.EXE", 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], (Args{"-njdoe", "-s"}));
    EXPECT_EQ(test_support::EventsWith(run.transcript, "winexec"),
              (Args{"winexec \"\\\"C:\\Zeb Online 2\\ZIVU.EXE\\\" -njdoe -s\" show=5 result=33"}));
    EXPECT_TRUE(machine.Starts("ZEB.EXE").empty());

    // "C:\A B" plus 107 more characters, then "\ZIVU.EXE" and " -s": 125 without the quotes.
    const std::string folder = "C:\\A B" + std::string(107, 'D');
    for (const auto& [dir, expected] : std::vector<std::pair<std::string, int>>{
             {folder.substr(0, folder.size() - 2), 0}, {folder, 14}}) {
        SCOPED_TRACE(dir);
        ZebMachine longer;
        longer.WinIni("[ZIVU]\nAppPath=" + dir + "\n");
        std::string relative = dir.substr(3) + "/ZIVU.EXE";
        longer.Program(relative);
        auto result = longer.ZebInfo({"ZEBLAUNCH", "NULL", "1", "NULL", "NULL", "NULL", "NULL"});
        EXPECT_EQ(Result(result), expected) << result.err;
        EXPECT_EQ(
            (expected == 0 ? WaitForStarts(longer, relative, 1) : longer.Starts(relative)).size(),
            expected == 0 ? 1u : 0u);
    }
}

// A missing folder gives 1, and a missing file in an existing folder gives 3.
TEST(ZEBInstall, StartsTheInstallerCommandLine) {
    ZebMachine machine;
    machine.Program("DISK1/SETUP.EXE");
    EXPECT_EQ(Result(machine.ZebInfo({"ZEBINSTALL", "NULL"})), 7);
    EXPECT_EQ(Result(machine.ZebInfo({"ZEBINSTALL", "C:\\NODISK\\SETUP.EXE"})), 1);
    EXPECT_EQ(Result(machine.ZebInfo({"ZEBINSTALL", "C:\\DISK1\\INSTALL.EXE"})), 3);
    auto run = machine.ZebInfo({"ZEBINSTALL", "C:\\DISK1\\SETUP.EXE /quiet  C:\\ZEB"});
    EXPECT_EQ(Result(run), 0);
    auto starts = WaitForStarts(machine, "DISK1/SETUP.EXE", 1);
    ASSERT_EQ(starts.size(), 1u);
    // Two blanks separate arguments just as one does, and capitals are kept, unlike in the names
    // and keywords of ZEBLaunch.
    EXPECT_EQ(starts[0], (Args{"/quiet", "C:\\ZEB"}));
}

// ZEBGoTo: a client recent enough is started at once; otherwise the install offer.
class ZEBGoTo : public ::testing::Test {
  protected:
    // The fixture is built anew for each test, so WIN.INI, clients and recorded starts are not
    // shared between tests.
    ZebMachine machine{"[drive C]\npath = drive_c\nkind = fixed\nfree = 10M\n"};

    void SetUp() override {
        machine.Program("DISK1/SETUP.EXE");
        // Keeps the installer running for a while, so that a ZEBGoTo which did not wait for its
        // end would still read the old WIN.INI.
        machine.WriteFile("drive_c/DISK1/SETUP.EXE.sleep", "300");
    }
    // Puts a client in the folder together with a database holding its version level. The tests
    // fix the border: 0x5F is recent enough, 0x5E is not.
    void ClientWithVersion(const std::string& folder, uint8_t level) {
        std::string database = Database().Add(kSettings, kVersion, VersionData(level)).bytes();
        machine.Client(folder, &database);
    }
    // What the installer leaves behind: WIN.INI recording the client's directory.
    void InstallerRecords(const std::string& appPath) {
        machine.WriteFile("drive_c/WINDOWS/WIN.NEW", "[ZIVU]\nAppPath=" + appPath + "\n");
        // The two lines are source and destination. The new WIN.INI is prepared under another name
        // and takes its place only when the installer runs, so the old record still holds for the
        // first version test.
        machine.WriteFile("drive_c/DISK1/SETUP.EXE.move",
                          machine.C("WINDOWS/WIN.NEW").string() + "\n" +
                              machine.C("WINDOWS/WIN.INI").string() + "\n");
    }
    // Calls ZEBGoTo for jdoe with a URL, without password or keyword. The script holds the answers
    // to the message boxes, and an empty one suits calls that should ask nothing.
    test_support::RunResult GoTo(const std::string& script,
                                 const std::string& setup = "C:\\DISK1\\SETUP.EXE") {
        return machine.ZebInfo({"ZEBGOTO", "0", "jdoe", "NULL", setup, "NULL", "http://x/y"},
                               script);
    }
};

// Compared as one run of text, so the two blanks after the full stop matter.
const char* const kInstallQuestion =
    "You do not have a recent version of Zebnet Online for Windows installed on your hard "
    "disk.  Would you like to install a copy now?";

TEST_F(ZEBGoTo, ARecentClientIsStartedWithoutAQuestion) {
    machine.WinIni(kRecorded);
    ClientWithVersion("ZEB", 0x5F);
    auto run = GoTo("");
    EXPECT_EQ(Result(run), 0) << run.err;
    auto starts = WaitForStarts(machine, "ZEB/ZIVU.EXE", 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], (Args{"-njdoe", "-shttp://x/y"}));
    EXPECT_TRUE(test_support::EventsWith(run.transcript, "messagebox").empty());
}

// Answering no ends the call with 8, and neither the installer nor the old client may be started.
TEST_F(ZEBGoTo, AnOldClientBringsTheInstallQuestion) {
    machine.WinIni(kRecorded);
    ClientWithVersion("ZEB", 0x5E);
    auto run = GoTo("when messagebox \"Zebnet Online\" press no\n");
    EXPECT_EQ(Result(run), 8);
    auto boxes = test_support::EventsWith(run.transcript, "messagebox");
    ASSERT_EQ(boxes.size(), 1u) << run.transcript;
    EXPECT_NE(boxes[0].find(kInstallQuestion), std::string::npos) << boxes[0];
    // 0x24 is MB_YESNO (0x04) with MB_ICONQUESTION (0x20).
    EXPECT_NE(boxes[0].find("style=0x00000024"), std::string::npos) << boxes[0];
    EXPECT_TRUE(test_support::EventsWith(run.transcript, "winexec").empty());
}

TEST_F(ZEBGoTo, InstallsWaitsForTheInstallerAndStartsTheNewClient) {
    machine.WinIni(kRecorded);
    ClientWithVersion("ZEB", 0x10);
    // This recent client is there from the start, but WIN.INI does not name it yet. It can be
    // found only if the directory is read again after the installer has ended.
    ClientWithVersion("NEWZEB", 0x60);
    InstallerRecords("C:\\NEWZEB");
    auto run = GoTo("when messagebox \"Zebnet Online\" press yes\n");
    EXPECT_EQ(Result(run), 0) << run.out << run.err << run.transcript;
    EXPECT_EQ(WaitForStarts(machine, "DISK1/SETUP.EXE", 1).size(), 1u);
    auto starts = WaitForStarts(machine, "NEWZEB/ZIVU.EXE", 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], (Args{"-njdoe", "-shttp://x/y"}));
    // The old client must not be started, neither before the question nor after the installation.
    EXPECT_TRUE(machine.Starts("ZEB/ZIVU.EXE").empty());
    // The client is started only after the installer has ended and recorded it.
    auto starts_ = test_support::EventsWith(run.transcript, "winexec");
    ASSERT_EQ(starts_.size(), 2u) << run.transcript;
    EXPECT_NE(starts_[0].find("SETUP.EXE"), std::string::npos);
    EXPECT_NE(starts_[1].find("C:\\NEWZEB\\ZIVU.EXE"), std::string::npos);
}

// InstallerRecords is not called here, so WIN.INI still names the old client after the installer
// has run. The second version test then fails, which gives 13 and starts no client.
TEST_F(ZEBGoTo, AClientStillTooOldAfterInstallingIsReported) {
    machine.WinIni(kRecorded);
    ClientWithVersion("ZEB", 0x10);
    auto run = GoTo("when messagebox \"Zebnet Online\" press yes\n");
    EXPECT_EQ(Result(run), 13) << run.err << run.transcript;
    EXPECT_TRUE(machine.Starts("ZEB/ZIVU.EXE").empty());
}

TEST_F(ZEBGoTo, JustTheDriveCountsAsNotRecorded) {
    // A recent client in the root of C is not looked at: "c:" is the default.
    machine.WinIni("[ZIVU]\nAppPath=c:\n");
    // An empty folder name puts the client in the root of drive C, where a reader that took "c:"
    // as a recorded directory would find it and ask nothing.
    ClientWithVersion("", 0x60);
    auto run = GoTo("when messagebox \"Zebnet Online\" press no\n");
    EXPECT_EQ(Result(run), 8);
    EXPECT_EQ(test_support::EventsWith(run.transcript, "messagebox").size(), 1u);
}

// The setup path is checked before the version, since a recent client does not prevent the 7. The
// border lies between 3 + 121 = 124 characters, accepted, and 125, refused. The accepted path
// names no existing file, which does not matter because the installer is not needed.
TEST_F(ZEBGoTo, RefusesAMissingOrOverlongSetupPath) {
    machine.WinIni(kRecorded);
    ClientWithVersion("ZEB", 0x60);
    EXPECT_EQ(Result(GoTo("", "NULL")), 7);
    EXPECT_EQ(Result(GoTo("", "C:\\" + std::string(122, 'S'))), 7);
    EXPECT_EQ(Result(GoTo("", "C:\\" + std::string(121, 'S'))), 0);
}

// AppPath is read as it is, into its 125-character buffer, by both: a base command longer
// than the client's line is 14, whether the value was cut or not, and the way through
// ZEBGoTo's version test ends in ZEBLaunch's answer.
TEST_F(ZEBGoTo, ALongAppPathIsTheSameAnswerAsZEBLaunchGives) {
    struct Case {
        const char* what;
        std::string appPath;
        int expected;  // of both
    };
    const std::vector<Case> cases = {
        {"base command of exactly 125 characters", "C:\\" + std::string(113, 'D'), 0},
        {"base command of 126 characters", "C:\\" + std::string(114, 'D'), 14},
        {"AppPath filling its whole buffer", "C:\\" + std::string(121, 'D'), 14},
        {"AppPath longer than its buffer", "C:\\" + std::string(200, 'D'), 14},
    };
    // A recent client in each folder, the one a cut value names included.
    for (int length : {113, 114, 121}) ClientWithVersion(std::string(length, 'D'), 0x60);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        machine.WinIni("[ZIVU]\nAppPath=" + c.appPath + "\n");
        auto launch = machine.ZebInfo({"ZEBLAUNCH", "NULL", "0", "NULL", "NULL", "NULL", "NULL"});
        EXPECT_EQ(Result(launch), c.expected) << launch.err << launch.transcript;
        auto goTo = machine.ZebInfo(
            {"ZEBGOTO", "0", "NULL", "NULL", "C:\\DISK1\\SETUP.EXE", "NULL", "NULL"});
        EXPECT_EQ(Result(goTo), c.expected) << goTo.err << goTo.transcript;
        EXPECT_TRUE(test_support::EventsWith(goTo.transcript, "messagebox").empty());
    }
}

TEST_F(ZEBGoTo, AFailedInstallerStartIsShownAndReturned) {
    struct Case {
        const char* what;
        std::string setup;
        int expected;
        std::string text;
    };
    machine.WriteFile("drive_c/DISK1/README.EXE", "not a program");
    machine.Program("DISK1/LOCKED.EXE");
    // Without execute permission the host will not start the file. This produces a failure code,
    // 1, for which there is no message of its own.
    std::filesystem::permissions(machine.C("DISK1/LOCKED.EXE"), std::filesystem::perms::owner_read);
    const std::vector<Case> cases = {
        {"missing installer", "C:\\DISK1\\NONE.EXE", 3,
         "Zebnet Online for Windows was previously installed on your hard disk, but its files "
         "have been moved or deleted.  Please re-install it."},
        {"not a program", "C:\\DISK1\\README.EXE", 2,
         "The copy of Zebnet Online for Windows on your hard disk appears to be corrupted.  "
         "Please re-install it."},
        {"a code without a text of its own", "C:\\DISK1\\LOCKED.EXE", 1,
         "An unknown error occurred (code 1)."},
    };
    // With no client recorded, each case goes on to the install question and so reaches the
    // installer.
    machine.WinIni("");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two answers are needed: yes to the install question, then ok to close the error message.
        auto run = GoTo(
            "when messagebox \"Zebnet Online\" press yes\n"
            "when messagebox \"Zebnet Online\" press ok\n",
            c.setup);
        EXPECT_EQ(Result(run), c.expected) << run.err;
        auto boxes = test_support::EventsWith(run.transcript, "messagebox");
        ASSERT_EQ(boxes.size(), 2u) << run.transcript;
        // The quotation marks belong to the search, so the box must show exactly this text and
        // nothing before or after it.
        EXPECT_NE(boxes[1].find("text=\"" + c.text + "\""), std::string::npos) << boxes[1];
        // 0x10 is the error icon (MB_ICONHAND) with a lone OK button, whose own style value is 0.
        EXPECT_NE(boxes[1].find("style=0x00000010"), std::string::npos) << boxes[1];
    }
}

}  // namespace
