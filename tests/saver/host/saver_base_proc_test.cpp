// The saver window's default handling, in this process: what it refuses, what it swallows
// while a close decision is under way, and the cursor nudge.
#include <gtest/gtest.h>

#include <win/windows.h>
#include <winhost/clock.h>
#include <winhost/module_registry.h>
#include <winhost/testing.h>
#include <winhost/testing_user.h>

#include "host/lumisca.h"
#include "common/saver_globals.h"
#include "host/close_path.h"
#include "password/password.h"
#include "saver_test_support.h"

using winhost::testing::TestMachine;

namespace {

// Every message goes straight to SaverBaseProc, so the tests see its answers with no other window
// procedure in front.
LRESULT CALLBACK BaseOnly(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return SaverBaseProc(window, message, wParam, lParam);
}

// The filter takes WM_CLOSE alone, and PM_NOREMOVE leaves it in the queue, so a posted close is
// seen without being carried out and the window still exists afterwards.
bool CloseQueued(HWND window) {
    MSG message;
    return PeekMessage(&message, window, WM_CLOSE, WM_CLOSE, PM_NOREMOVE) != FALSE;
}

class SaverBaseProcTest : public ::testing::Test {
  protected:
    // The globals set here outlast a single test, so each test starts with no close decision under
    // way and no mouse origin recorded.
    void SetUp() override {
        winhost::ClockSetVirtual(true);
        winhost::testing::UseScript({});
        saverInstance = winhost::ProgramInstance();
        lstrcpy(saverSection, saver_test::kSaverSection);
        LoadPasswordTexts();
        closeCheckActive = 0;
        mouseOriginSet = 0;
        WNDCLASS windowClass = {};
        windowClass.lpfnWndProc = BaseOnly;
        windowClass.lpszClassName = "SaverBaseTest";
        RegisterClass(&windowClass);
        window = CreateWindowEx(WS_EX_TOPMOST, "SaverBaseTest", "", WS_POPUP | WS_VISIBLE, 0, 0,
                                640, 480, nullptr, nullptr, saverInstance, nullptr);
        saverWindow = window;
        SetFocus(window);
    }
    void TearDown() override {
        // Some tests end with the flag still at 1, which would make the next one's input be
        // swallowed.
        closeCheckActive = 0;
        saverWindow = nullptr;
    }
    TestMachine machine;
    HWND window = nullptr;
};

TEST_F(SaverBaseProcTest, NeitherTheSystemMenusCloseNorAnotherSaverTakeEffect) {
    EXPECT_EQ(SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_EQ(SendMessage(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    // A close that was only posted would be dispatched here, so the window check below covers a
    // delayed close as well as an immediate one.
    winhost::testing::PumpMessages();
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(closeCheckActive, 0);
}

TEST_F(SaverBaseProcTest, AKeyPostsTheCloseAndLeavesTheDecisionMade) {
    SendMessage(window, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(CloseQueued(window));
    EXPECT_EQ(closeCheckActive, 1);
}

TEST_F(SaverBaseProcTest, InputDuringADecisionIsSwallowed) {
    closeCheckActive = 1;
    EXPECT_EQ(SendMessage(window, WM_KEYDOWN, VK_SPACE, 0), 0);
    EXPECT_EQ(SendMessage(window, WM_LBUTTONDOWN, 0, 0), 0);
    EXPECT_FALSE(CloseQueued(window));
}

TEST_F(SaverBaseProcTest, DeactivationIsRefusedUnlessADecisionIsUnderWay) {
    // A zero answer to WM_NCACTIVATE with FALSE tells Windows to keep the window active; nonzero
    // lets the change go on.
    EXPECT_EQ(SendMessage(window, WM_NCACTIVATE, FALSE, 0), 0);
    closeCheckActive = 1;
    EXPECT_NE(SendMessage(window, WM_NCACTIVATE, FALSE, 0), 0);
}

TEST_F(SaverBaseProcTest, TheUserSwitchingAwayClosesTheSaver) {
    SetCursorPos(100, 100);
    // The recorded origin lies 90 pixels from the cursor on each axis when the other application
    // is activated.
    mouseOriginSet = 1;
    mouseOrigin = {10, 10};
    winhost::testing::ActivateOtherApplication();
    EXPECT_TRUE(CloseQueued(window));
}

TEST_F(SaverBaseProcTest, WithoutACallableInstanceForThePromptTheSaverGoesOn) {
    saver_test::WriteWindowsFile(
        "CONTROL.INI", std::string("[") + saver_test::kSaverSection + "]\nPWProtected=1\n");
    // The failure is switched on just before the key and off right after it, so it is confined to
    // this message. PWProtected=1 is what makes the close need the prompt.
    winhost::testing::FailProcInstance(1);
    SendMessage(window, WM_KEYDOWN, VK_SPACE, 0);
    winhost::testing::FailProcInstance(0);
    // The decision is given up completely: no close is queued, and the flag is back at 0, since a
    // 1 would swallow all later keys and buttons.
    EXPECT_FALSE(CloseQueued(window));
    EXPECT_EQ(closeCheckActive, 0);
    EXPECT_EQ(GetFocus(), window);
}

TEST_F(SaverBaseProcTest, AButtonNudgesTheCursorUpAndToOneSide) {
    struct Case {
        int x, y, endX, endY;
    } cases[] = {{100, 100, 101, 99}, {639, 479, 638, 478}, {639, 100, 640, 99}, {0, 0, 1, -1}};
    for (const Case& c : cases) {
        closeCheckActive = 1;  // only the nudge matters here
        SetCursorPos(c.x, c.y);
        SendMessage(window, WM_RBUTTONDOWN, 0, 0);
        POINT at;
        GetCursorPos(&at);
        // The table holds the end point before clamping: 640,99 becomes 639,99 and 1,-1 becomes
        // 1,0.
        POINT expected = {c.endX, c.endY};
        // The cursor stays on the screen.
        expected.x = std::max<LONG>(0, std::min<LONG>(639, expected.x));
        expected.y = std::max<LONG>(0, std::min<LONG>(479, expected.y));
        EXPECT_EQ(at.x, expected.x) << c.x << "," << c.y;
        EXPECT_EQ(at.y, expected.y) << c.x << "," << c.y;
    }
}

TEST_F(SaverBaseProcTest, TheCursorIsHiddenOverTheSaver) {
    // A visible cursor is set first, so the null found below must come from the message.
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    SendMessage(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), nullptr);
}

}  // namespace
