// The configuration dialog (resource 2003): every option, the disk catalogs and their
// directory lists, and the sound-track, picture-category and password sub-dialogs. It works
// on its own Settings object, which writes control.ini when the dialog closes and something
// changed.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <win/windows.h>
#include <winhost/host_run.h>
#include <winhost/host_text.h>

#include "config/configure_dialog.h"
#include "config/folder_picker.h"
#include "common/owned_string.h"
#include "password/password.h"
#include "common/proc_cast.h"
#include "common/saver_globals.h"
#include "config/more_options_dialog.h"
#include "resources/lumisca_ids.h"
#include "settings/settings.h"
#include "sources/disk_catalog.h"

namespace {

constexpr int kTextBufferSize = 500;
constexpr int kFallbackPathSize = 200;  // at most 199 characters
constexpr char kControlIni[] = "control.ini";

// Scratch space shared by SelectedTitle, MoveSelected and OnOk, so text in it lasts only until the
// next of them runs. It exists from OnInitDialog to CloseDialog.
char* textBuffer = nullptr;
// These modes hold the control id of the chosen radio button, not an index. Each is seeded from
// the settings when its dialog opens and copied back only on that dialog's OK.
int16_t pendingViewMode = 0;
int16_t pendingPcdSizeMode = 0;
int16_t pendingSoundMode = 0;
// Set by MoveSelected. A change of title or OK then writes both lists through SaveLists.
int16_t listsChanged = 0;
HWND setPasswordButton = nullptr;
HWND okButton = nullptr;

// The catalog whose directories the two lists show; none for no title or "<no name>".
// Made the first time the dialog procedure runs; kept for the life of the program.
OwnedString& CurrentTitle() {
    static OwnedString currentTitle;
    return currentTitle;
}

// A title from the list: none when the entry begins with "<" ("<no name>").
void TakeTitle(const char* text) {
    // The assignment copies the text, so the title stays valid after the shared buffer that
    // SelectedTitle filled is used again. An empty text also means no title.
    if (text && text[0] && text[0] != '<')
        CurrentTitle() = text;
    else
        CurrentTitle().Clear();
}

void EnableItem(HWND dialog, int id, BOOL enable) {
    EnableWindow(GetDlgItem(dialog, id), enable);
}

// With long file names the directory lists show each folder by its long name, in every
// character of it, while the catalog keeps its 8.3 key: an entry's item data is 1 + its
// place here (0: the entry's text is its key).
struct ShownDirectoryEntry {
    std::string shown;  // as the list shows it, UTF-8 with long file names
    std::string key;
};

std::vector<ShownDirectoryEntry>& DirectoryEntries() {
    static std::vector<ShownDirectoryEntry> entries;
    return entries;
}

// The key as the list shows it: the long name of the folder on the catalog's drive (a
// section named by its root, "C:\\"), from the host in UTF-8, else the key itself.
std::string ShownDirectory(const char* key) {
    const char* section = CurrentTitle().HasText() ? CurrentTitle().Text() : "";
    if (!theSettings->LongFileNames || section[0] == '\0' || section[1] != ':' ||
        section[2] != '\\' || section[3] != '\0')
        return key;
    std::string path = std::string(section, 2) + key;
    std::optional<std::string> name = winhost::HostNameOnDrive(path.c_str());
    if (!name) return key;
    std::string shown = "\\" + *name;
    std::replace(shown.begin(), shown.end(), '/', '\\');
    return shown;
}

// Adds a directory to a list, shown by its long name (through the host's call, which keeps
// every character) and keeping its key.
LRESULT AddDirectory(HWND dialog, int id, const char* shown, const std::string& key) {
    if (!theSettings->LongFileNames)
        return SendDlgItemMessage(dialog, id, LB_ADDSTRING, 0,
                                  reinterpret_cast<LPARAM>(key.c_str()));
    LRESULT added = winhost::AddHostListItem(GetDlgItem(dialog, id), shown);
    if (added >= 0) {
        DirectoryEntries().push_back({shown, key});
        SendDlgItemMessage(dialog, id, LB_SETITEMDATA, static_cast<WPARAM>(added),
                           static_cast<LPARAM>(DirectoryEntries().size()));
    }
    return added;
}

// The text of an entry, and its key.
bool EntryOf(HWND dialog, int id, LRESULT index, std::string* text, std::string* key) {
    LRESULT place = SendDlgItemMessage(dialog, id, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    if (place > 0 && static_cast<size_t>(place) <= DirectoryEntries().size()) {
        *text = DirectoryEntries()[static_cast<size_t>(place) - 1].shown;
        *key = DirectoryEntries()[static_cast<size_t>(place) - 1].key;
        return true;
    }
    LRESULT length = SendDlgItemMessage(dialog, id, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0) return false;
    text->assign(static_cast<size_t>(length) + 1, '\0');
    SendDlgItemMessage(dialog, id, LB_GETTEXT, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(text->data()));
    text->resize(static_cast<size_t>(length));
    *key = *text;
    return true;
}

// The keys of one list box.
std::vector<std::string> ListTexts(HWND dialog, int id) {
    std::vector<std::string> keys;
    LRESULT count = SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::string text, key;
        if (EntryOf(dialog, id, i, &text, &key)) keys.push_back(std::move(key));
    }
    return keys;
}

// Writes the included and excluded lists into the current title's catalog.
void SaveLists(HWND dialog) {
    // Without a title there is no catalog section to write to.
    if (!CurrentTitle().HasText()) return;
    std::vector<std::string> included = ListTexts(dialog, ID_INCLUDED);
    std::vector<std::string> excluded = ListTexts(dialog, ID_EXCLUDED);
    // These arrays only borrow pointers into `included` and `excluded`. Both string vectors must
    // stay alive and unchanged until SaveDirectoryLists returns.
    std::vector<const char*> in, out;
    for (const auto& text : included) in.push_back(text.c_str());
    for (const auto& text : excluded) out.push_back(text.c_str());
    SaveDirectoryLists(CurrentTitle().Text(), in.data(), static_cast<int16_t>(in.size()),
                       out.data(), static_cast<int16_t>(out.size()));
}

// Fills the two directory lists from the current title's section: backslash keys are
// included, "!" keys excluded (shown without the "!"); other keys are not shown.
void FillDirectoryLists(HWND dialog) {
    SendDlgItemMessage(dialog, ID_INCLUDED, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessage(dialog, ID_EXCLUDED, LB_RESETCONTENT, 0, 0);
    if (!CurrentTitle().HasText()) return;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, theSettings->CatalogKeyBytes);
    char* names = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (names) {
        GetPrivateProfileString(CurrentTitle().Text(), nullptr, "", names,
                                theSettings->CatalogKeyBytes - 1, catalogFileName);
        for (const char* name = names; *name; name += lstrlen(name) + 1) {
            const char* key = name[0] == '!' ? name + 1 : name;
            if (name[0] != '\\' && name[0] != '!') continue;
            AddDirectory(dialog, name[0] == '!' ? ID_EXCLUDED : ID_INCLUDED,
                         ShownDirectory(key).c_str(), key);
        }
        GlobalUnlock(block);
    }
    if (block) GlobalFree(block);
}

// Callback for ListCatalogs; the context is the dialog's window handle that FillDiskTitles passes
// in.
void AddTitle(const char* name, void* context) {
    SendDlgItemMessage(static_cast<HWND>(context), ID_DISK_TITLES, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(name));
}

// The selected title's text in the text buffer, or "" when none is selected.
const char* SelectedTitle(HWND dialog) {
    // Clearing the buffer first makes every early return yield "", which TakeTitle treats as no
    // title.
    textBuffer[0] = '\0';
    LRESULT selected = SendDlgItemMessage(dialog, ID_DISK_TITLES, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR) return textBuffer;
    LRESULT length = SendDlgItemMessage(dialog, ID_DISK_TITLES, CB_GETLBTEXTLEN,
                                        static_cast<WPARAM>(selected), 0);
    // The text needs room for its NUL, so 499 characters is the longest title accepted.
    if (length < 0 || length >= kTextBufferSize) return textBuffer;
    SendDlgItemMessage(dialog, ID_DISK_TITLES, CB_GETLBTEXT, static_cast<WPARAM>(selected),
                       reinterpret_cast<LPARAM>(textBuffer));
    return textBuffer;
}

// Lists the catalogs, selects the first and shows its directories.
void FillDiskTitles(HWND dialog) {
    SendDlgItemMessage(dialog, ID_DISK_TITLES, CB_RESETCONTENT, 0, 0);
    ListCatalogs(AddTitle, dialog);
    SendDlgItemMessage(dialog, ID_DISK_TITLES, CB_SETCURSEL, 0, 0);
    // Selecting an entry with CB_SETCURSEL sends no CBN_SELCHANGE, so the title and its lists have
    // to be loaded here. With no catalogs the selection fails, SelectedTitle gives "" and both
    // lists end up empty.
    TakeTitle(SelectedTitle(dialog));
    FillDirectoryLists(dialog);
}

// Exclude (511 to 510) or Include (510 to 511).
void MoveSelected(HWND dialog, int from, int to) {
    LRESULT selected = SendDlgItemMessage(dialog, from, LB_GETCURSEL, 0, 0);
    if (selected == LB_ERR) return;
    std::string text, key;
    if (!EntryOf(dialog, from, selected, &text, &key) ||
        text.size() >= static_cast<size_t>(kTextBufferSize))
        return;
    SendDlgItemMessage(dialog, from, LB_DELETESTRING, static_cast<WPARAM>(selected), 0);
    LRESULT added = AddDirectory(dialog, to, text.c_str(), key);
    SendDlgItemMessage(dialog, to, LB_SETCURSEL, static_cast<WPARAM>(added), 0);
    SetFocus(GetDlgItem(dialog, from));
    listsChanged = 1;
}

// The sound-track dialog (PREFBOX).
INT_PTR CALLBACK SoundTrackDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            // SoundMode is itself the id of a radio button in this group, so it can be passed
            // directly as the button to check.
            CheckRadioButton(dialog, ID_SOUND_NONE, ID_SOUND_SEQUENTIAL, theSettings->SoundMode);
            pendingSoundMode = theSettings->SoundMode;
            return TRUE;
        case WM_COMMAND: {
            int id = LOWORD(wParam);
            // The range test and CheckRadioButton both rely on the sound options having
            // consecutive ids from ID_SOUND_NONE to ID_SOUND_SEQUENTIAL.
            if (id >= ID_SOUND_NONE && id <= ID_SOUND_SEQUENTIAL) {
                CheckRadioButton(dialog, ID_SOUND_NONE, ID_SOUND_SEQUENTIAL, id);
                pendingSoundMode = static_cast<int16_t>(id);
                return TRUE;
            }
            if (id == IDOK) {
                // The choice goes straight into the main dialog's settings. With `modified` set it
                // is written when that dialog closes, even if the user leaves it with Cancel.
                theSettings->SoundMode = pendingSoundMode;
                theSettings->modified = 1;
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

// The picture-category dialog (OFFICEBOX): cat1..cat10 on the check boxes 1113..1122.
INT_PTR CALLBACK CategoryDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            // Categories count from 1 while the ids start at ID_CATEGORY_FIRST, hence the -1:
            // category 1 is control 1113 and category 10 is control 1122.
            for (int n = 1; n <= 10; ++n)
                CheckDlgButton(dialog, ID_CATEGORY_FIRST + n - 1,
                               theSettings->Category(n) ? BST_CHECKED : BST_UNCHECKED);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                // The check boxes are read only here, so Cancel drops the changes without having
                // to restore anything.
                for (int n = 1; n <= 10; ++n)
                    theSettings->Category(n) =
                        IsDlgButtonChecked(dialog, ID_CATEGORY_FIRST + n - 1) ? 1 : 0;
                theSettings->modified = 1;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

// Runs a sub-dialog as a modal child; FALSE when its procedure instance cannot be made.
BOOL RunSubDialog(HWND dialog, LPCSTR resource, DLGPROC procedure) {
    // The procedure instance must outlive the modal loop, so it is freed only after DialogBox
    // returns. The dialog's result is not used: each sub-dialog stores its own choices on OK.
    FARPROC instance = MakeProcInstance(ProcCast<FARPROC>(procedure), saverInstance);
    if (!instance) return FALSE;
    DialogBox(saverInstance, resource, dialog, ProcCast<DLGPROC>(instance));
    FreeProcInstance(instance);
    // Focus moves to the main dialog's OK button, whose handle OnInitDialog stored.
    SetFocus(okButton);
    return TRUE;
}

// Besides disabling the button, this changes the settings and marks them modified, so the silent
// mode reaches control.ini when the dialog closes, whether by OK or Cancel.
void NoSound(HWND dialog) {
    EnableItem(dialog, ID_SOUND_BUTTON, FALSE);
    theSettings->SoundMode = kSoundModeNone;
    theSettings->modified = 1;
}

BOOL OnInitDialog(HWND dialog) {
    // The work buffer and the dialog's own settings.
    textBuffer = static_cast<char*>(LocalAlloc(LPTR, kTextBufferSize));
    theSettings = new Settings();
    if (!textBuffer) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    // Transitions are not offered while pictures are fitted to the screen.
    if (theSettings->FitToScreen) EnableItem(dialog, ID_TRANSITIONS, FALSE);
    // A wave device must open for the sound tracks to be offered.
    MCI_OPEN_PARMS open = {};
    open.lpstrDeviceType = "waveaudio";
    if (mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&open)) != 0)
        NoSound(dialog);
    else
        mciSendCommand(open.wDeviceID, MCI_CLOSE, 0, 0);
    // Nor may system.ini name no wave driver.
    char wave[20];
    GetPrivateProfileString("drivers", "Wave", "NONE", wave, sizeof wave, "system.ini");
    if (lstrcmpi(wave, "NONE") == 0) NoSound(dialog);
    // The texts the password dialogs read.
    LoadPasswordTexts();
    // Every option into its control.
    SetDlgItemInt(dialog, ID_SLIDE_TIME, static_cast<uint16_t>(theSettings->SlideTime), FALSE);
    SetDlgItemInt(dialog, ID_SMALLEST_BITMAP, static_cast<uint16_t>(theSettings->SmallestBitmap),
                  FALSE);
    CheckDlgButton(dialog, ID_TRANSITIONS, theSettings->Transitions ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, ID_SHOW_FILE_NAME,
                   theSettings->ShowFileName ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, ID_RANDOM, theSettings->Random ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(dialog, ID_VIEW_BOTH, ID_VIEW_PORTRAIT, theSettings->ViewMode);
    pendingViewMode = theSettings->ViewMode;
    CheckRadioButton(dialog, ID_SIZE_512, ID_SIZE_128, theSettings->PcdSizeMode);
    pendingPcdSizeMode = theSettings->PcdSizeMode;
    CheckDlgButton(dialog, ID_FIT_TO_SCREEN,
                   theSettings->FitToScreen ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, ID_BLACK_AND_WHITE,
                   theSettings->Blackandwhite ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, ID_SHOW_DESCRIPTION,
                   theSettings->ShowDescription ? BST_CHECKED : BST_UNCHECKED);
    // A front-end run's default disk is its pictures drive: the field shows the host folder
    // behind it instead, which the person changes.
    if (frontEndPictureFolder != nullptr)
        SetDlgItemText(dialog, ID_FALLBACK_PATH, frontEndPictureFolder);
    else
        SetDlgItemText(dialog, ID_FALLBACK_PATH,
                       theSettings->FallbackPath ? theSettings->FallbackPath : "");
    CheckDlgButton(dialog, ID_PW_PROTECTED, pwProtected ? BST_CHECKED : BST_UNCHECKED);
    // The disk catalogs' titles.
    FillDiskTitles(dialog);
    // The buttons the options enable and disable.
    setPasswordButton = GetDlgItem(dialog, ID_SET_PASSWORD);
    okButton = GetDlgItem(dialog, IDOK);
    EnableWindow(setPasswordButton, pwProtected ? TRUE : FALSE);
    OfferMoreOptions(dialog);
    if (frontEndPictureFolder != nullptr) OfferFolderPicker(dialog);
    return TRUE;
}

// Shared end of OK and Cancel. On Cancel the settings are still written if a sub-dialog or NoSound
// marked them modified. Both pointers are reset, as the next opening of the dialog allocates them
// anew.
void CloseDialog(HWND dialog) {
    delete theSettings;  // writes control.ini when something set `modified`
    theSettings = nullptr;
    if (textBuffer) LocalFree(textBuffer);
    textBuffer = nullptr;
    EndDialog(dialog, 1);
}

void OnOk(HWND dialog) {
    // The two number fields.
    BOOL translated = FALSE;
    UINT slideTime = GetDlgItemInt(dialog, ID_SLIDE_TIME, &translated, FALSE);
    if (static_cast<int16_t>(slideTime) > 0)
        theSettings->SlideTime = static_cast<int16_t>(slideTime);
    UINT smallest = GetDlgItemInt(dialog, ID_SMALLEST_BITMAP, &translated, FALSE);
    if (static_cast<int16_t>(smallest) >= 0)
        theSettings->SmallestBitmap = static_cast<int16_t>(smallest == 0 ? 1 : smallest);
    // The options the dialog holds until OK.
    theSettings->ViewMode = pendingViewMode;
    theSettings->PcdSizeMode = pendingPcdSizeMode;
    theSettings->ShowDescription = IsDlgButtonChecked(dialog, ID_SHOW_DESCRIPTION) ? 1 : 0;
    theSettings->FitToScreen = IsDlgButtonChecked(dialog, ID_FIT_TO_SCREEN) ? 1 : 0;
    theSettings->Blackandwhite = IsDlgButtonChecked(dialog, ID_BLACK_AND_WHITE) ? 1 : 0;
    theSettings->ShowFileName = IsDlgButtonChecked(dialog, ID_SHOW_FILE_NAME) ? 1 : 0;
    theSettings->Random = IsDlgButtonChecked(dialog, ID_RANDOM) ? 1 : 0;
    theSettings->Transitions = IsDlgButtonChecked(dialog, ID_TRANSITIONS) ? 1 : 0;
    theSettings->modified = 1;
    // Password protection is written at once.
    pwProtected = IsDlgButtonChecked(dialog, ID_PW_PROTECTED) ? 1 : 0;
    char flag[8];
    wsprintf(flag, "%u", static_cast<unsigned>(pwProtected));
    WritePrivateProfileString(saverSection, "PWProtected", flag, kControlIni);
    // The default disk; in a front-end run the picture folder, when the person changed it.
    GetDlgItemText(dialog, ID_FALLBACK_PATH, textBuffer, kFallbackPathSize);
    bool unchanged =
        frontEndPictureFolder != nullptr && lstrcmp(textBuffer, frontEndPictureFolder) == 0;
    char* path =
        unchanged ? nullptr : static_cast<char*>(LocalAlloc(LPTR, lstrlen(textBuffer) + 1));
    if (path) {
        lstrcpy(path, textBuffer);
        if (theSettings->FallbackPath) LocalFree(theSettings->FallbackPath);
        theSettings->FallbackPath = path;
    }
    // The directory lists, when they changed.
    if (listsChanged) SaveLists(dialog);
    // The dialog ends.
    CloseDialog(dialog);
}

BOOL OnCommand(HWND dialog, int id, int notification) {
    switch (id) {
        case ID_RANDOM:
        case ID_SHOW_FILE_NAME:
        case ID_TRANSITIONS:
        case ID_BLACK_AND_WHITE:
        case ID_SHOW_DESCRIPTION:
            return TRUE;  // read on OK
        case ID_FIT_TO_SCREEN:
            EnableItem(dialog, ID_TRANSITIONS,
                       IsDlgButtonChecked(dialog, ID_FIT_TO_SCREEN) ? FALSE : TRUE);
            return TRUE;
        case ID_PW_PROTECTED:
            pwProtected = pwProtected ? 0 : 1;
            CheckDlgButton(dialog, ID_PW_PROTECTED, pwProtected ? BST_CHECKED : BST_UNCHECKED);
            EnableWindow(setPasswordButton, pwProtected ? TRUE : FALSE);
            return TRUE;
        case ID_VIEW_BOTH:
        case ID_VIEW_LANDSCAPE:
        case ID_VIEW_PORTRAIT:
            pendingViewMode = static_cast<int16_t>(id);
            CheckRadioButton(dialog, ID_VIEW_BOTH, ID_VIEW_PORTRAIT, id);
            return TRUE;
        case ID_SIZE_512:
        case ID_SIZE_256:
        case ID_SIZE_128:
            pendingPcdSizeMode = static_cast<int16_t>(id);
            CheckRadioButton(dialog, ID_SIZE_512, ID_SIZE_128, id);
            return TRUE;
        case ID_SET_PASSWORD:
            return RunSubDialog(dialog, MAKEINTRESOURCE(DLG_CHANGEPASSWORD), DLGCHANGEPASSWORD);
        case ID_BROWSE_FALLBACK:
            return BrowseForFallbackPath(dialog);
        case ID_SOUND_BUTTON:
            return RunSubDialog(dialog, "PREFBOX", SoundTrackDialog);
        case ID_CATEGORIES_BUTTON:
            return RunSubDialog(dialog, "OFFICEBOX", CategoryDialog);
        case ID_MORE_OPTIONS:
            return RunMoreOptions(dialog);
        case ID_DISK_TITLES:
            if (notification != CBN_SELCHANGE) return FALSE;
            if (listsChanged) {
                SaveLists(dialog);
                listsChanged = 0;
            }
            TakeTitle(SelectedTitle(dialog));
            FillDirectoryLists(dialog);
            return TRUE;
        case ID_INCLUDED:
            if (notification == LBN_SELCHANGE) {
                EnableItem(dialog, ID_EXCLUDE, TRUE);
                EnableItem(dialog, ID_INCLUDE, FALSE);
            } else if (notification == LBN_DBLCLK) {
                MoveSelected(dialog, ID_INCLUDED, ID_EXCLUDED);
            }
            return TRUE;
        case ID_EXCLUDED:
            if (notification == LBN_SELCHANGE) {
                EnableItem(dialog, ID_EXCLUDE, FALSE);
                EnableItem(dialog, ID_INCLUDE, TRUE);
            } else if (notification == LBN_DBLCLK) {
                MoveSelected(dialog, ID_EXCLUDED, ID_INCLUDED);
            }
            return TRUE;
        case ID_EXCLUDE:
            MoveSelected(dialog, ID_INCLUDED, ID_EXCLUDED);
            return TRUE;
        case ID_INCLUDE:
            MoveSelected(dialog, ID_EXCLUDED, ID_INCLUDED);
            return TRUE;
        case ID_ERASE_CATALOG: {
            LRESULT selected = SendDlgItemMessage(dialog, ID_DISK_TITLES, CB_GETCURSEL, 0, 0);
            TakeTitle(SelectedTitle(dialog));
            if (selected == CB_ERR) return TRUE;
            EraseCatalog(CurrentTitle().HasText() ? CurrentTitle().Text() : nullptr);
            SendDlgItemMessage(dialog, ID_DISK_TITLES, CB_DELETESTRING,
                               static_cast<WPARAM>(selected), 0);
            FillDiskTitles(dialog);
            return TRUE;
        }
        case IDOK:
            OnOk(dialog);
            return TRUE;
        case IDCANCEL:
            CloseDialog(dialog);
            return TRUE;
        default:
            return FALSE;
    }
}

// The spin buttons: up adds one, down takes one but never goes below 1.
void OnSpin(HWND dialog, HWND scrollBar, int code) {
    // Both spin buttons share this handler. The scroll bar's id tells which number field belongs
    // to it.
    int edit = GetDlgCtrlID(scrollBar) == ID_SLIDE_TIME_SPIN ? ID_SLIDE_TIME : ID_SMALLEST_BITMAP;
    BOOL translated = FALSE;
    // An empty field reads as 0, so one step up gives 1.
    int16_t value = static_cast<int16_t>(GetDlgItemInt(dialog, edit, &translated, FALSE));
    switch (code) {
        case SB_LINEUP:
        case SB_PAGEUP:
        case SB_TOP:
            ++value;
            break;
        case SB_LINEDOWN:
        case SB_PAGEDOWN:
        case SB_BOTTOM:
            --value;
            // From 5 a step down gives 4, while from 1 it would give 0 and is held at 1.
            if (value < 1) value = 1;
            break;
        default:
            return;  // thumb positions are ignored
    }
    // Only the field changes here; OnOk later reads it and stores the number in the settings.
    SetDlgItemInt(dialog, edit, value, TRUE);
}

}  // namespace

// There are no window classes to register, so this just reports success.
BOOL RegisterDialogClasses(HINSTANCE /*instance*/) {
    return TRUE;
}

extern "C" INT_PTR CALLBACK SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam,
                                                       LPARAM lParam) {
    CurrentTitle();
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog);
        case WM_COMMAND:
            return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        case WM_VSCROLL:
            // For a scroll bar control, lParam carries its window handle and the low word of
            // wParam the scroll code. OnSpin needs the handle to find the matching field.
            OnSpin(dialog, reinterpret_cast<HWND>(lParam), LOWORD(wParam));
            return TRUE;
        default:
            // FALSE leaves the message to the dialog manager's default handling.
            return FALSE;
    }
}
