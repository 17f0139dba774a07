// The system's folder picker for the Default Disk field.
#include <win/windows.h>

#include <shlobj.h>

#include "config/folder_picker.h"
#include "resources/lumisca_ids.h"

namespace {

// Opens the picker at the folder the field held.
int CALLBACK StartAtField(HWND picker, UINT message, LPARAM, LPARAM start) {
    if (message == BFFM_INITIALIZED && start != 0)
        SendMessageA(picker, BFFM_SETSELECTIONA, TRUE, start);
    return 0;
}

}  // namespace

void OfferFolderPicker(HWND) {}  // the dialog resource has the button

BOOL BrowseForFallbackPath(HWND dialog) {
    char current[MAX_PATH] = "";
    GetDlgItemText(dialog, ID_FALLBACK_PATH, current, sizeof current);
    char chosen[MAX_PATH] = "";
    BROWSEINFOA info = {};
    info.hwndOwner = dialog;
    info.pszDisplayName = chosen;
    info.lpszTitle = "Default Disk";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = StartAtField;
    info.lParam = reinterpret_cast<LPARAM>(current);
    LPITEMIDLIST folder = SHBrowseForFolderA(&info);
    if (folder == nullptr) return TRUE;
    if (SHGetPathFromIDListA(folder, chosen)) SetDlgItemText(dialog, ID_FALLBACK_PATH, chosen);
    CoTaskMemFree(folder);
    return TRUE;
}
