// The controls of dialog 100 driven by their messages, as a dialog procedure drives them,
// and by the user's keys and clicks, which make the notifications.
#include "dialog_fixture.h"

#include <cstring>

namespace dialog_tests {
namespace {

using ControlsTest = DialogTest;

// Returns a control's text through the dialog, as GetDlgItemTextA gives it. The zeroed buffer
// makes the result an empty string when nothing is copied, and text beyond 255 characters would be
// cut.
std::string ItemText(HWND dialog, int id) {
    char text[256] = {0};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Reads the entries in index order and checks for each that LB_GETTEXT returns the same length as
// LB_GETTEXTLEN. LB_GETTEXT is given no buffer size, so entries read through this helper must stay
// within 63 characters and the terminator.
std::vector<std::string> ListTexts(HWND list) {
    std::vector<std::string> texts;
    int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[64] = {0};
        EXPECT_EQ(SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text)),
                  SendMessageA(list, LB_GETTEXTLEN, i, 0));
        texts.push_back(text);
    }
    return texts;
}

TEST_F(ControlsTest, SortedListBoxKeepsOrderAndFinds) {
    HWND dialog = OpenEveryControl();
    HWND list = GetDlgItem(dialog, 131);
    for (const char* text : {"pear", "Apple", "banana", "apple", "Cherry"})
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // Without regard to case; an equal text goes after the one already there.
    EXPECT_EQ(ListTexts(list),
              (std::vector<std::string>{"Apple", "apple", "banana", "Cherry", "pear"}));
    // The indexes are now Apple 0, apple 1, banana 2, Cherry 3, pear 4. A start of -1 searches
    // from the top.
    EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>("BANANA")), 2);
    // The exact search wants the whole text, so a mere beginning such as "ban" fails, while
    // LB_FINDSTRING below accepts one.
    EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>("ban")), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_FINDSTRING, -1, reinterpret_cast<LPARAM>("ch")), 3);
    // The search begins after the given index: from 0 the first candidate is apple at 1, and from
    // 1 it passes 2, 3 and 4 before coming round to Apple at 0.
    EXPECT_EQ(SendMessageA(list, LB_FINDSTRING, 0, reinterpret_cast<LPARAM>("app")), 1);
    EXPECT_EQ(SendMessageA(list, LB_FINDSTRING, 1, reinterpret_cast<LPARAM>("app")), 0);  // wraps
    // The 77 marks "pear", so that the deletions below can show that the data moves with its
    // entry.
    EXPECT_EQ(SendMessageA(list, LB_SETITEMDATA, 4, 77), LB_OKAY);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 4, 0), 77);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    // Five entries end at index 4, so 5 is refused.
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 5, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 4, 0), 4);
    // Deleting before the selection moves it; deleting it clears it.
    EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 0, 0), 4);
    // "pear" went from 4 to 3 when "Apple" was deleted, and both the selection and its 77 went
    // with it. LB_DELETESTRING returns the number of entries left: 4 here, then 3.
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 3, 0), 77);
    EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 3, 0), 3);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 9, 0), LB_ERR);
    // A program's selection tells nobody; the user's does.
    EXPECT_FALSE(SawCommand(131, LBN_SELCHANGE));
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);

    // List 132 does not sort: "b" and "a" stay as added, and "c" inserted at 0 goes before them.
    // Index 7 is past the end of three entries, so "x" is refused and the list is unchanged.
    HWND plain = GetDlgItem(dialog, 132);
    SendMessageA(plain, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("b"));
    SendMessageA(plain, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
    EXPECT_EQ(SendMessageA(plain, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("c")), 0);
    EXPECT_EQ(SendMessageA(plain, LB_INSERTSTRING, 7, reinterpret_cast<LPARAM>("x")), LB_ERR);
    EXPECT_EQ(ListTexts(plain), (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(ControlsTest, ListBoxTellsTheUsersChoiceAndDoubleClick) {
    HWND dialog = OpenEveryControl();
    HWND list = GetDlgItem(dialog, 131);
    // List 131 sorts, so the rows are "one" 0, "three" 1, "two" 2, not the order given here.
    for (const char* text : {"one", "two", "three"})
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SetFocus(list);
    // With nothing selected yet, Down chooses the first row instead of stepping past it.
    SendMessageA(list, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(SawCommand(131, LBN_SELCHANGE));
    // Without this the record of the first LBN_SELCHANGE would satisfy the check after the End
    // key.
    Seen().commands.clear();
    SendMessageA(list, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(SawCommand(131, LBN_SELCHANGE));
    // The search goes on from the selection at 2, the last row, so it comes round to "one" at 0.
    SendMessageA(list, WM_CHAR, 'o', 0);  // the next entry beginning with "o"
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
    Seen().commands.clear();
    // The point is in client coordinates and falls in the first row, so the double click reports
    // that row and leaves it selected.
    SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 3));
    EXPECT_TRUE(SawCommand(131, LBN_DBLCLK));
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
}

TEST_F(ControlsTest, ListBoxScrollsToItsSelectionAndByItsBar) {
    HWND dialog = OpenEveryControl();
    HWND list = GetDlgItem(dialog, 132);
    // The unsorted list keeps "item 29" at index 29; in sorted order "item 10" would come before
    // "item 2".
    for (int i = 0; i < 30; ++i) {
        std::string text = "item " + std::to_string(i);
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 0);
    SendMessageA(list, LB_SETCURSEL, 29, 0);  // the last entry comes into view
    int top = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
    EXPECT_GT(top, 0);
    RECT row;
    // Asserted because row is not initialised: the comparison below means something only if the
    // message filled it.
    ASSERT_EQ(SendMessageA(list, LB_GETITEMRECT, 29, reinterpret_cast<LPARAM>(&row)), LB_OKAY);
    RECT client;
    GetClientRect(list, &client);
    // The last row has to end at the bottom of the client area, give or take two pixels.
    EXPECT_LE(row.bottom, client.bottom + 2);
    SendMessageA(list, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 0);
    // A click on the scroll bar's lower arrow, at the bottom right of the list.
    RECT window;
    GetWindowRect(list, &window);
    // The right and bottom of a window rectangle lie just outside the window, so four pixels back
    // is inside the arrow. The bar is not part of the client area, but the mouse message still
    // wants the point relative to the client origin.
    POINT arrow{window.right - 4, window.bottom - 4};
    ScreenToClient(list, &arrow);
    // One press and release moves the list by one line, so the top index goes from 0 to 1.
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(arrow.x, arrow.y));
    SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(arrow.x, arrow.y));
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 1);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 29);  // scrolling is not choosing
    EXPECT_EQ(SendMessageA(list, LB_SETTOPINDEX, 10, 0), LB_OKAY);
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 10);
}

TEST_F(ControlsTest, EditWithoutAutoScrollTakesOnlyWhatFits) {
    HWND dialog = CreateDialogParamA(Instance(), "EXBOX", nullptr, RecordingProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND edit = GetDlgItem(dialog, 302);  // 50 dialog units wide, no ES_AUTOHSCROLL
    SetFocus(edit);
    // Characters are sent straight to the control, one message each, so each is accepted or
    // refused on its own.
    for (int i = 0; i < 200; ++i) SendMessageA(edit, WM_CHAR, 'W', 0);
    int typed = GetWindowTextLengthA(edit);
    // How many fit depends on the width of "W" in the dialog's font, so only bounds are checked:
    // some were taken, and not all 200.
    EXPECT_GT(typed, 2);
    EXPECT_LT(typed, 200);
    // With ES_AUTOHSCROLL the same typing all goes in.
    HWND scrolling = GetDlgItem(OpenEveryControl(), 101);
    SetFocus(scrolling);
    for (int i = 0; i < 200; ++i) SendMessageA(scrolling, WM_CHAR, 'W', 0);
    EXPECT_EQ(GetWindowTextLengthA(scrolling), 200);
}

TEST_F(ControlsTest, DropDownListSortsSelectsAndDrops) {
    HWND dialog = OpenEveryControl();
    HWND combo = GetDlgItem(dialog, 141);
    // The list sorts, giving "one" 0, "three" 1, "two" 2; the indexes below rely on that.
    for (const char* text : {"two", "one", "three"})
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
    char text[16] = {0};
    // The result is the length copied, without the terminator: 5 for "three".
    EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 5);
    EXPECT_STREQ(text, "three");
    EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, 2, 0), 3);
    EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>("TWO")), 2);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(ItemText(dialog, 141), "");  // a drop-down list has no text of its own
    EXPECT_FALSE(SawCommand(141, CBN_SELCHANGE));
    SetFocus(combo);
    // Down moves the selection from 1 to 2. This time the user made the change, so the parent is
    // told, unlike after CB_SETCURSEL.
    SendMessageA(combo, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(SawCommand(141, CBN_SELCHANGE));
    // The window is the field only; the template's height is for the list.
    RECT field;
    GetWindowRect(combo, &field);
    // MapDialogRect turns 60 vertical dialog units into pixels in place, which leaves the full
    // height in units.bottom to compare with the field's.
    RECT units{0, 0, 0, 60};
    MapDialogRect(dialog, &units);
    EXPECT_LT(field.bottom - field.top, units.bottom);
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    // Emptying the list also drops the selection, which was at 2.
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(ControlsTest, EditsChangeLimitAndHidePasswords) {
    HWND dialog = OpenEveryControl();
    SetDlgItemTextA(dialog, 101, "Ada");
    EXPECT_EQ(ItemText(dialog, 101), "Ada");
    EXPECT_TRUE(SawCommand(101, EN_CHANGE));
    EXPECT_EQ(GetWindowTextLengthA(GetDlgItem(dialog, 101)), 3);

    HWND edit = GetDlgItem(dialog, 103);
    SendMessageA(edit, EM_LIMITTEXT, 5, 0);
    SetFocus(edit);
    // The first five characters fill the limit; those after it are refused and reported with
    // EN_MAXTEXT.
    for (char c : std::string("123456789")) SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(c), 0);
    EXPECT_EQ(ItemText(dialog, 103), "12345");
    EXPECT_TRUE(SawCommand(103, EN_MAXTEXT));
    // Backspace reaches an edit as a character, while Home and Delete below arrive as key presses.
    SendMessageA(edit, WM_CHAR, VK_BACK, 0);
    EXPECT_EQ(ItemText(dialog, 103), "1234");
    // The end of a selection is exclusive: 1 to 3 in "1234" covers "23", and replacing that with
    // "x" gives "1x4".
    SendMessageA(edit, EM_SETSEL, 1, 3);
    DWORD from = 0, to = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 1u);
    EXPECT_EQ(to, 3u);
    SendMessageA(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("x"));
    EXPECT_EQ(ItemText(dialog, 103), "1x4");
    // Home puts the caret before the "1", so Delete removes that and leaves "x4".
    SendMessageA(edit, WM_KEYDOWN, VK_HOME, 0);
    SendMessageA(edit, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(ItemText(dialog, 103), "x4");
    // WM_SETTEXT is not held to the typing limit.
    SetDlgItemTextA(dialog, 103, "abcdefgh");
    EXPECT_EQ(ItemText(dialog, 103), "abcdefgh");

    HWND password = GetDlgItem(dialog, 102);
    EXPECT_EQ(SendMessageA(password, EM_GETPASSWORDCHAR, 0, 0), '*');
    SetFocus(password);
    for (char c : std::string("secret")) SendMessageA(password, WM_CHAR, static_cast<WPARAM>(c), 0);
    // The mask affects only what is drawn; the program still reads the real text. The transcript,
    // checked next, must not hold it.
    EXPECT_EQ(ItemText(dialog, 102), "secret");
    EXPECT_EQ(winhost::TranscriptText().find("secret"), std::string::npos);
    // A buffer too small gets what fits, terminated.
    char small[4];
    // Four bytes hold three characters and the terminator, and the count returned leaves the
    // terminator out.
    EXPECT_EQ(GetDlgItemTextA(dialog, 102, small, sizeof small), 3u);
    EXPECT_STREQ(small, "sec");
}

TEST_F(ControlsTest, DialogItemNumbers) {
    HWND dialog = OpenEveryControl();
    // The value is unsigned even for signed cases, as GetDlgItemInt returns it: -5 is expected as
    // 4294967291. The table tries both sides of the limits, such as 4294967295, which fits, and
    // 4294967296, which gives 0 and FALSE.
    struct Case {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    } cases[] = {
        {"42", FALSE, 42, TRUE},
        {"  7", FALSE, 7, TRUE},
        {"7  ", TRUE, 7, TRUE},
        {"-5", TRUE, static_cast<UINT>(-5), TRUE},
        {"-5", FALSE, 0, FALSE},
        {"", FALSE, 0, FALSE},
        {"12x", FALSE, 0, FALSE},
        {"1 2", FALSE, 0, FALSE},
        {"4294967295", FALSE, 4294967295u, TRUE},
        {"4294967296", FALSE, 0, FALSE},
        {"2147483647", TRUE, 2147483647u, TRUE},
        {"2147483648", TRUE, 0, FALSE},
        {"-2147483648", TRUE, 0x80000000u, TRUE},
    };
    for (const auto& c : cases) {
        SetDlgItemTextA(dialog, 103, c.text);
        // Starts as the opposite of the expected answer, so the check fails if the call leaves the
        // flag unwritten.
        BOOL translated = !c.translated;
        EXPECT_EQ(GetDlgItemInt(dialog, 103, &translated, c.isSigned), c.value) << c.text;
        EXPECT_EQ(translated, c.translated) << c.text;
    }
    // The last argument decides how the same 32 bits are written: as signed this is "-3", as
    // unsigned it would be "4294967293".
    SetDlgItemInt(dialog, 103, static_cast<UINT>(-3), TRUE);
    EXPECT_EQ(ItemText(dialog, 103), "-3");
    SetDlgItemInt(dialog, 103, 0xFFFFFFFFu, FALSE);
    EXPECT_EQ(ItemText(dialog, 103), "4294967295");
    EXPECT_EQ(GetDlgItemInt(dialog, 999, nullptr, FALSE), 0u);
}

TEST_F(ControlsTest, ButtonsCheckAndClick) {
    HWND dialog = OpenEveryControl();
    // An automatic check box checks itself; a plain one leaves it to the program.
    SendDlgItemMessageA(dialog, 111, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 111), BST_CHECKED);
    EXPECT_TRUE(SawCommand(111, BN_CLICKED));
    SendDlgItemMessageA(dialog, 111, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 111), BST_UNCHECKED);
    CheckDlgButton(dialog, 112, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 112), BST_CHECKED);

    // Checks 122 and clears the rest of 121 to 123. It stays checked on purpose, to show later
    // that clicks in the other group do not touch it.
    CheckRadioButton(dialog, 121, 123, 122);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 121), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 122), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 123), BST_UNCHECKED);
    // Automatic radio buttons clear the others of their group only.
    SendDlgItemMessageA(dialog, 124, BM_CLICK, 0, 0);
    SendDlgItemMessageA(dialog, 125, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 124), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 125), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 122), BST_CHECKED);

    // A disabled button cannot be clicked.
    EnableWindow(GetDlgItem(dialog, 111), FALSE);
    // Button 111 was clicked earlier in this test, so the old notifications must go before
    // checking that none arrives.
    Seen().commands.clear();
    SendDlgItemMessageA(dialog, 111, BM_CLICK, 0, 0);
    EXPECT_FALSE(SawCommand(111, BN_CLICKED));
    // A push button has no check.
    SendDlgItemMessageA(dialog, 160, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 160), 0u);
}

TEST_F(ControlsTest, DefaultButtonMovesWithSetDefId) {
    HWND dialog = OpenEveryControl();
    // The low word holds the id of the default button and the high word DC_HASDEFID.
    EXPECT_EQ(SendMessageA(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    SendMessageA(dialog, DM_SETDEFID, 160, 0);
    EXPECT_EQ(LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)), 160);
    // The low four bits of the style hold the button's type. Moving the default must change both
    // buttons, or two would be drawn as the default.
    EXPECT_EQ(GetWindowLongA(GetDlgItem(dialog, 160), GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongA(GetDlgItem(dialog, IDOK), GWL_STYLE) & 0x0F, BS_PUSHBUTTON);
    // Here the style is set on the button directly, without DM_SETDEFID; the button must then
    // describe itself as a default one when asked.
    SendDlgItemMessageA(dialog, IDCANCEL, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDCANCEL, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON,
              DLGC_DEFPUSHBUTTON);
}

TEST_F(ControlsTest, SpinScrollBarSendsScrollCodes) {
    HWND dialog = OpenEveryControl();
    HWND bar = GetDlgItem(dialog, 104);
    struct Case {
        UINT key;
        int code;
    } cases[] = {{VK_UP, SB_LINEUP},     {VK_DOWN, SB_LINEDOWN}, {VK_PRIOR, SB_PAGEUP},
                 {VK_NEXT, SB_PAGEDOWN}, {VK_HOME, SB_TOP},      {VK_END, SB_BOTTOM}};
    for (const auto& c : cases) {
        Seen().scrolls.clear();
        SendMessageA(bar, WM_KEYDOWN, c.key, 0);
        // The release of the key produces SB_ENDSCROLL, so each key leaves two records: its own
        // code, then the end.
        SendMessageA(bar, WM_KEYUP, c.key, 0);
        // Asserted, not merely expected, because the lines below index both records.
        ASSERT_EQ(Seen().scrolls.size(), 2u) << c.key;
        EXPECT_EQ(Seen().scrolls[0].code, c.code);
        EXPECT_EQ(Seen().scrolls[0].bar, bar);
        EXPECT_EQ(Seen().scrolls[1].code, SB_ENDSCROLL);
    }
    // A click on the upper arrow and its release.
    Seen().scrolls.clear();
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 1));
    SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(2, 1));
    ASSERT_EQ(Seen().scrolls.size(), 2u);
    EXPECT_EQ(Seen().scrolls[0].code, SB_LINEUP);
    EXPECT_EQ(Seen().scrolls[1].code, SB_ENDSCROLL);

    EXPECT_TRUE(SetScrollRange(bar, SB_CTL, 1, 10, FALSE));
    // The new range 1 to 10 had already raised the position to 1, which is returned as the old
    // one; 20 is then brought down to 10.
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 20, FALSE), 1);  // the old position, kept in range
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10);
    int low = 0, high = 0;
    EXPECT_TRUE(GetScrollRange(bar, SB_CTL, &low, &high));
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 10);
    EXPECT_EQ(SendMessageA(bar, SBM_GETPOS, 0, 0), 10);
}

TEST_F(ControlsTest, IconControlTakesItsIconAndNewOnes) {
    HWND dialog = OpenEveryControl();
    HWND icon = GetDlgItem(dialog, 151);
    HICON own = reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0));
    // Comparing handles works because LoadIconA returns the same shared handle when the same icon
    // resource is loaded again.
    EXPECT_EQ(own, LoadIconA(Instance(), MAKEINTRESOURCE(1)));
    HICON hand = LoadIconA(nullptr, IDI_HAND);
    // STM_SETICON hands back the icon it replaces.
    EXPECT_EQ(SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(hand), 0),
              reinterpret_cast<LRESULT>(own));
    EXPECT_EQ(SendMessageA(icon, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(hand));
}

TEST_F(ControlsTest, ControlsSitInDialogUnitsOfTheFont) {
    HWND dialog = OpenEveryControl();
    // The template gives a position and a size, but MapDialogRect takes edges: 40 + 80 = 120 and 6
    // + 12 = 18.
    RECT expected{40, 6, 120, 18};  // edit 101: 40, 6, 80 x 12
    ASSERT_TRUE(MapDialogRect(dialog, &expected));
    RECT actual;
    GetWindowRect(GetDlgItem(dialog, 101), &actual);
    POINT origin{0, 0};
    // GetWindowRect answers in screen coordinates, so the dialog's client origin is subtracted
    // before comparing positions.
    ClientToScreen(dialog, &origin);
    EXPECT_EQ(actual.left - origin.x, expected.left);
    EXPECT_EQ(actual.top - origin.y, expected.top);
    EXPECT_EQ(actual.right - actual.left, expected.right - expected.left);
    EXPECT_EQ(actual.bottom - actual.top, expected.bottom - expected.top);
    // The font of the template, not the system font, sets the units.
    LONG system = GetDialogBaseUnits();
    // A horizontal unit is a quarter of the font's average character width and a vertical one an
    // eighth of its height, so 4 by 8 units gives the dialog font's own base units in pixels.
    RECT four{0, 0, 4, 8};
    MapDialogRect(dialog, &four);
    EXPECT_TRUE(four.right != LOWORD(system) || four.bottom != HIWORD(system));
    // A control answers 0 when it uses the system font, so a nonzero handle shows that it was
    // given another.
    EXPECT_NE(SendMessageA(GetDlgItem(dialog, 101), WM_GETFONT, 0, 0), 0);
}

TEST_F(ControlsTest, InitDialogFocusRule) {
    HWND dialog = OpenEveryControl();  // TRUE: the first tab stop
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 101));
    DestroyWindow(dialog);
    // RecordingProc reads this in WM_INITDIALOG, focuses 103 and returns FALSE, which tells the
    // dialog manager to leave the focus there instead of moving it to 101.
    Seen().focusInInit = 103;  // FALSE after setting the focus itself
    dialog = OpenEveryControl();
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 103));
}

TEST_F(ControlsTest, CloseAndSystemMenuCloseGiveCancel) {
    HWND dialog = OpenEveryControl();
    // The command passes through WM_CLOSE, which the dialog turns into a click on Cancel.
    SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(SawCommand(IDCANCEL, BN_CLICKED));
    // The first Cancel is still recorded and would satisfy the second check. RecordingProc also
    // ended that dialog, so WM_CLOSE needs a new one.
    Seen().commands.clear();
    dialog = OpenEveryControl();
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    EXPECT_TRUE(SawCommand(IDCANCEL, BN_CLICKED));
}

}  // namespace
}  // namespace dialog_tests
