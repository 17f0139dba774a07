// The message-filter chain as the modal loops call it, the keyboard hook, and procedure
// instances.
#include <win/windows.h>
#include <winhost/hooks.h>
#include <winhost/input.h>
#include <winhost/testing_user.h>

#include "recorder.h"

namespace {

using Hooks = RecorderTest;

// Installs hooks through the Windows calls and checks when winhost runs them and what their
// answers do. The filter procedures append a line to a shared list, so its order shows which hook
// ran first and whether the older one was reached. Hook procedures get no user pointer, which is
// why the list, the handles and the switches that steer the filters live at namespace level. Tests
// clear the list before the step they measure, and unhook what they installed so that the next
// test starts with an empty chain.
std::vector<std::string> calls;
HHOOK firstHook, secondHook, oldStyleHook;
// What SecondFilter answers when secondPassesOn is false; otherwise it is not looked at.
LRESULT secondAnswer;
bool secondPassesOn;

LRESULT CALLBACK FirstFilter(int code, WPARAM wParam, LPARAM lParam) {
    calls.push_back("first " + std::to_string(code));
    // A negative code must be handed on without looking at the message.
    if (code < 0) return CallNextHookEx(firstHook, code, wParam, lParam);
    MSG* msg = (MSG*)lParam;
    // Nonzero means the message is dealt with. Other keys get 0, and the chain ends here because
    // this filter does not pass them on.
    return msg->message == WM_KEYDOWN && msg->wParam == VK_F1 ? 1 : 0;
}

LRESULT CALLBACK SecondFilter(int code, WPARAM wParam, LPARAM lParam) {
    calls.push_back("second " + std::to_string(code));
    if (secondPassesOn) return CallNextHookEx(secondHook, code, wParam, lParam);
    return secondAnswer;
}

// The 16-bit form: SetWindowsHook, and DefHookProc with the value it returned.
LRESULT CALLBACK OldStyleFilter(int code, WPARAM wParam, LPARAM lParam) {
    calls.push_back("old " + std::to_string(code));
    // The old form takes the address of the stored handle, where CallNextHookEx takes the handle
    // itself.
    return DefHookProc(code, wParam, lParam, &oldStyleHook);
}

TEST_F(Hooks, TheNewestFilterRunsFirstAndPassesOn) {
    calls.clear();
    MSG f1 = {};
    f1.message = WM_KEYDOWN;
    f1.wParam = VK_F1;
    EXPECT_FALSE(winhost::CallMessageFilter(&f1, MSGF_DIALOGBOX));  // no hook yet

    firstHook = SetWindowsHookEx(WH_MSGFILTER, FirstFilter, NULL, 0);
    secondHook = SetWindowsHookEx(WH_MSGFILTER, SecondFilter, NULL, 0);
    ASSERT_NE(firstHook, nullptr);
    ASSERT_NE(secondHook, nullptr);
    secondPassesOn = true;
    // SecondFilter has no opinion of its own here: the TRUE is FirstFilter's 1 for F1, carried
    // back through CallNextHookEx.
    EXPECT_TRUE(winhost::CallMessageFilter(&f1, MSGF_DIALOGBOX));
    EXPECT_EQ(calls, (std::vector<std::string>{"second 0", "first 0"}));

    calls.clear();
    MSG other = f1;
    other.wParam = VK_F2;
    EXPECT_FALSE(CallMsgFilter(&other, MSGF_MESSAGEBOX));
    // The number logged is the code given by the caller: MSGF_DIALOGBOX is 0 and MSGF_MESSAGEBOX
    // is 1.
    EXPECT_EQ(calls, (std::vector<std::string>{"second 1", "first 1"}));

    // A hook that answers without passing on hides the older one.
    calls.clear();
    secondPassesOn = false;
    secondAnswer = 1;
    EXPECT_TRUE(winhost::CallMessageFilter(&other, MSGF_DIALOGBOX));
    EXPECT_EQ(calls, (std::vector<std::string>{"second 0"}));

    EXPECT_TRUE(UnhookWindowsHookEx(secondHook));
    // The handle is dead after the first removal, so a second one reports failure.
    EXPECT_FALSE(UnhookWindowsHookEx(secondHook));
    calls.clear();
    EXPECT_TRUE(winhost::CallMessageFilter(&f1, MSGF_DIALOGBOX));
    EXPECT_EQ(calls, (std::vector<std::string>{"first 0"}));

    oldStyleHook = SetWindowsHook(WH_MSGFILTER, OldStyleFilter);
    ASSERT_NE(oldStyleHook, nullptr);
    calls.clear();
    EXPECT_TRUE(winhost::CallMessageFilter(&f1, MSGF_DIALOGBOX));
    EXPECT_EQ(calls, (std::vector<std::string>{"old 0", "first 0"}));
    // The old call names the hook by its kind and procedure, not by a handle.
    EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, OldStyleFilter));
    EXPECT_TRUE(UnhookWindowsHookEx(firstHook));
    calls.clear();
    EXPECT_FALSE(winhost::CallMessageFilter(&f1, MSGF_DIALOGBOX));
    EXPECT_TRUE(calls.empty());
}

HHOOK selfRemoving;
LRESULT CALLBACK RemovesItself(int code, WPARAM wParam, LPARAM lParam) {
    calls.push_back("removes itself");
    // The hook is gone before it passes the message on, so CallNextHookEx must still find the
    // older hook from a handle that was just removed.
    UnhookWindowsHookEx(selfRemoving);
    return CallNextHookEx(selfRemoving, code, wParam, lParam);
}

TEST_F(Hooks, AHookMayRemoveItselfWhileItRuns) {
    calls.clear();
    firstHook = SetWindowsHookEx(WH_MSGFILTER, FirstFilter, NULL, 0);
    selfRemoving = SetWindowsHookEx(WH_MSGFILTER, RemovesItself, NULL, 0);
    MSG f1 = {};
    f1.message = WM_KEYDOWN;
    f1.wParam = VK_F1;
    // RemovesItself only returns what it was given, so TRUE proves that FirstFilter was still
    // reached.
    EXPECT_TRUE(winhost::CallMessageFilter(&f1, MSGF_DIALOGBOX));
    calls.clear();
    EXPECT_TRUE(winhost::CallMessageFilter(&f1, MSGF_DIALOGBOX));
    EXPECT_EQ(calls, (std::vector<std::string>{"first 0"}));
    UnhookWindowsHookEx(firstHook);
}

LRESULT CALLBACK EatsKeyQ(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == 'Q') return 1;
    return CallNextHookEx(NULL, code, wParam, lParam);
}

TEST_F(Hooks, AKeyboardHookCanDiscardAKey) {
    HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HHOOK hook = SetWindowsHookEx(WH_KEYBOARD, EatsKeyQ, NULL, 0);
    Log().clear();
    winhost::InjectKey('Q', true);
    winhost::InjectKey('W', true);
    Pump();
    // Only W arrives: its lParam holds scan code 0x11 and a repeat count of 1.
    EXPECT_EQ(Only({WM_KEYDOWN}), (std::vector<Seen>{{w, WM_KEYDOWN, 'W', 0x00110001}}));
    UnhookWindowsHookEx(hook);
}

std::vector<UINT> hookSaw;
LRESULT CALLBACK SeesMessages(int code, WPARAM wParam, LPARAM lParam) {
    MSG* msg = (MSG*)lParam;
    // Looks at removed messages only; one that is merely peeked at would otherwise be noted again
    // when it is taken.
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        hookSaw.push_back(msg->message);
        if (msg->message == WM_USER) msg->message = WM_USER + 1;  // a hook may change it
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}

TEST_F(Hooks, AGetMessageHookSeesWhatTheQueueHandsOut) {
    HWND w = Make(WS_POPUP, 0, 0, 100, 100);
    hookSaw.clear();
    HHOOK hook = SetWindowsHookEx(WH_GETMESSAGE, SeesMessages, NULL, 0);
    ASSERT_NE(hook, nullptr);
    PostMessage(w, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, NULL, 0, 0, PM_REMOVE));
    // The hook's change reaches the caller, while hookSaw holds the number as it was posted.
    EXPECT_EQ(msg.message, (UINT)(WM_USER + 1));
    EXPECT_EQ(hookSaw, std::vector<UINT>{WM_USER});
    UnhookWindowsHookEx(hook);
    // Hooks that winhost would never call are refused rather than silently kept.
    EXPECT_EQ(SetWindowsHookEx(WH_CBT, SeesMessages, NULL, 0), nullptr);
    EXPECT_EQ(SetWindowsHookEx(WH_JOURNALPLAYBACK, SeesMessages, NULL, 0), nullptr);
}

TEST(ProcInstance, IsTheProcedureUnlessATestMakesItFail) {
    winhost::testing::TestMachine machine;
    FARPROC proc = (FARPROC)(void (*)()) & EatsKeyQ;
    EXPECT_EQ(MakeProcInstance(proc, NULL), proc);
    // The count runs from here: the next call works, the second gives null, and the one after
    // works again.
    winhost::testing::FailProcInstance(2);
    EXPECT_EQ(MakeProcInstance(proc, NULL), proc);
    EXPECT_EQ(MakeProcInstance(proc, NULL), nullptr);
    EXPECT_EQ(MakeProcInstance(proc, NULL), proc);
    FreeProcInstance(proc);
}

}  // namespace
