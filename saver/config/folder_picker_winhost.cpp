// The host desktop's Browse button for the Default Disk field, offered where the field holds
// the host's picture folder: the field gets a row of its own, as in the Windows build's
// dialog, and the button opens winhost's folder chooser on the host's folders.
#include <win/windows.h>
#include <winhost/folder_chooser.h>
#include <winhost/host_run.h>

#include <string>

#include "common/saver_globals.h"
#include "config/folder_picker.h"
#include "resources/lumisca_ids.h"

namespace {

constexpr int kFieldSize = 200;  // the field holds at most 199 characters
constexpr char kTitle[] = "Default Disk";

// A length in dialog units as pixels of this dialog.
POINT Pixels(HWND dialog, int x, int y) {
    RECT r = {0, 0, x, y};
    MapDialogRect(dialog, &r);
    return POINT{r.right, r.bottom};
}

RECT PlaceOf(HWND dialog, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The home folder as "~", which leaves more of the field's characters to the folder.
std::string AsWritten(const std::string& folder) {
    const std::string home = winhost::HostHomeFolder();
    if (home.size() > 1 && folder.rfind(home, 0) == 0 &&
        (folder.size() == home.size() || folder[home.size()] == '/'))
        return "~" + folder.substr(home.size());
    return folder;
}

}  // namespace

void OfferFolderPicker(HWND dialog) {
    // The dialog's row of View Time and Minimum Width moves below the field, to the left;
    // the group box of the picture options, everything under it and the dialog grow by a row.
    const POINT shift = Pixels(dialog, 74, 16);
    const POINT rowTop = Pixels(dialog, 78, 30);
    const POINT rowBottom = Pixels(dialog, 0, 40);
    const POINT groupHeight = Pixels(dialog, 0, 40);
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r = PlaceOf(dialog, child);
        int width = r.right - r.left, height = r.bottom - r.top;
        if (r.top < rowTop.y) {
            if (height > groupHeight.y)
                MoveWindow(child, r.left, r.top, width, height + shift.y, TRUE);
        } else if (r.top < rowBottom.y) {
            if (r.left >= rowTop.x)
                MoveWindow(child, r.left - shift.x, r.top + shift.y, width, height, TRUE);
        } else {
            MoveWindow(child, r.left, r.top + shift.y, width, height, TRUE);
        }
    }
    RECT frame;
    GetWindowRect(dialog, &frame);
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left,
                 frame.bottom - frame.top + shift.y, SWP_NOMOVE | SWP_NOZORDER);
    // The field as wide as the row allows, and the button beside it.
    HWND field = GetDlgItem(dialog, ID_FALLBACK_PATH);
    RECT r = PlaceOf(dialog, field);
    RECT wide = {52, 33, 52 + 154, 33 + 12};
    MapDialogRect(dialog, &wide);
    MoveWindow(field, r.left, r.top, wide.right - wide.left, r.bottom - r.top, TRUE);
    RECT place = {210, 32, 260, 46};
    MapDialogRect(dialog, &place);
    HWND button = CreateWindow(
        "BUTTON", "&Browse...", WS_CHILD | WS_VISIBLE | WS_TABSTOP, place.left, place.top,
        place.right - place.left, place.bottom - place.top, dialog,
        reinterpret_cast<HMENU>(static_cast<intptr_t>(ID_BROWSE_FALLBACK)), saverInstance, nullptr);
    if (button != nullptr)
        SendMessage(button, WM_SETFONT, SendMessage(dialog, WM_GETFONT, 0, 0), 0);
    InvalidateRect(dialog, nullptr, TRUE);
}

BOOL BrowseForFallbackPath(HWND dialog) {
    char current[kFieldSize] = "";
    GetDlgItemText(dialog, ID_FALLBACK_PATH, current, sizeof current);
    std::string chosen;
    if (!winhost::ChooseHostFolder(dialog, kTitle, current, &chosen)) return TRUE;
    std::string written = AsWritten(chosen);
    if (written.size() >= sizeof current) {
        MessageBox(dialog, "The folder's path is too long for the Default Disk field.", kTitle,
                   MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    }
    SetDlgItemText(dialog, ID_FALLBACK_PATH, written.c_str());
    return TRUE;
}
