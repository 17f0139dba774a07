// Closing asks for the screen-saver password when protection is on; the Change Password
// dialog stores it. Passwords are handled only in encoded form once read, and every buffer
// that held a typed password is cleared before it goes out of scope.
#include "password/password.h"

#include "password/password_encoding.h"
#include "common/proc_cast.h"
#include "common/saver_globals.h"
#include "resources/lumisca_ids.h"

// While this is 0 the Change Password dialog takes no message as a request for help; otherwise a
// message with this number opens it.
uint16_t helpMessage = 0;
// 1 while the wrong-password notice is open over the prompt, which then gives up the activation it
// otherwise holds on to.
int16_t noticeUp = 0;
// Reset when the notice opens and set by its button, after which the notice no longer resists
// losing the activation.
int16_t noticeAnswered = 0;
// Encoded, and read afresh each time the Change Password dialog opens. An empty string means no
// password is set, which decides the fields enabled and whether the old password is checked.
char storedPassword[kPasswordSize];
int16_t helpStarted = 0;

namespace {

// The texts the dialogs read, loaded by LoadPasswordTexts.
constexpr int kIniFileNameSize = 13;
// The sizes count the terminating null, so this key can have up to 21 characters; LoadString cuts
// longer text to fit.
constexpr int kPwProtectedKeySize = 22;
constexpr int kPasswordKeySize = 16;
constexpr int kLongTextSize = 255;
constexpr int kCaptionSize = 30;
constexpr int kSystemSaverSectionSize = 22;
constexpr int kHelpFileSize = 13;
char iniFileName[kIniFileNameSize];
char pwProtectedKey[kPwProtectedKeySize];
char passwordKey[kPasswordKeySize];
char mismatchText[kLongTextSize];
char changePasswordCaption[kCaptionSize];
char wrongOldText[kLongTextSize];
char systemSaverSection[kSystemSaverSectionSize];
char helpFile[kHelpFileSize];
char helpMemoryText[kLongTextSize];
// Caption of the password prompt, its notice and the help-failure box.
const char saverTitle[] = "Tavex Lumisca";

// Leaves an empty string when the text cannot be loaded, so callers can use the buffer without a
// check. The size includes the terminating null.
void LoadText(UINT id, char* buffer, int size) {
    buffer[0] = '\0';
    if (LoadString(saverInstance, id, buffer, size) <= 0) buffer[0] = '\0';
}

// The Change Password dialog's controls.
HWND oldEdit, newEdit, retypeEdit, okButton, oldLabel, newLabel, retypeLabel;

// Clears a buffer that held a password, in a way the compiler does not drop.
void ClearPassword(char* text, int size) {
    // Writes through a volatile pointer count as visible effects, so they stay even though nothing
    // reads the buffer again. Callers pass the whole buffer size, not the text length.
    volatile char* bytes = text;
    for (int i = 0; i < size; ++i) bytes[i] = 0;
}

// The dialog templates are loaded from this instance; a window that reports none falls back to the
// saver's own.
HINSTANCE InstanceOf(HWND window) {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtr(window, GWLP_HINSTANCE));
    return instance != nullptr ? instance : saverInstance;
}

// `into` must hold kPasswordSize bytes. A missing entry gives an empty string, the same as a
// password that was turned off. The text stays encoded.
void ReadStoredPassword(char* into) {
    GetPrivateProfileString(systemSaverSection, passwordKey, "", into, kPasswordSize, iniFileName);
}

void CentreOnScreen(HWND dialog) {
    RECT box;
    GetWindowRect(dialog, &box);
    // Half the screen less half the dialog. On a 640-pixel screen a dialog from 100 to 300 gives
    // 320 + (100 - 300) / 2 = 220, so it spans 220 to 420.
    int left = GetSystemMetrics(SM_CXSCREEN) / 2 + (box.left - box.right) / 2;
    int top = GetSystemMetrics(SM_CYSCREEN) / 2 + (box.top - box.bottom) / 2;
    SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
}

void SetIconImage(HWND dialog, LPCSTR icon) {
    // LoadIcon with a null instance takes one of the system's stock icons, so `icon` must be an
    // IDI_ value.
    SendDlgItemMessage(dialog, ID_PASSWORD_ICON, STM_SETICON,
                       reinterpret_cast<WPARAM>(LoadIcon(nullptr, icon)), 0);
}

void EnableNewPasswordFields(BOOL enable) {
    EnableWindow(newEdit, enable);
    EnableWindow(newLabel, enable);
    EnableWindow(retypeEdit, enable);
    EnableWindow(retypeLabel, enable);
}

void QuitHelp(HWND dialog) {
    // Help is told to quit only if the last attempt to open it succeeded.
    if (helpStarted) WinHelp(dialog, helpFile, HELP_QUIT, 0);
}

void ShowPasswordHelp(HWND dialog) {
    helpStarted = WinHelp(dialog, helpFile, HELP_CONTEXT, kPasswordHelpContext) ? 1 : 0;
    if (!helpStarted) MessageBox(dialog, helpMemoryText, saverTitle, MB_OK);
}

// lstrcmpi ignores case, so "Abc" and "ABC" match. Both sides must be in the same form, both
// encoded or both as typed.
bool SameText(const char* a, const char* b) {
    return lstrcmpi(a, b) == 0;
}

// Checks the old password first, then that the two new entries agree. A failed check keeps the
// dialog open with the fields to retype emptied; all paths meet at the clearing below.
INT_PTR ChangePasswordOk(HWND dialog) {
    char oldText[kPasswordSize], newText[kPasswordSize], retypeText[kPasswordSize];
    GetWindowText(oldEdit, oldText, kPasswordSize);
    // Encoded at once because storedPassword is encoded too. The new text and its retyped copy are
    // compared as typed, and the new one is encoded only for storing.
    EncodePassword(oldText);
    GetWindowText(newEdit, newText, kPasswordSize);
    GetWindowText(retypeEdit, retypeText, kPasswordSize);

    INT_PTR result = FALSE;
    if (storedPassword[0] != '\0' && !SameText(oldText, storedPassword)) {
        MessageBox(dialog, wrongOldText, changePasswordCaption, MB_OK | MB_ICONSTOP);
        SetWindowText(newEdit, "");
        SetWindowText(retypeEdit, "");
        SetWindowText(oldEdit, "");
        SetFocus(oldEdit);
    } else if (!SameText(newText, retypeText)) {
        MessageBox(dialog, mismatchText, changePasswordCaption, MB_OK | MB_ICONSTOP);
        SetWindowText(newEdit, "");
        SetWindowText(retypeEdit, "");
        SetFocus(newEdit);
    } else {
        // EndDialog only marks the dialog for closing; the window lives until the dialog procedure
        // returns, so `dialog` is still valid for QuitHelp.
        EndDialog(dialog, TRUE);
        // An empty new password turns the stored password off.
        EncodePassword(newText);
        WritePrivateProfileString(systemSaverSection, passwordKey, newText, iniFileName);
        QuitHelp(dialog);
        result = TRUE;
    }
    ClearPassword(oldText, kPasswordSize);
    ClearPassword(newText, kPasswordSize);
    ClearPassword(retypeText, kPasswordSize);
    return result;
}

}  // namespace

// Must run before AskPasswordToClose or the Change Password dialog, whose profile calls use the
// section, key and file names filled in here.
void LoadPasswordTexts() {
    // lstrcpy checks no length: 11 characters and the null take 12 of the 13 bytes.
    lstrcpy(iniFileName, "control.ini");
    LoadText(IDS_PWPROTECTED_KEY, pwProtectedKey, kPwProtectedKeySize);
    LoadText(IDS_PASSWORD_KEY, passwordKey, kPasswordKeySize);
    LoadText(IDS_MISMATCH, mismatchText, kLongTextSize);
    LoadText(IDS_CHANGE_PASSWORD_CAPTION, changePasswordCaption, kCaptionSize);
    LoadText(IDS_WRONG_OLD, wrongOldText, kLongTextSize);
    LoadText(IDS_SYSTEM_SAVER_SECTION, systemSaverSection, kSystemSaverSectionSize);
    LoadText(IDS_HELP_FILE, helpFile, kHelpFileSize);
    LoadText(IDS_HELP_MEMORY, helpMemoryText, kLongTextSize);
}

// TRUE lets the saver close. A missing protection entry reads as 0, which means no password is
// asked for; with protection on, only a prompt that ends with TRUE allows closing.
BOOL AskPasswordToClose(HWND window) {
    if (GetPrivateProfileInt(saverSection, pwProtectedKey, 0, iniFileName) == 0) return TRUE;

    HINSTANCE instance = InstanceOf(window);
    FARPROC prompt = MakeProcInstance(ProcCast<FARPROC>(DLGGETPASSWORD), instance);
    if (prompt == nullptr) return FALSE;
    INT_PTR result =
        DialogBox(instance, MAKEINTRESOURCE(DLG_GETPASSWORD), window, ProcCast<DLGPROC>(prompt));
    FreeProcInstance(prompt);
    // DialogBox gives -1 when it fails, so the result is compared with TRUE rather than tested for
    // nonzero.
    return result == TRUE ? TRUE : FALSE;
}

extern "C" INT_PTR CALLBACK DLGGETPASSWORD(HWND dialog, UINT message, WPARAM wParam,
                                           LPARAM /*lParam*/) {
    switch (message) {
        case WM_INITDIALOG:
            SetIconImage(dialog, IDI_EXCLAMATION);
            SetWindowText(dialog, saverTitle);
            CentreOnScreen(dialog);
            // One less than the buffer size, leaving room for the terminating null.
            PostMessage(GetDlgItem(dialog, ID_PROMPT_PASSWORD), EM_LIMITTEXT, kPasswordSize - 1, 0);
            ShowWindow(dialog, SW_SHOWNORMAL);
            EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE,
                           MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
            return TRUE;

        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
        case WM_NCACTIVATE:
            // Keeps the prompt active over the saver, unless its notice took the activation.
            return (wParam == 0 && !noticeUp) ? TRUE : FALSE;

        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                char typed[kPasswordSize], stored[kPasswordSize];
                GetDlgItemText(dialog, ID_PROMPT_PASSWORD, typed, kPasswordSize);
                ReadStoredPassword(stored);
                EncodePassword(typed);
                bool right = SameText(typed, stored);
                // Both buffers are cleared before the result is acted on, so each way out below
                // leaves no password in them.
                ClearPassword(typed, kPasswordSize);
                ClearPassword(stored, kPasswordSize);
                if (right) {
                    EndDialog(dialog, TRUE);
                    return TRUE;
                }
                // One attempt per prompt: the notice, then back to the saver.
                noticeUp = 1;
                HINSTANCE instance = InstanceOf(dialog);
                FARPROC notice = MakeProcInstance(ProcCast<FARPROC>(DLGINVALIDPASSWORD), instance);
                if (notice != nullptr) {
                    DialogBox(instance, MAKEINTRESOURCE(DLG_INVALIDPASSWORD), dialog,
                              ProcCast<DLGPROC>(notice));
                    FreeProcInstance(notice);
                }
                noticeUp = 0;
            }
            // A wrong password also arrives here after its notice, and ends the prompt with FALSE
            // just as Cancel does.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                // TRUE restores the default system menu, undoing the greyed Close item set in
                // WM_INITDIALOG.
                GetSystemMenu(dialog, TRUE);
                EndDialog(dialog, FALSE);
                return TRUE;
            }
            return FALSE;

        case WM_SYSCOMMAND:
            switch (wParam) {
                case SC_NEXTWINDOW:
                case SC_PREVWINDOW:
                    if (noticeUp) return FALSE;
                    // A nonzero result marks the command as handled, so switching to another
                    // window is dropped while the prompt waits.
                    return reinterpret_cast<INT_PTR>(dialog);
                case SC_CLOSE:
                case SC_TASKLIST:
                case SC_HOTKEY:
                    return TRUE;
                default:
                    return FALSE;
            }

        default:
            return FALSE;
    }
}

extern "C" INT_PTR CALLBACK DLGINVALIDPASSWORD(HWND dialog, UINT message, WPARAM wParam,
                                               LPARAM /*lParam*/) {
    switch (message) {
        case WM_INITDIALOG:
            noticeAnswered = 0;
            SetIconImage(dialog, IDI_HAND);
            ShowWindow(dialog, SW_SHOWNORMAL);
            SetWindowText(dialog, saverTitle);
            return TRUE;

        case WM_COMMAND:
            // Set before EndDialog, since closing takes the activation away and WM_NCACTIVATE must
            // no longer resist it.
            noticeAnswered = 1;
            EndDialog(dialog, TRUE);
            return TRUE;

        case WM_NCACTIVATE:
            return (wParam == 0 && !noticeAnswered) ? TRUE : FALSE;

        case WM_SYSCOMMAND:
            switch (wParam) {
                case SC_NEXTWINDOW:
                case SC_PREVWINDOW:
                    return reinterpret_cast<INT_PTR>(dialog);
                case SC_TASKLIST:
                case SC_HOTKEY:
                    return TRUE;
                default:
                    return FALSE;
            }

        default:
            return FALSE;
    }
}

extern "C" INT_PTR CALLBACK DLGCHANGEPASSWORD(HWND dialog, UINT message, WPARAM wParam,
                                              LPARAM /*lParam*/) {
    // Tested ahead of the switch because a value known only at run time cannot be a case label.
    // The check for 0 keeps an unset helpMessage from matching WM_NULL.
    if (helpMessage != 0 && message == helpMessage) {
        ShowPasswordHelp(dialog);
        return FALSE;
    }
    switch (message) {
        case WM_INITDIALOG: {
            oldEdit = GetDlgItem(dialog, ID_OLD_PASSWORD);
            newEdit = GetDlgItem(dialog, ID_NEW_PASSWORD);
            retypeEdit = GetDlgItem(dialog, ID_RETYPE_PASSWORD);
            okButton = GetDlgItem(dialog, IDOK);
            oldLabel = GetDlgItem(dialog, ID_OLD_LABEL);
            newLabel = GetDlgItem(dialog, ID_NEW_LABEL);
            retypeLabel = GetDlgItem(dialog, ID_RETYPE_LABEL);
            PostMessage(oldEdit, EM_LIMITTEXT, kPasswordSize - 1, 0);
            PostMessage(newEdit, EM_LIMITTEXT, kPasswordSize - 1, 0);
            PostMessage(retypeEdit, EM_LIMITTEXT, kPasswordSize - 1, 0);
            ReadStoredPassword(storedPassword);
            // With a password set, the new fields stay disabled until something is typed as the
            // old one. With none, the old field is disabled and Cancel is the default button until
            // a new password is typed.
            if (storedPassword[0] != '\0') {
                EnableNewPasswordFields(FALSE);
                SetFocus(oldEdit);
            } else {
                EnableWindow(oldEdit, FALSE);
                EnableWindow(oldLabel, FALSE);
                SendMessage(dialog, DM_SETDEFID, IDCANCEL, 0);
                EnableWindow(okButton, FALSE);
                SetFocus(newEdit);
            }
            // FALSE keeps the focus set above; TRUE would let the dialog manager move it to its
            // own first choice.
            return FALSE;
        }

        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case ID_OLD_PASSWORD: {
                    char text[kPasswordSize];
                    GetWindowText(oldEdit, text, kPasswordSize);
                    // Only whether the field is empty counts here; the old password itself is
                    // checked when OK is pressed.
                    EnableNewPasswordFields(text[0] != '\0' ? TRUE : FALSE);
                    ClearPassword(text, kPasswordSize);
                    return FALSE;
                }
                case ID_NEW_PASSWORD: {
                    char text[kPasswordSize];
                    GetWindowText(newEdit, text, kPasswordSize);
                    bool typed = text[0] != '\0';
                    ClearPassword(text, kPasswordSize);
                    if (storedPassword[0] != '\0') {
                        // OK is enabled even for an empty field, since an empty new password is
                        // how a stored one is turned off. With none stored, OK follows whether
                        // there is text.
                        EnableWindow(okButton, TRUE);
                    } else {
                        SendMessage(dialog, DM_SETDEFID, typed ? IDOK : IDCANCEL, 0);
                        EnableWindow(okButton, typed ? TRUE : FALSE);
                    }
                    return FALSE;
                }
                case IDOK:
                    return ChangePasswordOk(dialog);
                case IDCANCEL:
                    EndDialog(dialog, FALSE);
                    QuitHelp(dialog);
                    return FALSE;
                case ID_PASSWORD_HELP:
                    ShowPasswordHelp(dialog);
                    return FALSE;
                default:
                    return FALSE;
            }

        default:
            return FALSE;
    }
}
