// Modal dialogs: the script's answers acting through the controls, nested dialogs over a
// disabled owner, the message-filter hook and other windows' timers in the modal loop, the
// transcript, and a dialog that the script does not answer.
#include "dialog_fixture.h"

namespace dialog_tests {
namespace {

using DialogBoxTest = DialogTest;

// What dialog 100's procedure read when OK was pressed.
struct Result {
    std::string name, password;
    UINT random = 0, fit = 0, landscape = 0;
    std::string listChoice, comboChoice;
    // Neither 0 nor 42, which NestedProc ends with, nor the -1 of a failed DialogBoxParamA, so a
    // nested dialog that was never opened shows up.
    int nestedResult = -2;
    // Starts as TRUE so that the test's EXPECT_FALSE passes only if NestedProc ran and found its
    // owner disabled.
    BOOL ownerEnabledDuringNested = TRUE;
    std::string nestedText;
};

// Dialog procedures are plain callbacks without an object, so they share this one record with the
// tests. It outlives each test; a test that reads it first assigns a fresh Result.
Result& Got() {
    static Result result;
    return result;
}

// Records the owner's state while opening and the text of edit 201 while closing. OK ends with 42
// and Cancel with 0, so the caller can tell which button arrived.
INT_PTR CALLBACK NestedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        // Read during WM_INITDIALOG, so the owner has to be disabled before the dialog procedure
        // gets this message, not merely once the modal loop runs.
        Got().ownerEnabledDuringNested = IsWindowEnabled(GetWindow(dialog, GW_OWNER));
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        char text[64] = {0};
        GetDlgItemTextA(dialog, 201, text, sizeof text);
        Got().nestedText = text;
        EndDialog(dialog, LOWORD(wParam) == IDOK ? 42 : 0);
        return TRUE;
    }
    return FALSE;
}

// Fills the controls on WM_INITDIALOG, reacts to clicks by control id, and on OK copies every
// control's state into Got(). The dialog's result is the number in edit 103, or 0 on Cancel, so
// the return value itself shows whether the scrolling worked.
INT_PTR CALLBACK EveryControlProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // Added out of alphabetical order. The tests compare the chosen text and not its
            // index, so they hold whether or not the list sorts.
            for (const char* text : {"cherry", "apple", "banana"})
                SendDlgItemMessageA(dialog, 131, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            for (const char* text : {"two", "one"})
                SendDlgItemMessageA(dialog, 141, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            // The starting value for the scroll steps: two steps up take it through 6 to 7.
            SetDlgItemInt(dialog, 103, 5, FALSE);
            return TRUE;
        case WM_VSCROLL:
            // The spin of the era: up adds one.
            if (LOWORD(wParam) == SB_LINEUP)
                SetDlgItemInt(dialog, 103, GetDlgItemInt(dialog, 103, nullptr, FALSE) + 1, FALSE);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == 160) {
                // This dialog becomes the owner of the nested one. The call returns only when the
                // nested dialog has ended, so nestedResult is set before this click has been
                // handled.
                Got().nestedResult = static_cast<int>(DialogBoxParamA(
                    winhost::ProgramInstance(), MAKEINTRESOURCE(200), dialog, NestedProc, 0));
                return TRUE;
            }
            if (LOWORD(wParam) >= 121 && LOWORD(wParam) <= 123) {
                // Checks the clicked button and clears the other two of 121 to 123.
                CheckRadioButton(dialog, 121, 123, LOWORD(wParam));
                return TRUE;
            }
            if (LOWORD(wParam) == 112) {
                // The box's state is flipped here, by the procedure. Box 111 has no such branch,
                // so its state must come from the control itself; together they cover both ways a
                // script's check can take effect.
                CheckDlgButton(dialog, 112, !IsDlgButtonChecked(dialog, 112));
                return TRUE;
            }
            if (LOWORD(wParam) == IDOK) {
                // One buffer serves all the reads below. LB_GETTEXT and CB_GETLBTEXT are given no
                // size, so a list or combo item must fit in 64 bytes with its terminator.
                char text[64] = {0};
                GetDlgItemTextA(dialog, 101, text, sizeof text);
                Got().name = text;
                GetDlgItemTextA(dialog, 102, text, sizeof text);
                Got().password = text;
                Got().random = IsDlgButtonChecked(dialog, 111);
                Got().fit = IsDlgButtonChecked(dialog, 112);
                Got().landscape = IsDlgButtonChecked(dialog, 122);
                int at = static_cast<int>(SendDlgItemMessageA(dialog, 131, LB_GETCURSEL, 0, 0));
                // With nothing selected the index is -1 and the recorded choice stays empty.
                if (at >= 0) {
                    SendDlgItemMessageA(dialog, 131, LB_GETTEXT, at,
                                        reinterpret_cast<LPARAM>(text));
                    Got().listChoice = text;
                }
                at = static_cast<int>(SendDlgItemMessageA(dialog, 141, CB_GETCURSEL, 0, 0));
                if (at >= 0) {
                    SendDlgItemMessageA(dialog, 141, CB_GETLBTEXT, at,
                                        reinterpret_cast<LPARAM>(text));
                    Got().comboChoice = text;
                }
                // GetDlgItemInt gives 0 for text that is not a number, which would look the same
                // as Cancel.
                EndDialog(dialog, static_cast<INT_PTR>(GetDlgItemInt(dialog, 103, nullptr, FALSE)));
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        default:
            (void)lParam;
            return FALSE;
    }
}

TEST_F(DialogBoxTest, ScriptActsThroughEveryKindOfControl) {
    Got() = Result{};
    // The script has to be in place before the dialog opens, because DialogBoxParamA does not
    // return until the dialog has ended.
    UseScript(
        "when dialog 100\n"
        "  set 101 \"Ada\"\n"
        "  set 102 \"hush-hush\"\n"
        "  check 111\n"
        "  check 112\n"
        "  click 122\n"
        "  select 131 \"banana\"\n"
        "  select 141 \"two\"\n"
        "  scroll 104 up\n"
        "  scroll 104 up\n"
        "  press 1\n"
        "end\n");
    INT_PTR result =
        DialogBoxParamA(Instance(), MAKEINTRESOURCE(100), nullptr, EveryControlProc, 0);
    EXPECT_EQ(result, 7);  // 5 and two steps up
    EXPECT_EQ(Got().name, "Ada");
    EXPECT_EQ(Got().password, "hush-hush");
    EXPECT_EQ(Got().random, BST_CHECKED);
    EXPECT_EQ(Got().fit, BST_CHECKED);
    EXPECT_EQ(Got().landscape, BST_CHECKED);
    EXPECT_EQ(Got().listChoice, "banana");
    EXPECT_EQ(Got().comboChoice, "two");
    const std::string& transcript = winhost::TranscriptText();
    EXPECT_NE(transcript.find("dialog open 100 owner=none"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("dialog end 100 result=7"), std::string::npos) << transcript;
    // The password reaches the procedure, as checked above, but must not be written to the
    // transcript.
    EXPECT_EQ(transcript.find("hush-hush"), std::string::npos);
}

TEST_F(DialogBoxTest, NestedDialogOverADisabledOwner) {
    Got() = Result{};
    UseScript(
        "when dialog 100\n"
        "  click 160\n"
        "  press 2\n"
        "end\n"
        "when dialog 200\n"
        "  set 201 \"inner\"\n"
        "  press 1\n"
        "end\n");
    // A real window as owner, so that its disabling and enabling can be observed and the
    // transcript says owner=window instead of owner=none.
    HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                 100, nullptr, nullptr, Instance(), nullptr);
    ASSERT_NE(owner, nullptr);
    INT_PTR result = DialogBoxParamA(Instance(), MAKEINTRESOURCE(100), owner, EveryControlProc, 0);
    // The script presses 2, which is IDCANCEL, so the outer dialog ends with 0 although the nested
    // one ended with 42.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Got().nestedResult, 42);
    EXPECT_EQ(Got().nestedText, "inner");
    EXPECT_FALSE(Got().ownerEnabledDuringNested);
    // The owner must be usable again once the outer dialog has closed.
    EXPECT_TRUE(IsWindowEnabled(owner));
    const std::string& transcript = winhost::TranscriptText();
    size_t open100 = transcript.find("dialog open 100 owner=window");
    size_t open200 = transcript.find("dialog open 200 owner=window");
    size_t end200 = transcript.find("dialog end 200 result=42");
    size_t end100 = transcript.find("dialog end 100 result=0");
    ASSERT_NE(open100, std::string::npos) << transcript;
    ASSERT_NE(end100, std::string::npos) << transcript;
    // A missing line for dialog 200 fails here too: npos is the largest size_t, so it cannot be
    // less than the position that follows it in the chain. Only end100 comes last, which is why it
    // needs its own check above.
    EXPECT_LT(open100, open200);
    EXPECT_LT(open200, end200);
    EXPECT_LT(end200, end100);
}

// The modal loop: the message-filter hook sees every message with MSGF_DIALOGBOX, and
// another window's timer goes on while the dialog waits.
int hookCalls = 0;
// Calls with a non-negative code other than MSGF_DIALOGBOX; the test expects none.
int hookOtherCodes = 0;
int slideTicks = 0;
// A copy of slideTicks taken when the dialog's own timer fires, so ticks that arrive later do not
// count.
int ticksWhenClosed = 0;

// Counts without filtering. A negative code has to be passed on without being processed, and
// returning the next hook's answer lets the messages through; a non-zero value of its own would
// keep them from the dialog.
LRESULT CALLBACK FilterHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0) {
        ++hookCalls;
        if (code != MSGF_DIALOGBOX) ++hookOtherCodes;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK SlideWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        ++slideTicks;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Closes itself after one second without any command, so the modal loop has to deliver both this
// timer and the slide window's.
INT_PTR CALLBACK TimedProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        SetTimer(dialog, 9, 1000, nullptr);
        return TRUE;
    }
    if (message == WM_TIMER) {
        // Windows timers repeat, so this one is stopped before the dialog ends.
        KillTimer(dialog, 9);
        ticksWhenClosed = slideTicks;
        EndDialog(dialog, 5);
        return TRUE;
    }
    return FALSE;
}

TEST_F(DialogBoxTest, ModalLoopCallsTheFilterHookAndKeepsOtherTimers) {
    // These are globals, so counts from an earlier run in the same process must be cleared.
    hookCalls = hookOtherCodes = slideTicks = ticksWhenClosed = 0;
    UseScript("when dialog 100\nend\n");  // opened, left to its own timer
    WNDCLASSA wc{};
    wc.lpfnWndProc = SlideWindowProc;
    wc.hInstance = Instance();
    wc.lpszClassName = "SlideWindow";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND slides = CreateWindowExA(0, "SlideWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                  nullptr, nullptr, Instance(), nullptr);
    // Started before the dialog opens, so ticks at 300, 600 and 900 ms come ahead of the dialog's
    // timer at 1000. They arrive only if the modal loop dispatches messages for windows outside
    // the dialog.
    SetTimer(slides, 1, 300, nullptr);
    HHOOK hook = SetWindowsHookExA(WH_MSGFILTER, FilterHook, nullptr, 0);
    ASSERT_NE(hook, nullptr);
    INT_PTR result = DialogBoxParamA(Instance(), MAKEINTRESOURCE(100), slides, TimedProc, 0);
    // Taken out as soon as the dialog has closed, so the counts cover the modal loop and later
    // tests run without the hook.
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(result, 5);
    EXPECT_GE(ticksWhenClosed, 3);  // 300 ms ticks during one second
    EXPECT_GT(hookCalls, 0);
    EXPECT_EQ(hookOtherCodes, 0);
}

TEST_F(DialogBoxTest, EscapeFromTheScriptsKeysCancels) {
    // The dialog's own block is empty, so only the timed key can end it. Escape has to reach
    // EveryControlProc as IDCANCEL, which ends with 0.
    UseScript(
        "at 100 key ESCAPE\n"
        "when dialog 100\nend\n");
    EXPECT_EQ(DialogBoxParamA(Instance(), MAKEINTRESOURCE(100), nullptr, EveryControlProc, 0), 0);
    EXPECT_NE(winhost::TranscriptText().find("dialog end 100 result=0"), std::string::npos);
}

TEST_F(DialogBoxTest, DialogByNameAndMissingTemplate) {
    // The script writes exbox and the call below ExBox, so the match must not depend on case.
    UseScript("when dialog exbox\n  press 301\nend\n");
    // EXBOX's procedure is the recording one; button 301 is recorded and ends nothing, so
    // the press ends the script's block and the test ends the dialog from the record.
    struct Local {
        static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
            if (message == WM_COMMAND && LOWORD(wParam) == 301) EndDialog(dialog, 301);
            return message == WM_INITDIALOG;
        }
    };
    EXPECT_EQ(DialogBoxParamA(Instance(), "ExBox", nullptr, Local::Proc, 0), 301);
    // A template that does not exist gives -1 and opens nothing, so the script needs no block for
    // 999.
    EXPECT_EQ(DialogBoxParamA(Instance(), MAKEINTRESOURCE(999), nullptr, Local::Proc, 0), -1);
}

// A template built in memory as a program would: DLGTEMPLATE, no menu, the dialog class, a
// caption, then one DLGITEMTEMPLATE for an OK button (class atom 0x80).
std::vector<WORD> OkTemplate(short x = 10, short y = 10) {
    std::vector<WORD> words;
    // Copies whole words, so an odd byte count would lose its last byte. Both structures passed to
    // it are 18 bytes, or 9 words.
    auto put = [&words](const void* data, size_t bytes) {
        const auto* p = static_cast<const WORD*>(data);
        words.insert(words.end(), p, p + bytes / 2);
    };
    // Template strings are UTF-16; widening char by char is enough for the ASCII texts used here.
    // The terminating zero is part of the format.
    auto text = [&words](const char* t) {
        for (; *t; ++t) words.push_back(static_cast<WORD>(*t));
        words.push_back(0);
    };
    DLGTEMPLATE dialog{WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 1, x, y, 80, 40};
    // Padding the structure to 20 bytes would shift every word that follows it.
    static_assert(sizeof dialog == 18, "a template header is 18 bytes");
    put(&dialog, sizeof dialog);
    words.push_back(0);  // no menu
    words.push_back(0);  // the dialog class
    text("In Memory");
    // 9 header words, 2 zeros and 10 for the caption with its terminator make 21, so one word of
    // padding brings the item to word 22, byte 44.
    if (words.size() % 2) words.push_back(0);  // items start on a DWORD
    DLGITEMTEMPLATE item{
        WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 20, 20, 40, 14, IDOK};
    put(&item, sizeof item);
    // 0xFFFF announces that a class atom follows instead of a class name.
    words.push_back(0xFFFF);
    words.push_back(0x0080);
    text("OK");
    words.push_back(0);  // no creation data
    return words;
}

TEST_F(DialogBoxTest, TemplateInMemory) {
    // A template passed by pointer has no resource name, so the script and the transcript call it
    // "indirect".
    UseScript("when dialog indirect\n  press 1\nend\n");
    std::vector<WORD> words = OkTemplate();
    EXPECT_EQ(DialogBoxIndirectParamA(Instance(), reinterpret_cast<LPCDLGTEMPLATE>(words.data()),
                                      nullptr, RecordingProc, 0),
              IDOK);
    EXPECT_NE(winhost::TranscriptText().find("dialog end indirect result=1"), std::string::npos);
}

TEST_F(DialogBoxTest, TopLevelDialogIsKeptOnTheScreen) {
    // Placed well past the bottom-right corner of the screen: moved back onto it.
    std::vector<WORD> words = OkTemplate(2000, 2000);
    // Created modeless, so the call returns at once and the position can be measured without a
    // modal loop or a script.
    HWND dialog = CreateDialogIndirectParamA(
        Instance(), reinterpret_cast<LPCDLGTEMPLATE>(words.data()), nullptr, RecordingProc, 0);
    ASSERT_NE(dialog, nullptr);
    RECT rect;
    GetWindowRect(dialog, &rect);
    // Both far edges must touch the screen's edges exactly: the dialog is moved back only as far
    // as needed, not centred.
    EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(rect.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_GE(rect.left, 0);
    DestroyWindow(dialog);
}

TEST_F(DialogBoxTest, ModelessDialogDestroyedByTheProgramEnds) {
    HWND dialog = CreateDialogParamA(Instance(), MAKEINTRESOURCE(200), nullptr, RecordingProc, 0);
    ASSERT_NE(dialog, nullptr);
    // The program never calls EndDialog here, yet the transcript must still close the dialog's
    // entry, with result 0.
    DestroyWindow(dialog);
    const std::string& transcript = winhost::TranscriptText();
    EXPECT_NE(transcript.find("dialog open 200 owner=none"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("dialog end 200 result=0"), std::string::npos) << transcript;
}

// Part of opening, as programs do: a limit posted to the edit, which is in force before the
// user (here the script) types.
std::string limitedText;
INT_PTR CALLBACK PostsALimit(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        // Posted, not sent, so it waits in the queue until the modal loop fetches it. Were the
        // script to type before the queue is empty, all six characters would get in.
        PostMessageA(GetDlgItem(dialog, 201), EM_LIMITTEXT, 3, 0);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        char text[16] = {0};
        GetDlgItemTextA(dialog, 201, text, sizeof text);
        limitedText = text;
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    return FALSE;
}

TEST_F(DialogBoxTest, PostedLimitHoldsForTheScriptsTyping) {
    UseScript("when dialog 200\n  set 201 \"abcdef\"\n  press 1\nend\n");
    EXPECT_EQ(DialogBoxParamA(Instance(), MAKEINTRESOURCE(200), nullptr, PostsALimit, 0), IDOK);
    EXPECT_EQ(limitedText, "abc");
}

TEST(DialogBoxDeathTest, UnansweredDialogEndsTheRun) {
    // The threadsafe style starts the test program afresh for the child, so it inherits no windows
    // or script from earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The script answers dialog 200 but the program opens 100. Instead of waiting for ever, the
    // run must end with status 97 and name the unanswered dialog on stderr. The machine and script
    // are set up inside the statement, so they belong to the child.
    EXPECT_EXIT(
        {
            winhost::testing::TestMachine machine;
            std::string message;
            auto script = winhost::ParseScript("when dialog 200\nend\n", "test.script", &message);
            winhost::testing::UseScript(std::move(*script));
            DialogBoxParamA(winhost::ProgramInstance(), MAKEINTRESOURCE(100), nullptr,
                            RecordingProc, 0);
        },
        ::testing::ExitedWithCode(97), "dialog 100");
}

}  // namespace
}  // namespace dialog_tests
