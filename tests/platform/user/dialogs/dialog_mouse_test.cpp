// The mouse in a dialog, by screen position: each kind of control answers a click made
// where it shows, through the group box and the static frame drawn over it, and a
// disabled control or a window disabled behind a modal dialog takes none.
#include "dialog_fixture.h"

#include <functional>

namespace dialog_tests {
namespace {

class MouseTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        UseScript("");
    }

    HWND OpenFramed() {
        HWND dialog =
            CreateDialogParamA(Instance(), MAKEINTRESOURCE(400), nullptr, RecordingProc, 0);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        ShowWindow(dialog, SW_SHOWNORMAL);
        HWND list = GetDlgItem(dialog, 406);
        for (const char* text : {"first", "second", "third"})
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendDlgItemMessageA(dialog, 407, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("only"));
        winhost::testing::PumpMessages();
        return dialog;
    }

    // Clicks the left button at a screen position through the script's input, then lets
    // the loop run the messages it made.
    void ClickAt(POINT at) {
        DWORD now = GetTickCount();
        UseScript("at " + std::to_string(now + 10) + " click left " + std::to_string(at.x) + " " +
                  std::to_string(at.y) + "\n");
        winhost::testing::RunMessageLoop(now + 100);
    }

    static RECT ScreenRect(HWND dialog, int id) {
        RECT r{};
        GetWindowRect(GetDlgItem(dialog, id), &r);
        return r;
    }
};

POINT Centre(const RECT& r) {
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST_F(MouseTest, EveryKindOfControlAnswersAClickAtItsPlace) {
    struct Case {
        const char* what;
        int id;
        std::function<POINT(const RECT&)> where;
        std::function<void(HWND dialog)> expect;
    };
    const Case cases[] = {
        {"edit takes the focus", 401, Centre,
         [](HWND d) { EXPECT_EQ(GetFocus(), GetDlgItem(d, 401)); }},
        {"check box checks itself", 402, Centre,
         [this](HWND d) {
             EXPECT_EQ(IsDlgButtonChecked(d, 402), BST_CHECKED);
             EXPECT_TRUE(SawCommand(402, BN_CLICKED));
         }},
        {"radio button takes the check from its group", 404, Centre,
         [](HWND d) {
             EXPECT_EQ(IsDlgButtonChecked(d, 404), BST_CHECKED);
             EXPECT_EQ(IsDlgButtonChecked(d, 403), BST_UNCHECKED);
         }},
        {"push button under a black frame", 405, Centre,
         [this](HWND) { EXPECT_TRUE(SawCommand(405, BN_CLICKED)); }},
        {"list box chooses the row", 406,
         [](const RECT& r) {
             return POINT{r.left + 8, r.top + 5};
         },
         [this](HWND d) {
             EXPECT_EQ(SendDlgItemMessageA(d, 406, LB_GETCURSEL, 0, 0), 0);
             EXPECT_TRUE(SawCommand(406, LBN_SELCHANGE));
         }},
        {"drop-down list opens", 407, Centre,
         [](HWND d) { EXPECT_TRUE(SendDlgItemMessageA(d, 407, CB_GETDROPPEDSTATE, 0, 0)); }},
        {"scroll bar's lower arrow", 408,
         [](const RECT& r) {
             return POINT{(r.left + r.right) / 2, r.bottom - 3};
         },
         [](HWND) {
             bool lineDown = false;
             for (const auto& s : Seen().scrolls) lineDown |= s.code == SB_LINEDOWN;
             EXPECT_TRUE(lineDown);
         }},
        {"disabled check box stays as it is", 409, Centre,
         [](HWND d) {
             EXPECT_EQ(IsDlgButtonChecked(d, 409), BST_UNCHECKED);
             EXPECT_TRUE(Seen().commands.empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND dialog = OpenFramed();
        ASSERT_NE(dialog, nullptr);
        if (c.id != 401)
            SetFocus(GetDlgItem(dialog, 402));
        else
            SetFocus(GetDlgItem(dialog, 405));
        Seen() = Record{};
        POINT at = c.where(ScreenRect(dialog, c.id));
        // What the mouse finds there is the control itself, not the box drawn around it.
        EXPECT_EQ(WindowFromPoint(at), c.id == 409 ? dialog : GetDlgItem(dialog, c.id));
        ClickAt(at);
        c.expect(dialog);
        DestroyWindow(dialog);
    }
}

TEST_F(MouseTest, FramesLetThePointThroughToTheDialog) {
    HWND dialog = OpenFramed();
    ASSERT_NE(dialog, nullptr);
    RECT box = ScreenRect(dialog, 410);
    Seen() = Record{};
    // Inside the black frame but beside the button: the dialog itself, under the group box.
    POINT beside{box.left + 2, box.top + 2};
    EXPECT_EQ(WindowFromPoint(beside), dialog);
    ClickAt(beside);
    EXPECT_TRUE(Seen().commands.empty());
    // A disabled group box still lets the point through to the controls it frames.
    HWND groupBox = GetWindow(dialog, GW_CHILD);
    ASSERT_EQ(SendMessageA(groupBox, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    EnableWindow(groupBox, FALSE);
    RECT check = ScreenRect(dialog, 402);
    ClickAt(Centre(check));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 402), BST_CHECKED);
    DestroyWindow(dialog);
}

int ownerPresses = 0;

LRESULT CALLBACK CountingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_LBUTTONDOWN) ++ownerPresses;
    return DefWindowProcA(w, m, wp, lp);
}

TEST_F(MouseTest, WindowDisabledBehindADialogTakesNoClick) {
    ownerPresses = 0;
    WNDCLASSA wc{};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = Instance();
    wc.lpszClassName = "MouseTestOwner";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND owner = CreateWindowExA(0, "MouseTestOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                                 nullptr, nullptr, Instance(), nullptr);
    ClickAt(POINT{630, 470});
    EXPECT_EQ(ownerPresses, 1);
    HWND dialog = CreateDialogParamA(Instance(), MAKEINTRESOURCE(400), owner, RecordingProc, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOWNORMAL);
    EnableWindow(owner, FALSE);
    ClickAt(POINT{630, 470});
    EXPECT_EQ(ownerPresses, 1);
    EXPECT_EQ(GetActiveWindow(), dialog);  // the press brought the dialog forward
    DestroyWindow(dialog);
    DestroyWindow(owner);
}

}  // namespace
}  // namespace dialog_tests
