/*
 * Shows the extra settings in a modal dialog and stores them when OK is pressed. Radio choices
 * wait in file-level variables, the check boxes and the caption in their controls, until OK copies
 * them into theSettings->more and writes them out. Cancel therefore has nothing to undo, and
 * WM_INITDIALOG refills everything at the next opening. As that state is shared, one such dialog
 * can run at a time. The dialog procedure uses theSettings untested, so it must be set before
 * RunMoreOptions is called.
 */
#include "config/more_options_dialog.h"

#include <string>

#include "config/ansi_text.h"
#include "common/proc_cast.h"
#include "common/saver_globals.h"
#include "resources/lumisca_ids.h"
#include "settings/settings.h"

namespace {

constexpr int kClockButtons[3] = {ID_MORE_CLOCK_OFF, ID_MORE_CLOCK_TIME, ID_MORE_CLOCK_DATE};

// The clock choice while the dialog is open; a click changes it here, and OK copies it to the
// settings.
int16_t chosenClock = ClockOff;

// A group of three radio buttons whose place in the group is the option's number.
struct ChoiceGroup {
    // The first and last ids must enclose the middle one and no other radio button, because
    // CheckRadioButton clears the whole id range between them.
    int buttons[3];
    int16_t chosen;

    void Show(HWND dialog, int16_t value) {
        // The remainder brings a stored number of 3 or more back to a button: 5 picks buttons[2],
        // and OK then stores 2.
        chosen = static_cast<int16_t>(value % 3);
        CheckRadioButton(dialog, buttons[0], buttons[2], buttons[chosen]);
    }
    // True when `id` is one of the group's buttons, which then becomes the chosen one.
    bool Click(HWND dialog, int id) {
        for (int16_t i = 0; i < 3; ++i)
            if (id == buttons[i]) {
                Show(dialog, i);
                return true;
            }
        // False lets the dialog procedure go on to the next group, then to OK and Cancel.
        return false;
    }
};

ChoiceGroup fillGroup = {{ID_MORE_FILL_OFF, ID_MORE_FILL_BLURRED, ID_MORE_FILL_PAIRS}, FillOff};
ChoiceGroup motionGroup = {{ID_MORE_MOTION_OFF, ID_MORE_MOTION_GENTLE, ID_MORE_MOTION_LIVELY},
                           MotionOff};

// The caption's template as the dialog showed it: when it comes back unchanged, the setting
// keeps its own UTF-8 (characters the dialog's code page lacks included).
char shownCaption[kCaptionTemplateSize];

// The caption row is for front-end runs, whose captions the template makes.
void ShowCaption(HWND dialog, const MoreOptions& more) {
    if (frontEndFolders == nullptr) {
        for (int id : {ID_MORE_CAPTION_LABEL, ID_MORE_CAPTION, ID_MORE_CAPTION_FIELDS})
            ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
        return;
    }
    std::string ansi;
    // When the conversion reports failure, the field gets the UTF-8 bytes as they are.
    if (!Utf8ToAnsi(more.caption, ansi)) ansi = more.caption;
    // The copy is cut to the buffer first and the field is filled from the copy, so TakeCaption
    // compares the same text.
    lstrcpyn(shownCaption, ansi.c_str(), kCaptionTemplateSize);
    // A third of the buffer, because one character of the code page can take three bytes once
    // TakeCaption has turned it into UTF-8. The limit governs typing, not the text set by the next
    // line.
    SendDlgItemMessage(dialog, ID_MORE_CAPTION, EM_LIMITTEXT, kCaptionTemplateSize / 3, 0);
    SetDlgItemText(dialog, ID_MORE_CAPTION, shownCaption);
}

void TakeCaption(HWND dialog, MoreOptions& more) {
    if (frontEndFolders == nullptr) return;
    char typed[kCaptionTemplateSize];
    GetDlgItemText(dialog, ID_MORE_CAPTION, typed, kCaptionTemplateSize);
    if (lstrcmp(typed, shownCaption) == 0) return;
    lstrcpyn(more.caption, AnsiToUtf8(typed).c_str(), kCaptionTemplateSize);
}

INT_PTR CALLBACK MoreOptionsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    MoreOptions& more = theSettings->more;
    switch (message) {
        case WM_INITDIALOG:
            CheckDlgButton(dialog, ID_MORE_SHUFFLE, more.shuffle ? BST_CHECKED : BST_UNCHECKED);
            chosenClock = more.clock;
            CheckRadioButton(dialog, ID_MORE_CLOCK_OFF, ID_MORE_CLOCK_DATE,
                             kClockButtons[chosenClock % 3]);
            fillGroup.Show(dialog, more.fill);
            motionGroup.Show(dialog, more.motion);
            CheckDlgButton(dialog, ID_MORE_MONITORS_SAME,
                           more.monitors == MonitorsSame ? BST_CHECKED : BST_UNCHECKED);
            ShowCaption(dialog, more);
            return TRUE;
        case WM_COMMAND: {
            int id = LOWORD(wParam);
            for (int16_t i = 0; i < 3; ++i)
                if (id == kClockButtons[i]) {
                    chosenClock = i;
                    CheckRadioButton(dialog, ID_MORE_CLOCK_OFF, ID_MORE_CLOCK_DATE, id);
                    return TRUE;
                }
            if (fillGroup.Click(dialog, id) || motionGroup.Click(dialog, id)) return TRUE;
            if (id == IDOK) {
                more.shuffle = IsDlgButtonChecked(dialog, ID_MORE_SHUFFLE) ? 1 : 0;
                more.clock = chosenClock;
                more.fill = fillGroup.chosen;
                more.motion = motionGroup.chosen;
                more.monitors = IsDlgButtonChecked(dialog, ID_MORE_MONITORS_SAME)
                                    ? MonitorsSame
                                    : MonitorsDifferent;
                // Must come before WriteMoreOptions, which would otherwise be given the old
                // caption.
                TakeCaption(dialog, more);
                WriteMoreOptions(more);
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

void OfferMoreOptions(HWND dialog) {
    if (theSettings == nullptr || !theSettings->more.offered) return;
    // Left of Cancel, on the row of OK and Cancel wherever the dialog's layout puts that
    // row (the Windows build's is lower), in the dialog's own units and font.
    RECT place = {3, 0, 70, 0};
    // Only the two x values matter here; top and bottom are replaced by Cancel's, which are in
    // pixels already.
    MapDialogRect(dialog, &place);
    RECT cancel{};
    GetWindowRect(GetDlgItem(dialog, IDCANCEL), &cancel);
    POINT corners[2] = {{cancel.left, cancel.top}, {cancel.right, cancel.bottom}};
    // GetWindowRect answers in screen coordinates, while a child window is placed in its parent's
    // client coordinates.
    MapWindowPoints(nullptr, dialog, corners, 2);
    place.top = corners[0].y;
    place.bottom = corners[1].y;
    // Keeps two pixels free before Cancel: with Cancel at x 100, a right edge of 105 becomes 98.
    if (place.right > corners[0].x - 2) place.right = corners[0].x - 2;
    HWND button = CreateWindow(
        "BUTTON", "&More Options...", WS_CHILD | WS_VISIBLE | WS_TABSTOP, place.left, place.top,
        place.right - place.left, place.bottom - place.top, dialog,
        reinterpret_cast<HMENU>(static_cast<intptr_t>(ID_MORE_OPTIONS)), saverInstance, nullptr);
    if (button != nullptr)
        SendMessage(button, WM_SETFONT, SendMessage(dialog, WM_GETFONT, 0, 0), 0);
}

// DialogBox returns only after the dialog has closed, so the procedure instance can be freed right
// after it. The result does not tell OK from Cancel.
BOOL RunMoreOptions(HWND dialog) {
    FARPROC instance = MakeProcInstance(ProcCast<FARPROC>(MoreOptionsDialog), saverInstance);
    if (!instance) return FALSE;
    DialogBox(saverInstance, "MOREBOX", dialog, ProcCast<DLGPROC>(instance));
    FreeProcInstance(instance);
    return TRUE;
}
