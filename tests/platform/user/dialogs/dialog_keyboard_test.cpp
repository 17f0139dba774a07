// The dialog keyboard through the machine's input: keys go to the focused control and the
// loop hands them to IsDialogMessage, as a modeless dialog's program loop does.
#include "dialog_fixture.h"

#include <winhost/input.h>

namespace dialog_tests {
namespace {

class KeyboardTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        dialog_ = OpenEveryControl();
        ASSERT_NE(dialog_, nullptr);
        Pump();
    }

    void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (IsWindow(dialog_) && IsDialogMessageA(dialog_, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    void Press(unsigned key, bool shift = false, bool alt = false) {
        if (shift) winhost::InjectKey(VK_SHIFT, true);
        if (alt) winhost::InjectKey(VK_MENU, true);
        winhost::InjectKey(key, true);
        winhost::InjectKey(key, false);
        if (alt) winhost::InjectKey(VK_MENU, false);
        if (shift) winhost::InjectKey(VK_SHIFT, false);
        Pump();
    }

    int FocusId() const { return GetFocus() ? GetDlgCtrlID(GetFocus()) : 0; }

    HWND dialog_ = nullptr;
};

TEST_F(KeyboardTest, TabAndShiftTabGoRoundTheTabStops) {
    ASSERT_EQ(FocusId(), 101);
    const int order[] = {102, 103, 111, 112, 121, 124, 131, 132, 141, IDOK, IDCANCEL, 160, 101};
    for (int id : order) {
        Press(VK_TAB);
        EXPECT_EQ(FocusId(), id);
    }
    Press(VK_TAB, true);
    EXPECT_EQ(FocusId(), 160);
    Press(VK_TAB, true);
    EXPECT_EQ(FocusId(), IDCANCEL);
    // A disabled control is passed over.
    EnableWindow(GetDlgItem(dialog_, 102), FALSE);
    SetFocus(GetDlgItem(dialog_, 101));
    Press(VK_TAB);
    EXPECT_EQ(FocusId(), 103);
}

TEST_F(KeyboardTest, ArrowsStayInsideTheGroupAndChooseRadioButtons) {
    SetFocus(GetDlgItem(dialog_, 121));
    Press(VK_DOWN);
    EXPECT_EQ(FocusId(), 122);
    EXPECT_TRUE(SawCommand(122, BN_CLICKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog_, 122), BST_CHECKED);  // the program checked it
    Press(VK_RIGHT);
    EXPECT_EQ(FocusId(), 123);
    Press(VK_DOWN);  // wraps inside 121..123; 124 starts the next group
    EXPECT_EQ(FocusId(), 121);
    Press(VK_UP);
    EXPECT_EQ(FocusId(), 123);
    // In an edit the arrows move the caret, not the focus.
    SetFocus(GetDlgItem(dialog_, 101));
    Press(VK_DOWN);
    EXPECT_EQ(FocusId(), 101);
}

TEST_F(KeyboardTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
    Press(VK_RETURN);
    EXPECT_TRUE(SawCommand(IDOK, BN_CLICKED));  // the dialog ends (and goes) on OK
    EXPECT_FALSE(IsWindow(dialog_));

    dialog_ = OpenEveryControl();
    SendMessageA(dialog_, DM_SETDEFID, 160, 0);
    Seen().commands.clear();
    Press(VK_RETURN);
    EXPECT_TRUE(SawCommand(160, BN_CLICKED));
    // On a push button, Enter presses that button.
    SetFocus(GetDlgItem(dialog_, IDCANCEL));
    Seen().commands.clear();
    Press(VK_RETURN);
    EXPECT_TRUE(SawCommand(IDCANCEL, BN_CLICKED));

    dialog_ = OpenEveryControl();
    EnableWindow(GetDlgItem(dialog_, IDOK), FALSE);
    Seen().commands.clear();
    Press(VK_RETURN);  // a disabled default button does nothing
    EXPECT_FALSE(SawCommand(IDOK, BN_CLICKED));
    Press(VK_ESCAPE);
    EXPECT_TRUE(SawCommand(IDCANCEL, BN_CLICKED));
}

TEST_F(KeyboardTest, AltWithAMnemonic) {
    Press('P', false, true);  // "&Password:" hands the focus to its edit
    EXPECT_EQ(FocusId(), 102);
    Press('A', false, true);  // "R&andom" is clicked
    EXPECT_EQ(FocusId(), 111);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, 111), BST_CHECKED);
    Press('S', false, true);  // "Ne&sted..." is pressed
    EXPECT_TRUE(SawCommand(160, BN_CLICKED));
    // On a button, which takes no characters, the bare letter is a mnemonic too.
    SetFocus(GetDlgItem(dialog_, IDOK));
    Press('M');
    EXPECT_EQ(FocusId(), 124);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, 124), BST_CHECKED);
    // In an edit it is typed.
    SetFocus(GetDlgItem(dialog_, 101));
    Press('M');
    char text[8] = {0};
    GetDlgItemTextA(dialog_, 101, text, sizeof text);
    EXPECT_STREQ(text, "m");
}

}  // namespace
}  // namespace dialog_tests
