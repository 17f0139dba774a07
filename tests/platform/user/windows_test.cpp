// Windows: frames and client areas, the window longs and extra bytes, text, relatives,
// hit testing, registered messages and the system metrics.
#include <win/windows.h>
#include <winhost/testing_user.h>

#include "recorder.h"

namespace {

using Windows = RecorderTest;

TEST_F(Windows, ClientAreasOfTheFrameStyles) {
    struct Case {
        const char* what;
        DWORD style;
        DWORD exStyle;
        RECT client;  // relative to the window's corner
    };
    // A 200 x 100 window; Windows 3.1 frames: border 1, dialog frame 4, thick frame 4,
    // caption 20 including the line under it.
    const Case cases[] = {
        {"popup without a frame", WS_POPUP, 0, {0, 0, 200, 100}},
        {"border", WS_POPUP | WS_BORDER, 0, {1, 1, 199, 99}},
        {"dialog frame", WS_POPUP | WS_DLGFRAME, 0, {4, 4, 196, 96}},
        {"caption", WS_POPUP | WS_CAPTION, 0, {1, 20, 199, 99}},
        {"modal frame and caption", WS_POPUP | WS_CAPTION, WS_EX_DLGMODALFRAME, {4, 23, 196, 96}},
        {"overlapped window", WS_OVERLAPPEDWINDOW, 0, {4, 23, 196, 96}},
        {"vertical scroll bar", WS_POPUP | WS_VSCROLL, 0, {0, 0, 183, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND w = Make(c.style, 30, 40, 200, 100, NULL, c.exStyle);
        ASSERT_NE(w, nullptr);
        RECT window, client;
        GetWindowRect(w, &window);
        EXPECT_EQ(window.left, 30);
        EXPECT_EQ(window.top, 40);
        EXPECT_EQ(window.right, 230);
        EXPECT_EQ(window.bottom, 140);
        GetClientRect(w, &client);
        EXPECT_EQ(client.right, c.client.right - c.client.left);
        EXPECT_EQ(client.bottom, c.client.bottom - c.client.top);
        POINT origin = {0, 0};
        ClientToScreen(w, &origin);
        EXPECT_EQ(origin.x, 30 + c.client.left);
        EXPECT_EQ(origin.y, 40 + c.client.top);
        // AdjustWindowRect gives back the window rectangle from the client's (scroll bars
        // are not part of what it adds, as on Windows).
        if (!(c.style & WS_VSCROLL)) {
            RECT adjusted = {0, 0, client.right, client.bottom};
            AdjustWindowRectEx(&adjusted, c.style, FALSE, c.exStyle);
            EXPECT_EQ(adjusted.right - adjusted.left, 200);
            EXPECT_EQ(adjusted.bottom - adjusted.top, 100);
        }
        DestroyWindow(w);
    }
}

TEST_F(Windows, ChildrenLongsAndText) {
    HWND parent = Make(WS_POPUP | WS_VISIBLE | WS_BORDER, 100, 100, 300, 200);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 10, 20, 50, 30, parent);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_TRUE(IsChild(parent, child));
    EXPECT_EQ(GetDlgCtrlID(child), 100);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), child);
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 111);  // parent's client origin (101, 101) + (10, 20)
    EXPECT_EQ(r.top, 121);
    POINT inside = {115, 125};
    EXPECT_EQ(WindowFromPoint(inside), child);
    POINT outside = {250, 250};
    EXPECT_EQ(WindowFromPoint(outside), parent);
    EnableWindow(child, FALSE);
    EXPECT_EQ(WindowFromPoint(inside), parent);  // a disabled child is passed over
    EXPECT_FALSE(IsWindowEnabled(child));
    EnableWindow(child, TRUE);

    MoveWindow(parent, 0, 0, 300, 200, TRUE);
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 11);  // children move with their parent

    EXPECT_EQ(GetWindowLong(parent, GWL_STYLE), (LONG)(WS_POPUP | WS_VISIBLE | WS_BORDER));
    EXPECT_EQ(GetWindowLong(child, GWL_ID), 100);
    SetWindowLong(parent, GWL_USERDATA, 1234);
    EXPECT_EQ(GetWindowLong(parent, GWL_USERDATA), 1234);
    // A procedure through the 32-bit long still calls the procedure.
    LONG proc = GetWindowLong(parent, GWL_WNDPROC);
    Log().clear();
    CallWindowProc((WNDPROC)(LONG_PTR)proc, parent, WM_USER + 5, 0, 0);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].message, (UINT)(WM_USER + 5));
    EXPECT_EQ(GetWindowLongPtr(parent, GWLP_WNDPROC), (LONG_PTR)&RecordProc);

    EXPECT_TRUE(SetWindowText(parent, "Hello"));
    char text[16];
    EXPECT_EQ(GetWindowTextLength(parent), 5);
    EXPECT_EQ(GetWindowText(parent, text, 3), 2);
    EXPECT_STREQ(text, "He");
    EXPECT_EQ(FindWindow("recorder", "HELLO"), parent);
    EXPECT_EQ(FindWindow(NULL, "Recorder"), nullptr);  // children are not searched

    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(GetWindowLong(parent, GWL_STYLE), 0);
}

// A popup that goes, hidden or destroyed, uncovers the part of each window it lay over: that
// part is to be painted again, and a window it did not cover has nothing to paint.
TEST_F(Windows, APopupThatGoesUncoversTheWindowsBeneath) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "hidden");
        HWND under = Make(WS_POPUP | WS_VISIBLE | WS_BORDER, 100, 100, 300, 200);
        HWND aside = Make(WS_POPUP | WS_VISIBLE, 500, 10, 50, 50);
        HWND popup = Make(WS_POPUP | WS_VISIBLE, 350, 250, 100, 100, nullptr, WS_EX_TOPMOST);
        Pump();
        ValidateRect(under, nullptr);
        ValidateRect(aside, nullptr);
        if (destroy)
            DestroyWindow(popup);
        else
            ShowWindow(popup, SW_HIDE);
        RECT update{};
        ASSERT_TRUE(GetUpdateRect(under, &update, FALSE));
        // The overlap (350, 250)-(400, 300) on the screen, inside the client from (101, 101).
        EXPECT_EQ(update.left, 249);
        EXPECT_EQ(update.top, 149);
        EXPECT_EQ(update.right, 298);
        EXPECT_EQ(update.bottom, 198);
        EXPECT_FALSE(GetUpdateRect(aside, nullptr, FALSE));
        if (!destroy) DestroyWindow(popup);
        DestroyWindow(aside);
        DestroyWindow(under);
    }
}

LRESULT CALLBACK ExtraProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProc(w, m, wp, lp);
}

TEST_F(Windows, ExtraBytesAreBoundsChecked) {
    WNDCLASS wc;
    std::memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = ExtraProc;
    wc.cbWndExtra = 8;
    wc.lpszClassName = "Extra";
    ASSERT_NE(RegisterClass(&wc), 0);
    EXPECT_EQ(RegisterClass(&wc), 0);  // the same name and instance twice
    HWND w = CreateWindow("Extra", "", WS_POPUP, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
    EXPECT_EQ(SetWindowLong(w, 4, 77), 0);
    EXPECT_EQ(GetWindowLong(w, 4), 77);
    EXPECT_EQ(SetWindowLong(w, 6, 1), 0);  // would run past the 8 bytes
    EXPECT_EQ(GetWindowLong(w, 6), 0);
    EXPECT_EQ(GetWindowWord(w, 4), 77);
    EXPECT_FALSE(UnregisterClass("Extra", NULL));  // a window of it still exists
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClass("Extra", NULL));
    EXPECT_EQ(CreateWindow("Extra", "", WS_POPUP, 0, 0, 1, 1, NULL, NULL, NULL, NULL), nullptr);
}

TEST(RegisteredMessages, SameTextSameNumber) {
    winhost::testing::TestMachine machine;
    UINT a = RegisterWindowMessage("Screen Saver.Tavex Lumisca");
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessage("SCREEN SAVER.TAVEX LUMISCA"), a);
    EXPECT_NE(RegisterWindowMessage("Another"), a);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST(SystemMetrics, ScreenAndWindows31Sizes) {
    winhost::testing::TestMachine machine;
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    EXPECT_EQ(GetSystemMetrics(SM_PENWINDOWS), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 20);
    EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), 4);
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    EXPECT_EQ(desktop.right, 640);
    EXPECT_EQ(desktop.bottom, 480);
}

TEST(Cursor, StartsAtTheCentreAndShowsWhatIsSet) {
    winhost::testing::TestMachine machine;
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 320);
    EXPECT_EQ(p.y, 240);
    HCURSOR arrow = LoadCursor(NULL, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_NE(LoadCursor(NULL, IDC_WAIT), arrow);
    EXPECT_EQ(SetCursor(NULL), arrow);
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
}

}  // namespace
