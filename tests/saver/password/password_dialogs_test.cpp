// The Change Password dialog as the configuration dialog opens it: its enabling rules, what
// it stores, its two message boxes, and F1 through the saver's message-filter hook.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <win/windows.h>
#include <winhost/clock.h>
#include <winhost/desktop.h>
#include <winhost/input.h>
#include <winhost/module_registry.h>
#include <winhost/script.h>
#include <winhost/transcript.h>

#include "host/lumisca.h"
#include "password/password.h"
#include "password/password_encoding.h"
#include "common/proc_cast.h"
#include "common/saver_globals.h"
#include "resources/lumisca_ids.h"
#include "saver_test_support.h"

using saver_test::LinesWith;
using saver_test::WindowsFileText;
using saver_test::WriteWindowsFile;
using winhost::testing::TestMachine;

namespace {

// The text is taken by value because EncodePassword works in place on the characters it is given.
std::string Encoded(std::string text) {
    EncodePassword(text.data());
    return text;
}

// Enabled state of the dialog's controls, after WM_INITDIALOG and after the last
// notification from one of the password edits.
struct Observed {
    std::map<int, bool> afterInit;
    std::map<int, bool> last;
};
// Global because the dialog procedure is a plain function with no access to the fixture; SetUp
// clears it so that no states carry over from an earlier test.
Observed observed;

std::map<int, bool> EnabledStates(HWND dialog) {
    std::map<int, bool> states;
    for (int id : {ID_OLD_LABEL, ID_OLD_PASSWORD, ID_NEW_LABEL, ID_NEW_PASSWORD, ID_RETYPE_LABEL,
                   ID_RETYPE_PASSWORD, IDOK, IDCANCEL}) {
        states[id] = IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
    }
    return states;
}

// Stands in front of the real dialog procedure. The message is passed on first, so the recorded
// states are those after the dialog has reacted, and the result is returned unchanged.
// Notifications from the retype field are not recorded.
INT_PTR CALLBACK Recorder(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR result = DLGCHANGEPASSWORD(dialog, message, wParam, lParam);
    if (message == WM_INITDIALOG) observed.afterInit = EnabledStates(dialog);
    if (message == WM_COMMAND &&
        (LOWORD(wParam) == ID_OLD_PASSWORD || LOWORD(wParam) == ID_NEW_PASSWORD)) {
        observed.last = EnabledStates(dialog);
    }
    return result;
}

// Sets up the globals that the dialog and the help hook work with, runs the dialog modally under a
// script, and reads the outcome back from CONTROL.INI.
class ChangePasswordTest : public ::testing::Test {
  protected:
    void SetUp() override {
        winhost::ClockSetVirtual(true);
        saverInstance = winhost::ProgramInstance();
        // The section name must be in place before the registration below, which uses it as the
        // name of the message.
        lstrcpy(saverSection, saver_test::kSaverSection);
        LoadPasswordTexts();
        // Registered messages lie between 0xC000 and 0xFFFF, so the cast to 16 bits loses nothing.
        helpMessage = static_cast<uint16_t>(RegisterWindowMessage(saverSection));
        hook = ProcCast<HOOKPROC>(HelpKeyFilter);
        // A WH_MSGFILTER hook sees the messages of a dialog's own modal loop, which is how F1 can
        // be caught although DialogBox does not return until the end. The previous hook is kept in
        // nextHelpHook.
        nextHelpHook = SetWindowsHook(WH_MSGFILTER, hook);
        helpStarted = 0;
        observed = {};
    }
    // Removal needs the same procedure pointer that was installed, hence the hook member.
    void TearDown() override { UnhookWindowsHook(WH_MSGFILTER, hook); }

    // Runs the dialog with a script whose "+N" times count from now.
    INT_PTR RunDialog(std::string script) {
        uint64_t now = winhost::ClockNow();
        // With the clock at 100, "at +2000 key" becomes "at 2100 key". The search can resume at
        // the same position because the rewritten text no longer contains "at +".
        for (size_t at = script.find("at +"); at != std::string::npos;
             at = script.find("at +", at)) {
            size_t end = script.find(' ', at + 4);
            uint64_t offset = std::stoull(script.substr(at + 4, end - at - 4));
            script.replace(at, end - at, "at " + std::to_string(now + offset));
        }
        std::string message;
        auto parsed = winhost::ParseScript(script, "test", &message);
        EXPECT_TRUE(parsed.has_value()) << message;
        // The script has to be installed before DialogBox, which blocks until the dialog has
        // ended.
        if (parsed) winhost::InstallScript(*parsed);
        return DialogBox(saverInstance, MAKEINTRESOURCE(DLG_CHANGEPASSWORD), nullptr, Recorder);
    }

    std::string StoredPassword() {
        auto entries = saver_test::SectionEntries(WindowsFileText("CONTROL.INI"), "ScreenSaver");
        for (auto& [key, value] : entries)
            if (key == "Password") return value;
        return "<none>";
    }

    // As a member it is destroyed after TearDown, so the hook is removed while the machine still
    // exists.
    TestMachine machine;
    HOOKPROC hook = nullptr;
};

TEST_F(ChangePasswordTest, WithoutAStoredPasswordOnlyTheNewFieldsAreOpen) {
    // The script fills 105 and 106 and presses 1, the value of IDOK. The two texts differ in case
    // only and are still accepted as equal.
    INT_PTR result =
        RunDialog("when dialog 2000\n  set 105 \"Abc\"\n  set 106 \"aBC\"\n  press 1\nend\n");
    EXPECT_EQ(result, TRUE);
    EXPECT_FALSE(observed.afterInit[ID_OLD_PASSWORD]);
    EXPECT_FALSE(observed.afterInit[ID_OLD_LABEL]);
    EXPECT_FALSE(observed.afterInit[IDOK]);
    EXPECT_TRUE(observed.afterInit[ID_NEW_PASSWORD]);
    EXPECT_TRUE(observed.afterInit[ID_RETYPE_PASSWORD]);
    EXPECT_TRUE(observed.last[IDOK]);
    EXPECT_EQ(StoredPassword(), Encoded("abc"));
    // Neither the typed password nor its stored form may show up in the transcript.
    EXPECT_EQ(winhost::TranscriptText().find("Abc"), std::string::npos);
    EXPECT_EQ(winhost::TranscriptText().find(Encoded("abc")), std::string::npos);
}

TEST_F(ChangePasswordTest, WithAStoredPasswordTheNewFieldsWaitForTheOldOne) {
    // The file must be written before the dialog opens, since its first enabled states depend on a
    // stored password.
    WriteWindowsFile("CONTROL.INI", "[ScreenSaver]\nPassword=" + Encoded("old") + "\n");
    INT_PTR result = RunDialog(
        "when dialog 2000\n  set 104 \"OLD\"\n  set 105 \"new\"\n  set 106 \"NEW\"\n  press "
        "1\nend\n");
    EXPECT_EQ(result, TRUE);
    EXPECT_TRUE(observed.afterInit[ID_OLD_PASSWORD]);
    EXPECT_FALSE(observed.afterInit[ID_NEW_PASSWORD]);
    EXPECT_FALSE(observed.afterInit[ID_NEW_LABEL]);
    EXPECT_FALSE(observed.afterInit[ID_RETYPE_PASSWORD]);
    EXPECT_FALSE(observed.afterInit[ID_RETYPE_LABEL]);
    // Typing the old password is what opens the new fields; "OLD" matches the stored "old" because
    // case is ignored.
    EXPECT_TRUE(observed.last[ID_NEW_PASSWORD]);
    EXPECT_EQ(StoredPassword(), Encoded("new"));
}

TEST_F(ChangePasswordTest, AnEmptyNewPasswordTurnsThePasswordOff) {
    WriteWindowsFile("CONTROL.INI", "[ScreenSaver]\nPassword=" + Encoded("old") + "\n");
    // Fields 105 and 106 are left alone, so both new passwords are empty and match.
    EXPECT_EQ(RunDialog("when dialog 2000\n  set 104 \"old\"\n  press 1\nend\n"), TRUE);
    EXPECT_EQ(StoredPassword(), "");
}

TEST_F(ChangePasswordTest, AWrongOldPasswordIsToldAndTheDialogStays) {
    WriteWindowsFile("CONTROL.INI", "[ScreenSaver]\nPassword=" + Encoded("old") + "\n");
    INT_PTR result = RunDialog(
        "when dialog 2000\n  set 104 \"bad\"\n  set 105 \"x\"\n  set 106 \"x\"\n  press 1\nend\n"
        "when messagebox \"Change Password\" press ok\n"
        "at +2000 key ESCAPE\n");
    // FALSE comes from the Escape at +2000: the dialog was still open after the message box had
    // been answered.
    EXPECT_EQ(result, FALSE);
    auto boxes = LinesWith(winhost::TranscriptText(), "messagebox caption=\"Change Password\"");
    // This must be an ASSERT, because the next line indexes the first element.
    ASSERT_EQ(boxes.size(), 1u) << winhost::TranscriptText();
    EXPECT_NE(boxes[0].find("The value for Old Password is not correct."), std::string::npos);
    EXPECT_EQ(StoredPassword(), Encoded("old"));
    // The fields were emptied and the new ones closed again.
    EXPECT_FALSE(observed.last[ID_NEW_PASSWORD]);
}

TEST_F(ChangePasswordTest, MismatchedNewPasswordsAreTold) {
    INT_PTR result = RunDialog(
        "when dialog 2000\n  set 105 \"one\"\n  set 106 \"two\"\n  press 1\nend\n"
        "when messagebox \"Change Password\" press ok\n"
        "at +2000 key ESCAPE\n");
    EXPECT_EQ(result, FALSE);
    auto boxes = LinesWith(winhost::TranscriptText(), "messagebox caption=\"Change Password\"");
    ASSERT_EQ(boxes.size(), 1u) << winhost::TranscriptText();
    EXPECT_NE(boxes[0].find("do not match"), std::string::npos);
    EXPECT_EQ(StoredPassword(), "<none>");
}

TEST_F(ChangePasswordTest, F1AsksForTheSameHelpAsTheHelpButton) {
    // No "when help start" line is given, so the viewer does not start and the dialog reports that
    // in a message box. The script closes the box and Escape then ends the dialog.
    INT_PTR result = RunDialog(
        "when dialog 2000\n  set 105 \"x\"\nend\n"
        "when messagebox \"Tavex Lumisca\" press ok\n"
        "at +500 key F1\n"
        "at +1000 key ESCAPE\n");
    EXPECT_EQ(result, FALSE);
    const std::string& transcript = winhost::TranscriptText();
    // The request for the topic is logged even though the viewer fails to start.
    auto help = LinesWith(transcript, "help context file=\"control.hlp\" context=9000");
    EXPECT_EQ(help.size(), 1u) << transcript;
    auto boxes = LinesWith(transcript, "messagebox caption=\"Tavex Lumisca\"");
    ASSERT_EQ(boxes.size(), 1u) << transcript;
    EXPECT_NE(boxes[0].find("Not enough memory to start Help."), std::string::npos);
    EXPECT_EQ(helpStarted, 0);
}

TEST_F(ChangePasswordTest, AStartedHelpViewerIsToldToQuit) {
    // Here "when help start" lets the viewer start, so helpStarted becomes 1 and closing the
    // dialog with 2, the value of IDCANCEL, must send one quit request.
    INT_PTR result = RunDialog(
        "when help start\n"
        "when dialog 2000\n  click 109\n  press 2\nend\n");
    EXPECT_EQ(result, FALSE);
    EXPECT_EQ(helpStarted, 1);
    EXPECT_TRUE(LinesWith(winhost::TranscriptText(), "messagebox").empty());
    EXPECT_EQ(LinesWith(winhost::TranscriptText(), "help quit").size(), 1u)
        << winhost::TranscriptText();
}

// A desktop a person sees, where the user presses F1, then Escape (which closes the help
// window, as it has the focus), then Escape again (which cancels the dialog).
class KeysDesktop : public winhost::Desktop {
  public:
    // Each call sends one key, pressed and released, until all three are used. The title is read
    // before the next key goes out: the first call sends F1, the second finds the help window and
    // notes its title before its Escape closes it, and the third sends Escape to the dialog. The
    // timeout is ignored.
    bool Wait(uint64_t) override {
        static const UINT keys[] = {VK_F1, VK_ESCAPE, VK_ESCAPE};
        if (HWND help = FindWindowA("WinhostHelp", nullptr)) {
            char text[128] = {};
            GetWindowTextA(help, text, sizeof text);
            helpTitle = text;
        }
        if (pressed < 3) {
            winhost::InjectKey(keys[pressed], true);
            winhost::InjectKey(keys[pressed], false);
            ++pressed;
        }
        return true;
    }
    void Poll() override {}
    void Present() override {}
    int pressed = 0;
    std::string helpTitle;
};

TEST_F(ChangePasswordTest, OnAScreenHelpShowsThePasswordTopicOfTheShippedHelpFile) {
    std::ifstream shipped(LUMISCA_HELP_FILE, std::ios::binary);
    ASSERT_TRUE(shipped);
    std::string text((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    // Stored under the name that the dialog asks for, as the expected transcript line shows.
    WriteWindowsFile("CONTROL.HLP", text);
    auto desktop = std::make_unique<KeysDesktop>();
    // Ownership moves to winhost in the next line, so this plain pointer is the way to read the
    // results. It may be used only until the desktop is replaced at the end.
    KeysDesktop* keys = desktop.get();
    winhost::SetDesktop(std::move(desktop));
    INT_PTR result =
        DialogBox(saverInstance, MAKEINTRESOURCE(DLG_CHANGEPASSWORD), nullptr, Recorder);
    EXPECT_EQ(result, FALSE);
    EXPECT_EQ(keys->pressed, 3);
    EXPECT_EQ(helpStarted, 1);
    EXPECT_EQ(keys->helpTitle, "Changing the Screen Saver Password");
    EXPECT_TRUE(LinesWith(winhost::TranscriptText(), "messagebox").empty());
    EXPECT_EQ(LinesWith(winhost::TranscriptText(),
                        "help context file=\"control.hlp\" context=9000 result=1")
                  .size(),
              1u)
        << winhost::TranscriptText();
    // The checks above are EXPECTs, which do not leave the test, so this line is reached even
    // after a failed one.
    winhost::SetDesktop(nullptr);
}

}  // namespace
