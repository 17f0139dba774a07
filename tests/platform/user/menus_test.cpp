// Menus built with the menu calls, and another program's window with a menu bar read the
// way a program asks whether a client is signed on.
#include <win/windows.h>
#include <winhost/testing_user.h>

#include "recorder.h"

namespace {

using Menus = RecorderTest;

// Builds a three-part menu bar and reads it back through the menu calls, first on a window of the
// program itself and then on one declared as another program's. Bar gives the pop-ups the command
// ids 100 and 101, 200 and 201, 300 and 301, with a separator between each pair, and the tests
// rely on those numbers. Once the bar is attached to a window, it is destroyed with that window.
// The system menu is tested apart, since each window gets its own from GetSystemMenu.
HMENU Bar() {
    HMENU bar = CreateMenu();
    const char* titles[] = {"&File", "&Edit", "&Session"};
    for (int i = 0; i < 3; ++i) {
        HMENU popup = CreatePopupMenu();
        AppendMenu(popup, MF_STRING, 100 * (i + 1), i == 2 ? "Sign Off" : "First");
        AppendMenu(popup, MF_SEPARATOR, 0, NULL);
        AppendMenu(popup, MF_STRING | MF_GRAYED, 100 * (i + 1) + 1, "Second");
        // With MF_POPUP the id argument carries the handle of the pop-up.
        AppendMenu(bar, MF_POPUP, (UINT_PTR)popup, titles[i]);
    }
    return bar;
}

TEST_F(Menus, ItemsByPositionAndByCommand) {
    HWND w = Make(WS_OVERLAPPEDWINDOW, 0, 0, 300, 200);
    HMENU bar = Bar();
    ASSERT_TRUE(SetMenu(w, bar));
    EXPECT_EQ(GetMenu(w), bar);
    EXPECT_EQ(GetMenuItemCount(bar), 3);
    HMENU session = GetSubMenu(bar, 2);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(GetSubMenu(bar, 3), nullptr);
    EXPECT_EQ(GetMenuItemID(session, 0), 300u);
    EXPECT_EQ(GetMenuItemID(session, 1), 0u);    // a separator
    EXPECT_EQ(GetMenuItemID(bar, 0), (UINT)-1);  // a pop-up
    EXPECT_EQ(GetMenuItemID(session, 9), (UINT)-1);

    char text[256];
    // A search by command goes down into the pop-ups; the result counts characters without the
    // closing zero.
    EXPECT_EQ(GetMenuString(bar, 300, text, sizeof text, MF_BYCOMMAND), 8);  // found in a pop-up
    EXPECT_STREQ(text, "Sign Off");
    EXPECT_EQ(GetMenuString(bar, 1, text, sizeof text, MF_BYPOSITION), 5);
    EXPECT_STREQ(text, "&Edit");
    // The size includes the closing zero, so 4 leaves room for "Sig".
    EXPECT_EQ(GetMenuString(bar, 300, text, 4, MF_BYCOMMAND), 3);
    EXPECT_STREQ(text, "Sig");
    EXPECT_EQ(GetMenuString(bar, 999, text, sizeof text, MF_BYCOMMAND), 0);
    EXPECT_STREQ(text, "");

    // The answer is the state before the call: grayed as Bar made it, then enabled, and -1 when
    // there is no such item.
    EXPECT_EQ(EnableMenuItem(bar, 301, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(bar, 301, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(bar, 999, MF_BYCOMMAND | MF_GRAYED), -1);
    EXPECT_EQ(GetMenuState(bar, 301, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);

    // The menu bar makes the client area lower by the height of a menu.
    RECT client, window;
    GetClientRect(w, &client);
    GetWindowRect(w, &window);
    // A client rectangle starts at 0, so its bottom is its height. The difference is two frames,
    // the caption less one border line, and the menu bar.
    EXPECT_EQ(window.bottom - window.top - client.bottom,
              2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) -
                  GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYMENU));
    DestroyWindow(w);
    EXPECT_FALSE(IsMenu(bar));  // the window's menu goes with it
}

TEST_F(Menus, TheSystemMenuHasClose) {
    HWND w = Make(WS_OVERLAPPEDWINDOW, 0, 0, 300, 200);
    HMENU system = GetSystemMenu(w, FALSE);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(GetSystemMenu(w, FALSE), system);
    char text[64];
    EXPECT_GT(GetMenuString(system, SC_CLOSE, text, sizeof text, MF_BYCOMMAND), 0);
    EXPECT_STREQ(text, "&Close\tAlt+F4");
    EXPECT_TRUE(DeleteMenu(system, SC_CLOSE, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuString(system, SC_CLOSE, text, sizeof text, MF_BYCOMMAND), 0);
    // TRUE throws the changed menu away and returns null; the next call with FALSE gives a fresh
    // one, so the handle must be fetched again.
    EXPECT_EQ(GetSystemMenu(w, TRUE), nullptr);
    HMENU again = GetSystemMenu(w, FALSE);
    EXPECT_GT(GetMenuString(again, SC_CLOSE, text, sizeof text, MF_BYCOMMAND), 0);
}

TEST_F(Menus, AnotherProgramsWindowIsFoundAndItsMenuRead) {
    EXPECT_EQ(GetModuleHandle("ZIVU.EXE"), nullptr);
    winhost::testing::DeclareForeignWindow("ZIVU.EXE", "ZivuMain", "Zebnet  Online", Bar());
    EXPECT_NE(GetModuleHandle("zivu.exe"), nullptr);
    // Titles must match exactly, both blanks included, while class and module names are found in
    // either case.
    HWND client = FindWindow(NULL, "Zebnet  Online");
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(FindWindow("ZIVUMAIN", NULL), client);
    EXPECT_EQ(FindWindow(NULL, "Zebnet Online"), nullptr);
    char text[256];
    // The third pop-up's first item gives id 300, and the text is then looked up from the bar by
    // that id.
    UINT id = GetMenuItemID(GetSubMenu(GetMenu(client), 2), 0);
    GetMenuString(GetMenu(client), id, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Sign Off");
    EXPECT_FALSE(DestroyWindow(client));  // not this program's to destroy
    EXPECT_NE(GetActiveWindow(), client);

    // Ending the program takes away both its window and its module handle.
    winhost::testing::EndRunningProgram("ZIVU.EXE");
    EXPECT_EQ(FindWindow(NULL, "Zebnet  Online"), nullptr);
    EXPECT_EQ(GetModuleHandle("ZIVU.EXE"), nullptr);
}

}  // namespace
