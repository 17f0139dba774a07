// The test API that does what a script does, without a file.
#include <winhost/testing_user.h>

#include <algorithm>

#include <winhost/clock.h>
#include <winhost/desktop.h>

#include "desktop/script_player.h"
#include "user/window_table.h"

namespace winhost::testing {

void UseScript(Script script) {
    // A false answer means this desktop did not take the script, so a headless one replaces it and
    // gets the same script.
    if (CurrentDesktop().PlayScript(script)) return;
    SetDesktop(MakeHeadlessDesktop());
    CurrentDesktop().PlayScript(script);
}

void AdvanceTime(uint64_t ms) {
    // The clock moves first, so that events due at the new time are delivered too. No message loop
    // runs here.
    ClockAdvanceTo(ClockNow() + ms);
    DeliverDueScriptEvents(ClockNow());
}

void ActivateOtherApplication() {
    user::DeactivateApplication(true);
}

void FailProcInstance(int n) {
    user::SetProcInstanceFailure(n);
}

// The result counts dispatched messages, so the WM_QUIT that stops the loop is not in it.
int PumpMessages() {
    int count = 0;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // left for the loop that ends
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        ++count;
    }
    return count;
}

int RunMessageLoop(uint64_t untilMs) {
    MSG msg;
    for (;;) {
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        uint64_t now = ClockNow();
        if (now >= untilMs) return -1;
        uint64_t next = std::min({untilMs, user::NextTimerDue(nullptr), NextScriptEventTime()});
        // The clock jumps to the nearest due time: at 100, with a limit of 500 and a timer at 150,
        // it goes to 150. A due time already reached still moves it by 1, so the loop gets to
        // untilMs.
        if (next <= now) next = now + 1;
        ClockAdvanceTo(next);
        DeliverDueScriptEvents(ClockNow());
    }
}

}  // namespace winhost::testing
