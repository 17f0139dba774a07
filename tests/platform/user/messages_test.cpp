// What a window procedure receives, message by message, for creation, a key press, a
// mouse move, a click, a deactivation and WM_CLOSE, with wParam and lParam as Windows
// builds them.
#include <win/windows.h>
#include <winhost/input.h>
#include <winhost/screen.h>
#include <winhost/testing_user.h>
#include <winhost/transcript.h>

#include "recorder.h"

namespace {

using Messages = RecorderTest;

// Drives windows with injected keys, mouse events and posted messages, and compares what their
// procedure received with exact lists. The windows from Make write to a shared log; Only picks
// some kinds of message out of it, in order. Injected input waits in a queue until Pump or
// PeekMessage takes it, so a test first injects, then pumps, then reads the log. Override lets a
// test answer a message in place of the default handling. Later tests register plain classes of
// their own to see what DefWindowProc paints and which cursor it sets.
TEST_F(Messages, CreatingAVisiblePopupActivatesAndFocusesIt) {
    HWND w = Make(WS_POPUP | WS_VISIBLE, 10, 20, 200, 100);
    ASSERT_NE(w, nullptr);
    const std::vector<UINT> seen = {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,      WM_SIZE,
                                    WM_MOVE,     WM_SHOWWINDOW, WM_ACTIVATEAPP, WM_NCACTIVATE,
                                    WM_ACTIVATE, WM_SETFOCUS};
    std::vector<Seen> got = Only(seen);
    // The sizes must agree before the fixed indices below are used, such as got[3] for WM_SIZE.
    ASSERT_EQ(got.size(), seen.size());
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(got[i].message, seen[i]) << i;
    // A popup without a border has a client area as large as the window, so both values equal the
    // numbers given to Make.
    EXPECT_EQ(got[3].lParam, MAKELPARAM(200, 100));  // WM_SIZE: client width, height
    EXPECT_EQ(got[4].lParam, MAKELPARAM(10, 20));    // WM_MOVE: client origin
    EXPECT_EQ(got[5].wParam, (WPARAM)TRUE);
    EXPECT_EQ(got[6].wParam, (WPARAM)TRUE);
    EXPECT_EQ(got[8].wParam, (WPARAM)WA_ACTIVE);
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), w);
    // The style is WS_POPUP 0x80000000 plus WS_VISIBLE 0x10000000. The rectangle is written as
    // edges: 10 + 200 = 210 and 20 + 100 = 120.
    EXPECT_NE(winhost::TranscriptText().find(
                  "window create class=\"Recorder\" style=0x90000000 exstyle=0x00000000 "
                  "rect=10,20,210,120\n"),
              std::string::npos)
        << winhost::TranscriptText();
}

TEST_F(Messages, KeyPresses) {
    HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    struct Case {
        const char* what;
        // Virtual key and whether it goes down, in the order of injection.
        std::vector<std::pair<unsigned, bool>> keys;
        std::vector<Seen> expected;
    };
    // In lParam the low word is the repeat count and bits 16 to 23 the scan code; bit 24 marks an
    // extended key, bit 29 Alt held, bit 30 a key that was already down, bit 31 a release. So
    // 0xE02D0001 is X (0x2D) let go, once, with Alt still down. Alt's own release is 0xC0380001,
    // without bit 29, because Alt is no longer held by then.
    const Case cases[] = {
        {"a letter",
         {{'A', true}, {'A', false}},
         {{w, WM_KEYDOWN, 'A', 0x001E0001},
          {w, WM_CHAR, 'a', 0x001E0001},
          {w, WM_KEYUP, 'A', (LPARAM)0xC01E0001}}},
        {"shift and a letter",
         {{VK_SHIFT, true}, {'A', true}, {'A', false}, {VK_SHIFT, false}},
         {{w, WM_KEYDOWN, VK_SHIFT, 0x002A0001},
          {w, WM_KEYDOWN, 'A', 0x001E0001},
          {w, WM_CHAR, 'A', 0x001E0001},
          {w, WM_KEYUP, 'A', (LPARAM)0xC01E0001},
          {w, WM_KEYUP, VK_SHIFT, (LPARAM)0xC02A0001}}},
        {"a key held: the repeat has bit 30",
         {{'1', true}, {'1', true}, {'1', false}},
         {{w, WM_KEYDOWN, '1', 0x00020001},
          {w, WM_CHAR, '1', 0x00020001},
          {w, WM_KEYDOWN, '1', 0x40020001},
          {w, WM_CHAR, '1', 0x40020001},
          {w, WM_KEYUP, '1', (LPARAM)0xC0020001}}},
        {"Alt alone",
         {{VK_MENU, true}, {VK_MENU, false}},
         {{w, WM_SYSKEYDOWN, VK_MENU, 0x20380001}, {w, WM_SYSKEYUP, VK_MENU, (LPARAM)0xC0380001}}},
        {"Alt with a letter",
         {{VK_MENU, true}, {'X', true}, {'X', false}, {VK_MENU, false}},
         {{w, WM_SYSKEYDOWN, VK_MENU, 0x20380001},
          {w, WM_SYSKEYDOWN, 'X', 0x202D0001},
          {w, WM_SYSCHAR, 'x', 0x202D0001},
          {w, WM_SYSKEYUP, 'X', (LPARAM)0xE02D0001},
          {w, WM_SYSKEYUP, VK_MENU, (LPARAM)0xC0380001}}},
        {"F10 is a system key without Alt",
         {{VK_F10, true}, {VK_F10, false}},
         {{w, WM_SYSKEYDOWN, VK_F10, 0x00440001}, {w, WM_SYSKEYUP, VK_F10, (LPARAM)0xC0440001}}},
        {"an extended key has bit 24 and no character",
         {{VK_LEFT, true}, {VK_LEFT, false}},
         {{w, WM_KEYDOWN, VK_LEFT, 0x014B0001}, {w, WM_KEYUP, VK_LEFT, (LPARAM)0xC14B0001}}},
        {"Return and Ctrl+C make control characters",
         {{VK_RETURN, true}, {VK_RETURN, false}, {VK_CONTROL, true}, {'C', true}},
         {{w, WM_KEYDOWN, VK_RETURN, 0x001C0001},
          {w, WM_CHAR, '\r', 0x001C0001},
          {w, WM_KEYUP, VK_RETURN, (LPARAM)0xC01C0001},
          {w, WM_KEYDOWN, VK_CONTROL, 0x001D0001},
          {w, WM_KEYDOWN, 'C', 0x002E0001},
          {w, WM_CHAR, 3, 0x002E0001}}},
    };
    const std::vector<UINT> keyMessages = {WM_KEYDOWN,    WM_KEYUP,    WM_CHAR,
                                           WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log().clear();
        // The whole sequence is queued before anything is taken. In the Shift case the key is
        // already up again when A is translated, so the capital depends on the key state that goes
        // with each message, not on the latest one.
        for (auto [key, down] : c.keys) winhost::InjectKey(key, down);
        Pump();
        std::vector<Seen> got = Only(keyMessages);
        // Keys given with the message lParam as a DWORD: compare that way.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].message, c.expected[i].message) << i;
            EXPECT_EQ(got[i].wParam, c.expected[i].wParam) << i;
            // A release sets bit 31, which may be sign-extended in a wider LPARAM; the casts leave
            // only the low 32 bits to compare.
            EXPECT_EQ((DWORD)got[i].lParam, (DWORD)c.expected[i].lParam) << i;
        }
        // The last case leaves Ctrl down, and a modifier still held would change the messages of
        // whatever is injected next.
        for (unsigned key : {VK_SHIFT, VK_CONTROL, VK_MENU}) winhost::InjectKey(key, false);
        Pump();
    }
    (void)w;
}

TEST_F(Messages, TypedTextArrivesAsItsCharacters) {
    HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    Log().clear();
    // Covers capitals, a shifted sign, a blank, a tab and a character above 0x7F.
    winhost::InjectText("New User!\t\xe9");
    Pump();
    std::string chars;
    for (const Seen& s : Only({WM_CHAR})) chars += (char)s.wParam;
    EXPECT_EQ(chars, "New User!\t\xe9");
    // Capitals and "!" come with Shift held around their key, as a typist makes them.
    std::vector<Seen> shifts;
    for (const Seen& s : Only({WM_KEYDOWN}))
        if (s.wParam == VK_SHIFT) shifts.push_back(s);
    // One press each for N, U and the exclamation mark; the other characters need none.
    EXPECT_EQ(shifts.size(), 3u);
    (void)w;
}

TEST_F(Messages, GetKeyStateFollowsTheMessagesTaken) {
    Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    winhost::InjectKey(VK_SHIFT, true);
    // The asynchronous state changes with the injection itself, while GetKeyState changes only
    // when the key's message is taken from the queue. Bit 15 is the one that says the key is down.
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0x8000);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);  // not taken yet
    Pump();
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
    winhost::InjectKey(VK_SHIFT, false);
    Pump();
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
}

TEST_F(Messages, MouseMoveAndClickInClientCoordinates) {
    HWND w = Make(WS_POPUP | WS_VISIBLE, 100, 50, 200, 100);
    Log().clear();
    winhost::InjectMouseMove(150, 90);
    Pump();
    // The hit test comes first and uses screen coordinates. Its answer goes into WM_SETCURSOR
    // together with the mouse message, and only the last message is in client coordinates: 150 -
    // 100 = 50 and 90 - 50 = 40.
    std::vector<Seen> move = {
        {w, WM_NCHITTEST, 0, MAKELPARAM(150, 90)},
        {w, WM_SETCURSOR, (WPARAM)w, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
        {w, WM_MOUSEMOVE, 0, MAKELPARAM(50, 40)},
    };
    EXPECT_EQ(Only({WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE}), move);

    Log().clear();
    winhost::InjectKey(VK_SHIFT, true);
    // The press is at a new place, so a mouse move to 110,60 is expected ahead of it.
    winhost::InjectButton(0, true, 110, 60);
    winhost::InjectButton(0, false, 110, 60);
    Pump();
    // The button flag is set in the press and already gone in the release, while MK_SHIFT stays
    // throughout because Shift is held. Each of the three mouse messages has its own hit test and
    // cursor message.
    std::vector<Seen> click = {
        {w, WM_NCHITTEST, 0, MAKELPARAM(110, 60)},
        {w, WM_SETCURSOR, (WPARAM)w, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
        {w, WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(10, 10)},
        {w, WM_NCHITTEST, 0, MAKELPARAM(110, 60)},
        {w, WM_SETCURSOR, (WPARAM)w, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)},
        {w, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(10, 10)},
        {w, WM_NCHITTEST, 0, MAKELPARAM(110, 60)},
        {w, WM_SETCURSOR, (WPARAM)w, MAKELPARAM(HTCLIENT, WM_LBUTTONUP)},
        {w, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(10, 10)},
    };
    EXPECT_EQ(Only({WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}),
              click);
    winhost::InjectKey(VK_SHIFT, false);

    // A second press soon after, on a class with CS_DBLCLKS, is a double click; one after
    // the double-click time is a plain press again.
    Log().clear();
    // No time has passed since the click above and the place is the same, so this press completes
    // a double click.
    winhost::InjectButton(0, true, 110, 60);
    winhost::InjectButton(0, false, 110, 60);
    Pump();
    // 600 ms is more than the double-click time, so the next press counts as a first one.
    winhost::testing::AdvanceTime(600);
    winhost::InjectButton(0, true, 110, 60);
    Pump();
    std::vector<Seen> presses = Only({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].message, (UINT)WM_LBUTTONDBLCLK);
    EXPECT_EQ(presses[1].message, (UINT)WM_LBUTTONDOWN);
}

TEST_F(Messages, MouseMovesAreMergedAndClampedToTheScreen) {
    HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 640, 480);
    Log().clear();
    winhost::InjectMouseMove(10, 10);
    // The second move replaces the first, which is still waiting. On a screen of 640 by 480, -50
    // becomes 0 and 9999 becomes 479.
    winhost::InjectMouseMove(-50, 9999);
    Pump();
    std::vector<Seen> moves = Only({WM_MOUSEMOVE});
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], (Seen{w, WM_MOUSEMOVE, 0, MAKELPARAM(0, 479)}));
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 479);
    // SetCursorPos clamps in the same way: 700 becomes 639 and -3 becomes 0.
    SetCursorPos(700, -3);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 639);
    EXPECT_EQ(p.y, 0);
    Pump();
    // The log was not cleared, so the one move counted is the earlier one.
    EXPECT_EQ(Only({WM_MOUSEMOVE}).size(), 1u);  // SetCursorPos made no message
}

TEST_F(Messages, TheUserSwitchingToAnotherProgramDeactivates) {
    HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    Log().clear();
    winhost::testing::ActivateOtherApplication();
    std::vector<Seen> expected = {
        {w, WM_NCACTIVATE, FALSE, 0},
        {w, WM_ACTIVATE, WA_INACTIVE, 0},
        {w, WM_ACTIVATEAPP, FALSE, 0},
        {w, WM_KILLFOCUS, 0, 0},
    };
    // The whole log is compared, not a selection, so one extra message of any kind fails the test.
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Messages, ARefusedNcActivateKeepsTheProgramsOwnChangeFromHappening) {
    HWND first = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    HWND second = Make(WS_POPUP, 0, 0, 50, 50);
    // Returning true makes *result the answer; false leaves the message to the usual handling.
    // Only the first window's deactivation is refused, with 0.
    Override() = [first](HWND window, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (window == first && message == WM_NCACTIVATE && !wParam) {
            *result = 0;
            return true;
        }
        return false;
    };
    // The refusal stops the change before the second window is touched: the call returns null and
    // the first window stays active.
    EXPECT_EQ(SetActiveWindow(second), nullptr);
    EXPECT_EQ(GetActiveWindow(), first);
    Log().clear();
    winhost::testing::ActivateOtherApplication();  // the user's switch happens anyway
    EXPECT_EQ(GetActiveWindow(), nullptr);
    // Exactly one WM_ACTIVATE in the log: the switch by the user sends it although WM_NCACTIVATE
    // was answered with 0. Its lParam is 0, as no window of this program takes over.
    EXPECT_EQ(Only({WM_ACTIVATE}), (std::vector<Seen>{{first, WM_ACTIVATE, WA_INACTIVE, 0}}));
}

// A window that answers its deactivation by opening a prompt of its own keeps the program
// active: the prompt's activation stands, and the program is not told it lost activation.
TEST_F(Messages, APromptOpenedOnDeactivationStaysActive) {
    HWND main = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    HWND prompt = nullptr;
    bool opened = false;
    Override() = [&](HWND window, UINT message, WPARAM wParam, LPARAM, LRESULT*) {
        if (window == main && message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE && !opened) {
            // Set before Make, because creating a visible window activates it and can send
            // messages to this same function while it is still running. Set afterwards, a second
            // deactivation could open another prompt.
            opened = true;
            prompt = Make(WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, NULL);
        }
        return false;
    };
    Log().clear();
    winhost::testing::ActivateOtherApplication();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(GetActiveWindow(), prompt);
    EXPECT_EQ(GetFocus(), prompt);
    // Other messages may come in any number; only a WM_ACTIVATEAPP with FALSE would tell the
    // program that it lost activation.
    for (const Seen& s : Log()) EXPECT_FALSE(s.message == WM_ACTIVATEAPP && s.wParam == FALSE) << s;
}

TEST_F(Messages, ActivatingAnotherWindowOfTheProgram) {
    HWND first = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    HWND second = Make(WS_POPUP, 0, 0, 50, 50);
    Log().clear();
    // The return value is the window that was active before.
    EXPECT_EQ(SetActiveWindow(second), first);
    // Activation changes hands completely before the focus follows. Each WM_ACTIVATE names the
    // other window in lParam, and each focus message names it in wParam. WM_ACTIVATEAPP is among
    // the kinds picked below but not expected, since the program stays active.
    std::vector<Seen> expected = {
        {first, WM_NCACTIVATE, FALSE, 0},         {first, WM_ACTIVATE, WA_INACTIVE, (LPARAM)second},
        {second, WM_NCACTIVATE, TRUE, 0},         {second, WM_ACTIVATE, WA_ACTIVE, (LPARAM)first},
        {first, WM_KILLFOCUS, (WPARAM)second, 0}, {second, WM_SETFOCUS, (WPARAM)first, 0},
    };
    EXPECT_EQ(Only({WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS, WM_SETFOCUS}),
              expected);
}

TEST_F(Messages, CloseDestroysTheWindowAndItsChildren) {
    HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, w);
    ASSERT_NE(child, nullptr);
    Log().clear();
    // Posted rather than sent, so the command goes through the message loop; the default handling
    // turns it into WM_CLOSE, and that into the destruction.
    PostMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
    // The window loses activation and focus while it still exists. WM_DESTROY then goes from
    // parent to child, and WM_NCDESTROY from child to parent, so a parent can still reach its
    // children in its WM_DESTROY.
    std::vector<Seen> expected = {
        {w, WM_SYSCOMMAND, SC_CLOSE, 0}, {w, WM_CLOSE, 0, 0},
        {w, WM_NCACTIVATE, FALSE, 0},    {w, WM_ACTIVATE, WA_INACTIVE, 0},
        {w, WM_ACTIVATEAPP, FALSE, 0},   {w, WM_KILLFOCUS, 0, 0},
        {w, WM_DESTROY, 0, 0},           {child, WM_DESTROY, 0, 0},
        {child, WM_NCDESTROY, 0, 0},     {w, WM_NCDESTROY, 0, 0},
    };
    EXPECT_EQ(Only({WM_SYSCOMMAND, WM_CLOSE, WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP,
                    WM_KILLFOCUS, WM_DESTROY, WM_NCDESTROY}),
              expected);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(Messages, PaintAndEraseWithTheClassBrush) {
    HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    // Gets the first paint out of the way, so that the one below comes from InvalidateRect alone.
    Pump();
    Log().clear();
    RECT r = {10, 10, 20, 20};
    InvalidateRect(w, &r, TRUE);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, NULL, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_PAINT);
    // PM_REMOVE does not take WM_PAINT away. It comes back until the area is validated, which
    // happens while this message is handled; the last check would find it again otherwise.
    DispatchMessage(&msg);
    EXPECT_EQ(Only({WM_PAINT, WM_ERASEBKGND}).size(), 2u);
    EXPECT_FALSE(PeekMessage(&msg, NULL, WM_PAINT, WM_PAINT, PM_REMOVE));  // validated
}

// Handles nothing itself, so the fill and the cursor seen with its classes are DefWindowProc's
// work.
LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProc(w, m, wp, lp);
}

// DefWindowProc's WM_ERASEBKGND fills the client area with the class brush, a brush object
// or a system colour index plus one.
TEST_F(Messages, TheClassBrushFillsTheClientArea) {
    struct Case {
        const char* name;
        // Either a real brush handle or a small number. The plus one keeps colour index 0 apart
        // from a null brush.
        HBRUSH brush;
        uint32_t rgb;
    };
    const Case cases[] = {
        {"WhiteBrushClass", (HBRUSH)GetStockObject(WHITE_BRUSH), 0xFFFFFF},
        {"HighlightClass", (HBRUSH)(COLOR_HIGHLIGHT + 1), 0x000080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WNDCLASS wc;
        std::memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = PlainProc;
        wc.hbrBackground = c.brush;
        wc.lpszClassName = c.name;
        wc.hInstance = Instance();
        ASSERT_NE(RegisterClass(&wc), 0);
        HWND w = CreateWindow(c.name, "", WS_POPUP | WS_VISIBLE | WS_BORDER, 10, 10, 20, 20, NULL,
                              NULL, Instance(), NULL);
        ASSERT_NE(w, nullptr);
        Pump();
        std::vector<uint32_t> screen = winhost::ScreenRgb();
        // The screen is one array, row after row, 640 pixels wide; the mask drops the top byte and
        // leaves red, green and blue.
        auto at = [&](int x, int y) { return screen[(size_t)y * 640 + (size_t)x] & 0xFFFFFF; };
        EXPECT_EQ(at(15, 15), c.rgb);
        // The window covers 10 to 29 in both directions and its border is one pixel wide, so the
        // client area runs from 11 to 28.
        EXPECT_EQ(at(11, 28), c.rgb);  // the client's last row and first column
        EXPECT_NE(at(10, 10), c.rgb);  // the border is not the client's
        EXPECT_NE(at(40, 40), c.rgb);  // outside the window
        // The next case opens its window at the same place, so this one has to go first.
        DestroyWindow(w);
    }
}

// Over the client area DefWindowProc sets the class cursor; a class without one leaves the
// program's own choice, so SetCursor(NULL) from WM_SETCURSOR hides the pointer.
TEST_F(Messages, TheCursorOverAWindow) {
    WNDCLASS wc;
    std::memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = PlainProc;
    wc.hCursor = LoadCursor(NULL, IDC_WAIT);
    wc.lpszClassName = "WaitCursorClass";
    wc.hInstance = Instance();
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND busy = CreateWindow("WaitCursorClass", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, NULL,
                             NULL, Instance(), NULL);
    HWND bare = Make(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    // Answering TRUE without the default handling keeps the null cursor in place. Other windows
    // and messages get false and go the usual way.
    Override() = [bare](HWND window, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (window != bare || message != WM_SETCURSOR) return false;
        SetCursor(NULL);
        *result = TRUE;
        return true;
    };
    winhost::InjectMouseMove(50, 50);
    Pump();
    // A system cursor is shared, so loading it again gives the same handle to compare with.
    EXPECT_EQ(GetCursor(), LoadCursor(NULL, IDC_WAIT));
    EXPECT_TRUE(winhost::CursorVisible());
    winhost::InjectMouseMove(250, 50);
    Pump();
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_FALSE(winhost::CursorVisible());
    (void)busy;
}

TEST_F(Messages, PeekMessageRangesAndNoRemove) {
    HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    // Empties the queue of what creation left behind, so the unfiltered calls below meet only the
    // posted messages.
    Pump();
    PostMessage(w, WM_USER + 1, 1, 0);
    PostMessage(w, WM_USER + 2, 2, 0);
    MSG msg;
    // The range skips the message posted first. As nothing is removed, the next call finds the
    // same message again, and the third finds none.
    ASSERT_TRUE(PeekMessage(&msg, w, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    ASSERT_TRUE(PeekMessage(&msg, w, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_FALSE(PeekMessage(&msg, w, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    // The skipped message was not lost: without a range it is the next one out.
    ASSERT_TRUE(PeekMessage(&msg, NULL, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)(WM_USER + 1));
    PostQuitMessage(7);
    // WM_QUIT makes GetMessage return FALSE, which is what ends a message loop, and carries the
    // exit code 7 in wParam.
    ASSERT_EQ(GetMessage(&msg, NULL, 0, 0), FALSE);
    EXPECT_EQ(msg.message, (UINT)WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
}

}  // namespace
