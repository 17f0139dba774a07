// GetQueueStatus: the high word says what is in the queue, the low word what arrived since
// the queue was last asked; under the virtual clock each query moves time by one step and
// delivers scripted input that has come due.
#include <win/windows.h>
#include <winhost/clock.h>
#include <winhost/input.h>
#include <winhost/script.h>
#include <winhost/testing_user.h>

#include "recorder.h"

namespace {

using QueueStatus = RecorderTest;

TEST_F(QueueStatus, ArrivedAndPresent) {
    HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    Pump();
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);

    winhost::InjectKey('K', true);
    EXPECT_EQ(GetQueueStatus(QS_KEY), (DWORD)MAKELONG(QS_KEY, QS_KEY));
    EXPECT_EQ(GetQueueStatus(QS_KEY), (DWORD)MAKELONG(0, QS_KEY));  // still there, not new
    // A kind that was not asked for is not reported, nor forgotten.
    winhost::InjectMouseMove(5, 5);
    EXPECT_EQ(GetQueueStatus(QS_KEY), (DWORD)MAKELONG(0, QS_KEY));
    EXPECT_EQ(GetQueueStatus(QS_MOUSE), (DWORD)MAKELONG(QS_MOUSEMOVE, QS_MOUSEMOVE));
    winhost::InjectButton(0, true, 5, 5);
    EXPECT_EQ(GetQueueStatus(QS_INPUT),
              (DWORD)MAKELONG(QS_MOUSEBUTTON, QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON));
    Pump();
    EXPECT_EQ(GetQueueStatus(QS_INPUT), 0u);

    PostMessage(w, WM_USER, 0, 0);
    EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE), (DWORD)MAKELONG(QS_POSTMESSAGE, QS_POSTMESSAGE));
    InvalidateRect(w, NULL, FALSE);
    EXPECT_EQ(GetQueueStatus(QS_PAINT), (DWORD)MAKELONG(QS_PAINT, QS_PAINT));
    SetTimer(w, 1, 100, NULL);
    EXPECT_EQ(GetQueueStatus(QS_TIMER), 0u);
    winhost::ClockAdvanceTo(winhost::ClockNow() + 100);
    EXPECT_EQ(GetQueueStatus(QS_TIMER), (DWORD)MAKELONG(QS_TIMER, QS_TIMER));
    EXPECT_EQ(GetQueueStatus(QS_TIMER), (DWORD)MAKELONG(0, QS_TIMER));
}

TEST_F(QueueStatus, TakingAMessageForgetsWhatArrived) {
    HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    Pump();
    winhost::InjectKey('K', true);
    PostMessage(w, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, NULL, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(GetQueueStatus(QS_KEY), (DWORD)MAKELONG(0, QS_KEY));
    EXPECT_TRUE(GetInputState());
}

TEST_F(QueueStatus, APollingLoopSeesAScriptedKeyWhenItComesDue) {
    Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    Pump();
    winhost::Script script;
    winhost::ScriptEvent key;
    key.at = 1000;
    key.kind = winhost::ScriptEvent::Kind::Key;
    key.virtualKey = VK_SPACE;
    script.events.push_back(key);
    winhost::testing::UseScript(script);
    uint64_t start = winhost::ClockNow();
    // A long step that polls the queue, as the saver's decoders do.
    int polls = 0;
    while ((LOWORD(GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON)) & QS_KEY) == 0 &&
           polls < 5000)
        ++polls;
    EXPECT_EQ(winhost::ClockNow(), 1000u);
    EXPECT_EQ((uint64_t)polls, 1000u - start - 1);
}

TEST_F(QueueStatus, EveryPeekMovesTimeByOneStep) {
    uint64_t before = winhost::ClockNow();
    MSG msg;
    PeekMessage(&msg, NULL, 0, 0, PM_NOREMOVE);
    PeekMessage(&msg, NULL, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(winhost::ClockNow(), before + 2 * winhost::kVirtualStepMs);
}

}  // namespace
