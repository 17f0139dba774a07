// The built saver on the headless desktop: its run modes, its window, what closes it, the
// password prompt, and control.ini afterwards.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <win/windows.h>

#include "password/password_encoding.h"
#include "saver_fixture.h"
#include "saver_test_support.h"

using saver_test::LinesWith;
using saver_test::LineTime;
using saver_test::ProgramRun;
using saver_test::RunLumisca;
using saver_test::WriteWindowsFile;
using winhost::testing::TestMachine;

namespace {

// The picture search stays off the CD-ROM drives, so no notice is drawn.
const char kQuietSection[] = "[Screen Saver.Tavex Lumisca]\nCdromDrive=E\n";

// The text is taken by value, so encoding in place changes only this copy and the caller's string
// stays readable. The length stays that of the plain text.
std::string Encoded(std::string text) {
    EncodePassword(text.data());
    return text;
}

// The exit status cannot tell this, because a second saver that gives way to a running one also
// ends with 0. The creation of the saver's window is the evidence instead.
bool SaverStarted(const ProgramRun& run) {
    return !LinesWith(run.transcript, "window create class=\"WindowsScreenSaverClass\"").empty();
}

// Whether a running program holds one of the machine's instance slots: the first saver
// must hold its own before a second one starts, or the two race for the same slot.
bool SomeInstanceHeld(const TestMachine& machine) {
    // With the error code passed in, a directory that does not exist yet gives an empty loop
    // instead of an exception, and the answer is false.
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(machine.prefix() / "instances", error)) {
        int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        // The request does not wait: it fails while another process holds the file exclusively.
        // Where it succeeds, the close on the next line gives the lock up again.
        bool held = flock(fd, LOCK_SH | LOCK_NB) != 0;
        close(fd);
        if (held) return true;
    }
    return false;
}

// When the program ended, by the transcript's exit line.
uint64_t ExitTime(const ProgramRun& run) {
    auto lines = LinesWith(run.transcript, " exit code=");
    // A run without an exit line counts as ending later than any deadline, so a check that it
    // closed in time fails.
    return lines.empty() ? UINT64_MAX : LineTime(lines.back());
}

class SaverHostTest : public ::testing::Test {
  protected:
    // The machine member is constructed before SetUp runs, so the file is written with the machine
    // already in place. Tests that need other settings overwrite the whole file.
    void SetUp() override { WriteWindowsFile("CONTROL.INI", kQuietSection); }
    TestMachine machine;
};

TEST_F(SaverHostTest, SaverSwitchesStartTheSaver) {
    for (const char* line : {"/s", "-S", "s", "/S", "-s"}) {
        SCOPED_TRACE(line);
        // The key closes the saver; the quit at 20000 only bounds a run that the key did not end.
        ProgramRun run = RunLumisca(machine, {line}, "at 1000 key SPACE\nat 20000 quit\n");
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_TRUE(SaverStarted(run)) << run.transcript;
        EXPECT_TRUE(LinesWith(run.transcript, "dialog open").empty());
    }
}

TEST_F(SaverHostTest, AnythingElseOpensTheConfigurationDialog) {
    struct Case {
        std::vector<std::string> args;
        const char* what;
    } cases[] = {
        {{"/s "}, "a trailing blank"},
        {{"/s", "x"}, "more text"},
        {{}, "an empty command line"},
        {{"/c"}, "/c"},
        {{"-C"}, "-C"},
        {{"c"}, "c"},
        {{"/x"}, "an unknown switch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Button 2 dismisses the configuration dialog, and a run that went this way ends with
        // status 1, where the saver's own runs end with 0.
        ProgramRun run = RunLumisca(machine, c.args, "when dialog 2003\n  press 2\nend\n");
        EXPECT_EQ(run.status, 1) << run.errors << run.transcript;
        EXPECT_FALSE(SaverStarted(run));
        EXPECT_EQ(LinesWith(run.transcript, "dialog open 2003").size(), 1u) << run.transcript;
    }
}

TEST_F(SaverHostTest, TheWindowIsATopMostBlackPopupOverTheScreen) {
    ProgramRun run = RunLumisca(machine, {"/s"}, "at 1000 snapshot covered\nat 2000 key SPACE\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    auto created = LinesWith(run.transcript, "window create class=\"WindowsScreenSaverClass\"");
    ASSERT_EQ(created.size(), 1u) << run.transcript;
    // The style is WS_POPUP (0x80000000) with WS_VISIBLE (0x10000000) and nothing else, so no
    // border or caption. The extended style 8 is WS_EX_TOPMOST.
    EXPECT_NE(created[0].find("style=0x90000000"), std::string::npos) << created[0];
    EXPECT_NE(created[0].find("exstyle=0x00000008"), std::string::npos) << created[0];
    EXPECT_NE(created[0].find("rect=0,0,640,480"), std::string::npos) << created[0];
}

TEST_F(SaverHostTest, MouseMovementsCloseOnlyBeyondThreePixels) {
    // The distances along both axes are added: 2,1 gives 3 and stays, while 2,2 gives 4 and
    // closes, although in a straight line it is less than three pixels. The sign does not matter,
    // as -3,-1 also gives 4.
    struct Case {
        int dx, dy;
        bool closes;
    } cases[] = {
        {2, 1, false}, {3, 0, false}, {0, -3, false}, {-1, 2, false},
        {2, 2, true},  {4, 0, true},  {-3, -1, true}, {0, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        // The first movement only records where the mouse is.
        std::string script = "at 1000 mouse 100 100\nat 2000 mouse " + std::to_string(100 + c.dx) +
                             " " + std::to_string(100 + c.dy) + "\nat 8000 quit\n";
        ProgramRun run = RunLumisca(machine, {"/s"}, script);
        EXPECT_EQ(run.status, 0) << run.errors;
        // The quit at 8000 ends the runs that the movement did not close, also with status 0, so
        // the time of the exit is what tells the two apart.
        EXPECT_EQ(ExitTime(run) < 8000, c.closes) << run.transcript;
    }
}

TEST_F(SaverHostTest, TheFirstMouseMessageOnlyRecordsTheOrigin) {
    ProgramRun run =
        RunLumisca(machine, {"/s"}, "at 1000 mouse 10 10\nat 2000 mouse 11 11\nat 8000 quit\n");
    // The second movement is 1+1=2 pixels from the first, within the limit. Measured from 0,0
    // instead, the first message would already be 10+10=20 pixels away and would close the saver
    // at 1000.
    EXPECT_GE(ExitTime(run), 8000u) << run.transcript;
}

TEST_F(SaverHostTest, KeysAndButtonsClose) {
    // Alt+F4, Alt+Tab and Ctrl+Esc normally act on windows or tasks; here they have to end the
    // saver just as a plain key does.
    for (const char* input :
         {"key SPACE", "key A", "key alt+F4", "key alt+TAB", "key ctrl+ESCAPE", "key shift+F1",
          "click left 5 5", "click right 600 400", "click middle 320 240"}) {
        SCOPED_TRACE(input);
        ProgramRun run =
            RunLumisca(machine, {"/s"}, std::string("at 1500 ") + input + "\nat 8000 quit\n");
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_LT(ExitTime(run), 8000u) << run.transcript;
        // An exit before 1500 would mean that something other than the input closed the saver.
        EXPECT_GE(ExitTime(run), 1500u);
    }
}

TEST_F(SaverHostTest, WithProtectionOnTheRightPasswordCloses) {
    // The switch for protection stands in the saver's own section, the encoded password in the
    // separate [ScreenSaver] section.
    WriteWindowsFile("CONTROL.INI",
                     std::string(kQuietSection) +
                         "PWProtected=1\n[ScreenSaver]\nPassword=" + Encoded("Secret") + "\n");
    // Three inputs lead to three prompts. The key at 1000 gets a wrong password, whose message,
    // dialog 2002, is dismissed. The movement at 3500 is 290+290=580 pixels from the one at 3000
    // and brings the second prompt, which is cancelled with button 2. The key at 5000 brings the
    // third, where the right password in another mix of capitals is accepted. The "when" blocks
    // are in the order in which the dialogs are expected.
    const std::string script =
        "at 1000 key SPACE\n"
        "when dialog 2001\n  set 107 \"wrong\"\n  press 1\nend\n"
        "when dialog 2002\n  press 1\nend\n"
        "at 3000 mouse 10 10\n"
        "at 3500 mouse 300 300\n"
        "when dialog 2001\n  press 2\nend\n"
        "at 5000 key RETURN\n"
        "when dialog 2001\n  set 107 \"sEcReT\"\n  press 1\nend\n"
        "at 20000 quit\n";
    ProgramRun run = RunLumisca(machine, {"/s"}, script);
    EXPECT_EQ(run.status, 0) << run.errors;
    auto prompts = LinesWith(run.transcript, "dialog open 2001");
    ASSERT_EQ(prompts.size(), 3u) << run.transcript;
    EXPECT_EQ(LinesWith(run.transcript, "dialog open 2002").size(), 1u);
    EXPECT_LT(ExitTime(run), 20000u);
    // An exit before 5000 would mean that the wrong password or the cancelled prompt had let the
    // user through.
    EXPECT_GE(ExitTime(run), 5000u);
    // Neither the typed passwords nor their stored form reach the transcript or stderr.
    for (const std::string& secret :
         {std::string("wrong"), std::string("sEcReT"), Encoded("Secret"), Encoded("wrong")}) {
        EXPECT_EQ(run.transcript.find(secret), std::string::npos) << secret;
        EXPECT_EQ(run.errors.find(secret), std::string::npos) << secret;
    }
}

TEST_F(SaverHostTest, WithNoPasswordStoredAnEmptyEntryCloses) {
    // Protection is on but there is no Password entry. The prompt still opens once, and pressing
    // button 1 with the field untouched is enough.
    WriteWindowsFile("CONTROL.INI", std::string(kQuietSection) + "PWProtected=1\n");
    ProgramRun run = RunLumisca(
        machine, {"/s"}, "at 1000 key SPACE\nwhen dialog 2001\n  press 1\nend\nat 9000 quit\n");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(LinesWith(run.transcript, "dialog open 2001").size(), 1u) << run.transcript;
    EXPECT_LT(ExitTime(run), 9000u);
}

TEST_F(SaverHostTest, ProtectionThatReadsAsNoNumberIsNotSeenByTheCloseCheck) {
    // The close check reads "PWProtected" as a number of digits: TRUE and -1 are 0 to it.
    for (const char* value : {"TRUE", "-1"}) {
        SCOPED_TRACE(value);
        // A password is stored, so if the value were taken as protection the key would bring up a
        // prompt. The script has no answer for one, and the run would not close before 9000.
        WriteWindowsFile("CONTROL.INI", std::string(kQuietSection) + "PWProtected=" + value +
                                            "\n[ScreenSaver]\nPassword=X\n");
        ProgramRun run = RunLumisca(machine, {"/s"}, "at 1000 key SPACE\nat 9000 quit\n");
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_TRUE(LinesWith(run.transcript, "dialog open").empty()) << run.transcript;
        EXPECT_LT(ExitTime(run), 9000u);
    }
}

TEST_F(SaverHostTest, ClosingWritesTheSettingsOnlyWhenChanged) {
    // Both values are in a form the saver does not write itself, so finding FALSE and 12
    // afterwards proves that the entries were read, converted and written again. The cat10 entry
    // is not in this text at all and can only come from the saver.
    const std::string before = std::string(kQuietSection) + "Random=no\nSlideTime=12abc\n";
    WriteWindowsFile("CONTROL.INI", before);
    ProgramRun run = RunLumisca(machine, {"/s"}, "at 1000 key SPACE\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    // Probing the default disk marks the settings changed, so they are written back.
    auto entries = saver_test::SectionEntries(saver_test::WindowsFileText("CONTROL.INI"),
                                              saver_test::kSaverSection);
    // Looking up a missing key in the map gives an empty string, so an entry that was not written
    // fails its comparison below.
    std::map<std::string, std::string> value(entries.begin(), entries.end());
    EXPECT_EQ(value["Random"], "FALSE");
    EXPECT_EQ(value["SlideTime"], "12");
    EXPECT_EQ(value["cat10"], "TRUE");
}

TEST_F(SaverHostTest, ASecondSaverExitsAtOnceWhileOneRuns) {
    // This call does not wait for the program to end, and the first saver gets no script that
    // would close it, so it is still running when the second one starts.
    int first = saver_test::StartLumisca(machine, {"/s"});
    ASSERT_GT(first, 0);
    // However slowly the first one starts, the second comes only once it holds its slot.
    for (int wait = 0; wait < 1200 && !SomeInstanceHeld(machine); ++wait) usleep(50 * 1000);
    ASSERT_TRUE(SomeInstanceHeld(machine)) << "the first saver never took its instance slot";
    ProgramRun second = RunLumisca(machine, {"/s"}, "at 60000 key SPACE\n");
    // The first saver is stopped only after the second run has returned, so the slot stayed taken
    // for the whole of that run.
    saver_test::StopLumisca(first);
    EXPECT_EQ(second.status, 0) << second.errors;
    EXPECT_FALSE(SaverStarted(second)) << second.transcript;
    // The second script's only input comes at 60000, so an exit before 1000 is the program's own
    // decision.
    EXPECT_LT(ExitTime(second), 1000u) << second.transcript;
}

// Two CD-ROM drives with no disc: each failed drive is one tick, and only the last one's
// failure shows notice 401; the default disk's picture is too narrow to cover it.
TEST(SaverTickTest, TheNoCdNoticeComesOnceTheLastDriveFailed) {
    // D and E are declared as CD-ROM drives, but the directories named for them are never created
    // by this test, which is how they come to have no disc.
    TestMachine machine(
        "[machine]\nwindows = C:\\WINDOWS\nlastdrive = F\n\n[screen]\nwidth = 640\nheight = 480\n"
        "bits = 8\npalette = yes\n\n[cdrom]\npresent = yes\ndrives = D E\n\n"
        "[drive C]\npath = drive_c\nkind = fixed\n\n[drive D]\npath = no_disc_d\nkind = cdrom\n\n"
        "[drive E]\npath = no_disc_e\nkind = cdrom\n");
    machine.WriteFile("drive_c/PICS/NARROW.BMP",
                      saver_test::BmpFile(saver_test::StripedPicture(50, 40, 4)));
    // Unlike the fixture's settings, this section has no CdromDrive entry, so the picture search
    // does go to the CD-ROM drives.
    WriteWindowsFile("CONTROL.INI", "[Screen Saver.Tavex Lumisca]\n");
    std::filesystem::path shots = machine.prefix() / "shots";
    std::filesystem::create_directories(shots);
    // The snapshots bracket the ticks. At 450 one drive has failed and nothing is shown; by 750
    // the second has failed too and the notice is up. It is still there at 5000 and has gone by
    // 6500, before the key ends the run.
    ProgramRun run =
        RunLumisca(machine, {"/s"},
                   "at 450 snapshot first\nat 750 snapshot second\nat 5000 snapshot still\n"
                   "at 6500 snapshot gone\nat 6600 key SPACE\n",
                   shots);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(saver_test::YellowPixels(shots / "first.png"), 0);
    // Yellow pixels stand for the notice's text. The limit of 500 asks for a good amount of it
    // without depending on the exact shape of the letters.
    EXPECT_GT(saver_test::YellowPixels(shots / "second.png"), 500);
    EXPECT_GT(saver_test::YellowPixels(shots / "still.png"), 500);
    EXPECT_EQ(saver_test::YellowPixels(shots / "gone.png"), 0);
}

// Without CD-ROM extensions notice 400 comes at the first tick.
TEST(SaverTickTest, TheNoExtensionsNoticeComesAtTheFirstTick) {
    TestMachine machine(saver_test::MachineIni(640, 480, true));
    machine.WriteFile("drive_c/PICS/NARROW.BMP",
                      saver_test::BmpFile(saver_test::StripedPicture(50, 40, 4)));
    WriteWindowsFile("CONTROL.INI", "[Screen Saver.Tavex Lumisca]\n");
    std::filesystem::path shots = machine.prefix() / "shots";
    std::filesystem::create_directories(shots);
    // The first tick falls between the snapshots at 200 and 450, so the notice must be missing in
    // one and present in the other.
    ProgramRun run =
        RunLumisca(machine, {"/s"},
                   "at 200 snapshot before\nat 450 snapshot after\nat 500 key SPACE\n", shots);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(saver_test::YellowPixels(shots / "before.png"), 0);
    EXPECT_GT(saver_test::YellowPixels(shots / "after.png"), 500);
}

}  // namespace
