// The configuration dialog run as a person would: `lumisca /c` headless, the dialog answered
// by a script, then control.ini and lumisca.ini looked at.
#include <gtest/gtest.h>

#include <string>

#include <winhost/testing.h>

#include <win/dos.h>

#include "saver_test_support.h"

namespace {

using saver_test::RunLumisca;
using saver_test::SectionEntries;
using saver_test::WindowsFileText;
using saver_test::WriteWindowsFile;

// Gives the value of the first entry with this name. An absent key comes back as "<missing>", so a
// test can tell an option that was never written from one written empty.
std::string Value(const std::string& ini, const std::string& section, const std::string& key) {
    for (const auto& [name, value] : SectionEntries(ini, section))
        if (name == key) return value;
    return "<missing>";
}

// gtest builds a new fixture for each TEST_F, so each test starts with its own machine and has to
// write the ini entries it relies on before it calls Configure.
class ConfigureDialogTest : public ::testing::Test {
  protected:
    // The script has to carry the dialog through to its closing button. Callers check for status 1
    // first, because the ini files say little about a run that stopped partway.
    saver_test::ProgramRun Configure(const std::string& answers) {
        return RunLumisca(machine, {"/c"}, answers);
    }
    // Reads the file again on each call, so a check made after Configure sees what the run left
    // behind.
    std::string Options() { return WindowsFileText("control.ini"); }
    std::string Option(const std::string& key) {
        return Value(Options(), saver_test::kSaverSection, key);
    }
    std::string Catalog() { return WindowsFileText("lumisca.ini"); }

    winhost::testing::TestMachine machine;
};

// Starts without saver options in control.ini, so each value checked below comes from this one
// run.
TEST_F(ConfigureDialogTest, OkReadsEveryFieldAndWritesTheOptions) {
    auto run = Configure(
        "when dialog 2003\n"
        "  uncheck 519\n  check 506\n  check 2004\n  check 534\n  check 530\n"
        "  click 527\n  click 533\n"
        "  set 522 \"12\"\n  set 524 \"320\"\n  set 520 \"C:\\PICS\"\n"
        "  click 111\n"
        "  press 1\n"
        "end\n");
    ASSERT_EQ(run.status, 1) << run.errors << run.transcript;
    EXPECT_EQ(Option("SlideTime"), "12");
    EXPECT_EQ(Option("SmallestBitmap"), "320");
    // A radio group is stored as the id of the chosen button: clicking 527 gives ViewMode=527, and
    // clicking 533 gives PcdSizeMode=533.
    EXPECT_EQ(Option("ViewMode"), "527");
    EXPECT_EQ(Option("PcdSizeMode"), "533");
    EXPECT_EQ(Option("Random"), "TRUE");
    EXPECT_EQ(Option("ShowFileName"), "TRUE");
    EXPECT_EQ(Option("Blackandwhite"), "TRUE");
    EXPECT_EQ(Option("ShowDescription"), "TRUE");
    // 519 is the one box the script unchecks, which shows that a cleared box is written as FALSE
    // and not left out.
    EXPECT_EQ(Option("Transitions"), "FALSE");
    EXPECT_EQ(Option("FallbackPath"), "C:\\PICS");
    // Password protection is stored as 1, where the other check boxes use TRUE and FALSE.
    EXPECT_EQ(Option("PWProtected"), "1");
}

// The two number fields treat empty text differently: the time keeps its stored 9, while the
// smallest width drops from 50 to 1. Both starting values differ from 1, so keeping a value and
// falling back to 1 can't be confused.
TEST_F(ConfigureDialogTest, EmptiedNumberFieldsKeepTheTimeAndGiveWidthOne) {
    WriteWindowsFile("control.ini", std::string("[") + saver_test::kSaverSection +
                                        "]\nSlideTime=9\nSmallestBitmap=50\n");
    auto run = Configure("when dialog 2003\n  set 522 \"\"\n  set 524 \"\"\n  press 1\nend\n");
    ASSERT_EQ(run.status, 1) << run.errors;
    EXPECT_EQ(Option("SlideTime"), "9");
    EXPECT_EQ(Option("SmallestBitmap"), "1");
}

// Two steps down from 1 would reach -1 without a lower limit, but the time stays at 1. One step up
// takes the width from 5 to 6.
TEST_F(ConfigureDialogTest, SpinButtonsStepByOneAndStopAtOne) {
    WriteWindowsFile("control.ini", std::string("[") + saver_test::kSaverSection +
                                        "]\nSlideTime=1\nSmallestBitmap=5\n");
    auto run = Configure(
        "when dialog 2003\n  scroll 523 down\n  scroll 523 down\n  scroll 525 up\n  press "
        "1\nend\n");
    ASSERT_EQ(run.status, 1) << run.errors;
    EXPECT_EQ(Option("SlideTime"), "1");
    EXPECT_EQ(Option("SmallestBitmap"), "6");
}

// With Wave=NONE in system.ini, the stored SoundMode 116 is replaced by 113 although the dialog is
// cancelled, so this correction doesn't wait for OK.
TEST_F(ConfigureDialogTest, NoWaveDriverForcesNoSoundEvenOnCancel) {
    WriteWindowsFile("system.ini", "[drivers]\nWave=NONE\n");
    WriteWindowsFile("control.ini",
                     std::string("[") + saver_test::kSaverSection + "]\nSoundMode=116\n");
    auto run = Configure("when dialog 2003\n  press 2\nend\n");
    ASSERT_EQ(run.status, 1) << run.errors;
    EXPECT_EQ(Option("SoundMode"), "113");
}

// The typed 44 is dropped, and no default takes its place: SlideTime is still absent from
// control.ini.
TEST_F(ConfigureDialogTest, CancelWritesNothingWhenNothingChanged) {
    auto run = Configure("when dialog 2003\n  set 522 \"44\"\n  press 2\nend\n");
    ASSERT_EQ(run.status, 1) << run.errors;
    EXPECT_EQ(Option("SlideTime"), "<missing>");
}

TEST_F(ConfigureDialogTest, SubDialogsChangeTheSettingsOnOk) {
    // The clicks on 112 and 1132 bring up the two sub-dialogs, and each is answered by its own
    // block. The main block's press 2 comes after both.
    auto run = Configure(
        "when dialog 2003\n  click 112\n  click 1132\n  press 2\nend\n"
        "when dialog PREFBOX\n  click 119\n  press 1\nend\n"
        "when dialog OFFICEBOX\n  uncheck 1114\n  uncheck 1122\n  press 1\nend\n");
    ASSERT_EQ(run.status, 1) << run.errors << run.transcript;
    // Confirmed in the sub-dialogs, so written although the main dialog was cancelled.
    EXPECT_EQ(Option("SoundMode"), "119");
    // The unchecked ids 1114 and 1122 come out as cat2 and cat10, eight apart in both numberings.
    EXPECT_EQ(Option("cat2"), "FALSE");
    EXPECT_EQ(Option("cat10"), "FALSE");
    // This box was not touched, yet it is written: OK in the sub-dialog stores the checked
    // categories as well as the cleared ones.
    EXPECT_EQ(Option("cat1"), "TRUE");
}

TEST_F(ConfigureDialogTest, ExclusionIsSavedWhenTheTitleChanges) {
    WriteWindowsFile("lumisca.ini",
                     "[A_DISC]\nScanned=complete\n\\=4\n\\PICS\\TRIP=7\n[B_DISC]\n\\X=1\n");
    // Choosing another title in 504 is what saves the mark, so the cancel that follows doesn't
    // undo it.
    auto run = Configure(
        "when dialog 2003\n  select 511 \"\\PICS\\TRIP\"\n  click 2007\n  select 504 \"B_DISC\"\n  "
        "press 2\nend\n");
    ASSERT_EQ(run.status, 1) << run.errors << run.transcript;
    // Exclusion is a "!" put before the folder's key. The count 7, the other entries and their
    // order must stay as they were.
    EXPECT_EQ(Catalog(), "[A_DISC]\nScanned=complete\n\\=4\n!\\PICS\\TRIP=7\n[B_DISC]\n\\X=1\n");
}

// With long file names the lists show a folder by its long name, in every character of it
// (a Cyrillic one too, where the ANSI code page has none); the catalog keeps the 8.3 key it
// was found by. Without them the key is shown, as before.
TEST_F(ConfigureDialogTest, LongFileNamesShowTheFolderByItsLongNameAndKeepItsKey) {
    for (const char* folder : {"PICS", "FOTO"}) {
        const std::string name = std::string(folder) == "PICS" ? "Trip to Rome" : "Фото 2024";
        // Writing a file inside the folder is what brings the folder into being, so the finder has
        // something to report.
        machine.WriteFile(std::string("drive_c/") + folder + "/" + name + "/ONE.BMP", "BM");
        // The folder's 8.3 name, as the finder sees it.
        struct find_t found = {};
        // The search also returns the "." and ".." entries, which have to be skipped to reach the
        // one real folder.
        const std::string pattern = std::string("C:\\") + folder + "\\*.*";
        ASSERT_EQ(_dos_findfirst(pattern.c_str(), _A_SUBDIR, &found), 0u);
        while (found.name[0] == '.') ASSERT_EQ(_dos_findnext(&found), 0u);
        // The short name is taken from the finder and not spelled out, so the test doesn't depend
        // on how it is formed.
        const std::string key = std::string("\\") + folder + "\\" + found.name;
        for (const char* longNames : {"TRUE", "FALSE"}) {
            SCOPED_TRACE(name + " " + longNames);
            WriteWindowsFile("control.ini", std::string("[") + saver_test::kSaverSection +
                                                "]\nLongFileNames=" + longNames + "\n");
            // Written again for each run, since the run before left the key marked with "!".
            WriteWindowsFile("lumisca.ini", "[C:\\]\nScanned=complete\n" + key + "=3\n");
            // The text the script must find in list 511: "\PICS\Trip to Rome" with long names on,
            // the 8.3 key with them off.
            const std::string shown =
                std::string(longNames) == "TRUE" ? std::string("\\") + folder + "\\" + name : key;
            auto run = Configure("when dialog 2003\n  select 511 \"" + shown +
                                 "\"\n  click 2007\n  press 1\nend\n");
            ASSERT_EQ(run.status, 1) << run.errors << run.transcript;
            // The same result is expected for both settings, because the display name must not
            // reach the catalog. Here OK saves the mark, with no change of title.
            EXPECT_EQ(Catalog(), "[C:\\]\nScanned=complete\n!" + key + "=3\n");
        }
    }
}

// Nothing is selected by the script, so the erase acts on the title selected at opening, A_DISC.
// Its entries go with its header, and B_DISC is left unchanged.
TEST_F(ConfigureDialogTest, ErasingTheSelectedCatalogRemovesItsSection) {
    WriteWindowsFile("lumisca.ini", "[A_DISC]\nScanned=complete\n\\=4\n[B_DISC]\n\\X=1\n");
    auto run = Configure("when dialog 2003\n  click 2005\n  press 1\nend\n");
    ASSERT_EQ(run.status, 1) << run.errors;
    EXPECT_EQ(Catalog(), "[B_DISC]\n\\X=1\n");
}

// After an erase the titles are listed afresh: the first remaining one is selected and its
// directories are shown, so a second erase takes that one.
TEST_F(ConfigureDialogTest, AfterAnEraseTheFirstRemainingCatalogIsSelectedAndShown) {
    WriteWindowsFile("lumisca.ini", "[ALPHA]\n\\A=1\n[BETA]\n\\B=2\n");
    // Selecting "\B" can succeed only once the folder list has been refilled from BETA.
    auto run = Configure(
        "when dialog 2003\n  click 2005\n  select 511 \"\\B\"\n  click 2005\n  press 1\nend\n");
    ASSERT_EQ(run.status, 1) << run.errors << run.transcript;
    EXPECT_EQ(Catalog(), "");
}

TEST_F(ConfigureDialogTest, SetPasswordOpensTheChangePasswordDialog) {
    // Protection has to be on beforehand, because button 110 is disabled without it.
    WriteWindowsFile("control.ini",
                     std::string("[") + saver_test::kSaverSection + "]\nPWProtected=1\n");
    auto run = Configure(
        "when dialog 2003\n  click 110\n  press 1\nend\n"
        "when dialog 2000\n  set 105 \"secret\"\n  set 106 \"secret\"\n  press 1\nend\n");
    ASSERT_EQ(run.status, 1) << run.errors << run.transcript;
    EXPECT_NE(run.transcript.find("dialog open 2000"), std::string::npos);
    // The password is looked up in the "ScreenSaver" section, not in the saver's own section like
    // the other options.
    std::string stored = Value(Options(), "ScreenSaver", "Password");
    // Without this check, a password that was never stored would pass the next one, as "<missing>"
    // doesn't contain the typed text either.
    EXPECT_NE(stored, "<missing>");
    EXPECT_EQ(stored.find("secret"), std::string::npos);  // kept encoded, never as typed
    // The script's typed text must not show up in the run's transcript.
    EXPECT_EQ(run.transcript.find("secret"), std::string::npos);
}

}  // namespace

namespace {

TEST(ConfigureDialogWithoutWaveDevice, SystemIniSaysNoneAndNoTrackIsWritten) {
    // Uses a plain TEST because the machine needs its own description, with wave = no, in place of
    // the fixture's default.
    winhost::testing::TestMachine machine(
        "[machine]\nwindows = C:\\WINDOWS\nwave = no\n[drive C]\npath = drive_c\nkind = fixed\n");
    WriteWindowsFile("control.ini",
                     std::string("[") + saver_test::kSaverSection + "]\nSoundMode=117\n");
    auto run = RunLumisca(machine, {"/c"}, "when dialog 2003\n  press 2\nend\n");
    ASSERT_EQ(run.status, 1) << run.errors;
    // The test never writes system.ini, so this entry comes from the machine's setup or the run.
    EXPECT_EQ(Value(WindowsFileText("system.ini"), "drivers", "Wave"), "NONE");
    EXPECT_EQ(Value(WindowsFileText("control.ini"), saver_test::kSaverSection, "SoundMode"), "113");
}

}  // namespace

namespace {

// A step on a disabled control ends a scripted run with 97, which shows the enabling rules.
TEST(ConfigureDialogEnabling, FitToScreenDisablesTransitionsAndBack) {
    winhost::testing::TestMachine machine;
    auto blocked = RunLumisca(machine, {"/c"},
                              "when dialog 2003\n  check 529\n  uncheck 519\n  press 1\nend\n");
    EXPECT_EQ(blocked.status, 97);
    // The error has to name 519, which shows that the run stopped at the transitions box and not
    // at another step.
    EXPECT_NE(blocked.errors.find("519"), std::string::npos) << blocked.errors;

    // Checking and unchecking 529 in one session must enable 519 again, without closing the dialog
    // in between.
    auto freed =
        RunLumisca(machine, {"/c"},
                   "when dialog 2003\n  check 529\n  uncheck 529\n  uncheck 519\n  press 1\nend\n");
    ASSERT_EQ(freed.status, 1) << freed.errors;
    EXPECT_EQ(Value(WindowsFileText("control.ini"), saver_test::kSaverSection, "Transitions"),
              "FALSE");
}

TEST(ConfigureDialogEnabling, SetPasswordFollowsPasswordProtected) {
    winhost::testing::TestMachine machine;
    auto blocked = RunLumisca(machine, {"/c"}, "when dialog 2003\n  click 110\n  press 2\nend\n");
    EXPECT_EQ(blocked.status, 97) << "Set Password is disabled while protection is off";
    // Clicking 111 enables 110 at once, before protection has been saved by OK.
    auto opened = RunLumisca(machine, {"/c"},
                             "when dialog 2003\n  click 111\n  click 110\n  press 2\nend\n"
                             "when dialog 2000\n  press 2\nend\n");
    EXPECT_EQ(opened.status, 1) << opened.errors;
    EXPECT_NE(opened.transcript.find("dialog open 2000"), std::string::npos);
}

}  // namespace
