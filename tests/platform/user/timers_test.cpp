// Timer pacing under the virtual clock: ticks come while the thread waits for messages,
// one at a time, and a step that runs long delays the next tick without piling ticks up.
#include <win/windows.h>
#include <winhost/clock.h>

#include "recorder.h"

namespace {

using Timers = RecorderTest;

std::vector<DWORD> tickTimes;
int longStepAtTick = 0;
uint64_t longStepMs = 0;
int quitAfter = 0;

LRESULT CALLBACK TickProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        tickTimes.push_back((DWORD)winhost::ClockNow());
        int n = (int)tickTimes.size();
        // A long step: the program works (time passes) without looking at its queue.
        if (n == longStepAtTick) winhost::ClockAdvanceTo(winhost::ClockNow() + longStepMs);
        if (n == quitAfter) PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

void RunLoop() {
    MSG msg;
    while (GetMessage(&msg, NULL, 0, 0)) DispatchMessage(&msg);
}

TEST_F(Timers, TicksAtThePeriodAndALongStepDelaysTheNext) {
    struct Case {
        const char* what;
        int longAt;
        uint64_t longMs;
        std::vector<DWORD> expected;
    };
    const Case cases[] = {
        {"steady", 0, 0, {300, 600, 900, 1200, 1500}},
        // The second tick works for 1000 ms: one tick at 1600, then the period again.
        {"a long step", 2, 1000, {300, 600, 1600, 1900, 2200}},
        // A step longer than many periods still gives a single tick after it.
        {"a very long step", 1, 5000, {300, 5300, 5600, 5900, 6200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        winhost::testing::TestMachine fresh;
        winhost::ClockSetVirtual(true);
        WNDCLASS wc;
        std::memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = TickProc;
        wc.lpszClassName = "Ticker";
        ASSERT_NE(RegisterClass(&wc), 0);
        HWND w = CreateWindow("Ticker", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
        tickTimes.clear();
        longStepAtTick = c.longAt;
        longStepMs = c.longMs;
        quitAfter = 5;
        ASSERT_EQ(SetTimer(w, 1, 300, NULL), 1u);
        RunLoop();
        EXPECT_EQ(tickTimes, c.expected);
    }
}

TEST_F(Timers, OnlyOneTimerMessageIsPendingAfterALongStep) {
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    SetTimer(w, 7, 100, NULL);
    winhost::ClockAdvanceTo(1000);  // ten periods pass while the program does not look
    EXPECT_NE(HIWORD(GetQueueStatus(QS_TIMER)) & QS_TIMER, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, NULL, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessage(&msg, NULL, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_TRUE(KillTimer(w, 7));
    EXPECT_FALSE(KillTimer(w, 7));
    winhost::ClockAdvanceTo(5000);
    EXPECT_FALSE(PeekMessage(&msg, NULL, WM_TIMER, WM_TIMER, PM_REMOVE));
}

std::vector<UINT_PTR> procTicks;
void CALLBACK OnTick(HWND window, UINT message, UINT_PTR id, DWORD) {
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(message, (UINT)WM_TIMER);
    procTicks.push_back(id);
}

TEST_F(Timers, ATimerWithoutAWindowCallsItsProcedure) {
    procTicks.clear();
    UINT_PTR id = SetTimer(NULL, 0, 50, OnTick);
    ASSERT_NE(id, 0u);
    UINT_PTR other = SetTimer(NULL, 0, 50, OnTick);
    EXPECT_NE(other, id);
    KillTimer(NULL, other);
    winhost::ClockAdvanceTo(60);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, NULL, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_TIMER);
    DispatchMessage(&msg);
    EXPECT_EQ(procTicks, std::vector<UINT_PTR>{id});
    EXPECT_TRUE(KillTimer(NULL, id));
}

TEST_F(Timers, DestroyingTheWindowKillsItsTimers) {
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    SetTimer(w, 1, 100, NULL);
    DestroyWindow(w);
    winhost::ClockAdvanceTo(1000);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, NULL, 0, 0, PM_REMOVE));
}

TEST_F(Timers, SettingATimerAgainRestartsIt) {
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    SetTimer(w, 1, 100, NULL);
    winhost::ClockAdvanceTo(90);
    SetTimer(w, 1, 100, NULL);  // now due at 190
    winhost::ClockAdvanceTo(150);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, NULL, WM_TIMER, WM_TIMER, PM_REMOVE));
    winhost::ClockAdvanceTo(190);
    EXPECT_TRUE(PeekMessage(&msg, NULL, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(Timers, WaitingWithNothingLeftEndsTheRun) {
    Make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    EXPECT_EXIT(
        {
            MSG msg;
            while (GetMessage(&msg, NULL, 0, 0)) DispatchMessage(&msg);
        },
        ::testing::ExitedWithCode(98), "waits for a message");
}

}  // namespace
