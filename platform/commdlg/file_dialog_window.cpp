// The file dialog of the era on the window desktop, made with winhost's own dialog manager:
// the file name edit with the file list under it, the current folder with the folder list,
// the file types and the drives, OK and Cancel.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include <win/dialog.h>
#include <win/dos.h>
#include <winhost/machine.h>
#include <winhost/paths.h>

#include "commdlg/file_choice.h"
#include "kernel/ansi_case.h"
#include "user/dialog_manager.h"

namespace winhost::commdlg {
namespace {

// Control ids of the era's file dialog template.
constexpr int kNameEdit = 0x480;
constexpr int kFileList = 0x460;
constexpr int kFolderText = 0x440;
constexpr int kFolderList = 0x461;
constexpr int kTypeCombo = 0x470;
constexpr int kDriveCombo = 0x471;

// One session serves one run of the dialog. It lives on RunFileDialog's stack, and the dialog
// procedure gets its address through the lParam of WM_INITDIALOG, so it has to last until RunModal
// returns.
struct Session {
    OPENFILENAMEA* ofn;
    Kind kind;
    std::string folder;   // "C:\DOCS"
    std::string pattern;  // "*.ULM;*.TXT"
    std::vector<Filter> filters;
    // Set by Accept when Check accepts the name; after a cancel it is still empty.
    std::string chosen;
};

// Splits a filter at its semicolons and strips leading blanks: "*.ULM; *.TXT" gives "*.ULM" and
// "*.TXT". Empty pieces are dropped.
std::vector<std::string> Patterns(const std::string& patterns) {
    std::vector<std::string> list;
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        std::string one = patterns.substr(start, end - start);
        while (!one.empty() && one.front() == ' ') one.erase(one.begin());
        if (!one.empty()) list.push_back(one);
        // For "A;B" the first piece ends at 1 and the next starts at 2; that one ends at the size,
        // 3, so start becomes 4 and the loop stops.
        start = end + 1;
    }
    // An empty filter, or one of semicolons alone, lists all files, so Fill has at least one
    // pattern to search for.
    if (list.empty()) list.push_back("*.*");
    return list;
}

// A root already ends in a backslash: "C:\" and "A.TXT" give "C:\A.TXT", while "C:\DOCS" gets one
// added. An empty folder leaves the name bare.
std::string Join(const std::string& folder, const std::string& name) {
    return folder + (folder.empty() || folder.back() == '\\' ? "" : "\\") + name;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(AnsiToLower(static_cast<unsigned char>(c)));
    return text;
}

// Rebuilds both lists, the folder text and the drive selection from session.folder and
// session.pattern. Callers change the session first and then call this; the file name edit is left
// to them.
void Fill(HWND dialog, Session& session) {
    SendDlgItemMessageA(dialog, kFileList, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessageA(dialog, kFolderList, LB_RESETCONTENT, 0, 0);
    _find_t found{};
    for (const auto& pattern : Patterns(session.pattern)) {
        std::string search = Join(session.folder, pattern);
        // The search calls return 0 on success, so a pattern without a match, or a folder that
        // cannot be searched, adds nothing and the next pattern follows.
        for (unsigned status =
                 _dos_findfirst(search.c_str(), _A_NORMAL | _A_RDONLY | _A_ARCH, &found);
             status == 0; status = _dos_findnext(&found)) {
            if (found.attrib & _A_SUBDIR) continue;
            std::string name = Lower(found.name);
            // A file can match two patterns, as A.TXT does with "*.TXT;A*.*". The search from -1
            // covers the whole list, so the name is added once.
            if (SendDlgItemMessageA(dialog, kFileList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(name.c_str())) == LB_ERR)
                SendDlgItemMessageA(dialog, kFileList, LB_ADDSTRING, 0,
                                    reinterpret_cast<LPARAM>(name.c_str()));
        }
    }
    // A root such as "C:\" has three characters and no folder above it; a longer path gets the way
    // up.
    if (session.folder.size() > 3)
        SendDlgItemMessageA(dialog, kFolderList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("[..]"));
    // Folders are searched with "*.*" and not with the session's pattern, so that "*.TXT" in force
    // does not hide them.
    std::string search = Join(session.folder, "*.*");
    for (unsigned status = _dos_findfirst(search.c_str(), _A_SUBDIR, &found); status == 0;
         status = _dos_findnext(&found)) {
        std::string name = found.name;
        // _A_SUBDIR adds folders to the ordinary files of a search instead of limiting it to them,
        // so files are dropped here. The way up is already listed as "[..]".
        if (!(found.attrib & _A_SUBDIR) || name == "." || name == "..") continue;
        std::string entry = "[" + Lower(name) + "]";
        SendDlgItemMessageA(dialog, kFolderList, LB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(entry.c_str()));
    }
    std::string shown = Lower(session.folder);
    SetDlgItemTextA(dialog, kFolderText, shown.c_str());
    // "C:\DOCS" gives "[-c-]", the same text WM_INITDIALOG put in the drive list, which is how the
    // entry is found.
    std::string drive = "[-" + Lower(session.folder.substr(0, 1)) + "-]";
    SendDlgItemMessageA(dialog, kDriveCombo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                        reinterpret_cast<LPARAM>(drive.c_str()));
}

// Takes an entry as Fill wrote it, brackets included: "[docs]" becomes "docs". The session and the
// lists change only when the full path names an existing folder.
void EnterFolder(HWND dialog, Session& session, const std::string& entry) {
    std::string name = entry.substr(1, entry.size() - 2);
    std::string next = name == ".." ? Join(session.folder, "..") : Join(session.folder, name);
    if (auto full = FullWindowsPath(next); full && FolderExists(*full)) {
        session.folder = *full;
        Fill(dialog, session);
    }
}

// Runs for OK and for a double click on a file. The order of the tests matters: a pattern, then a
// folder, and only what is neither goes to Check as a file name. Any outcome but Accept leaves the
// dialog open.
void Accept(HWND dialog, Session& session) {
    char typed[MAX_PATH] = {0};
    GetDlgItemTextA(dialog, kNameEdit, typed, sizeof typed);
    std::string text = typed;
    if (text.empty()) return;
    // A pattern changes what the list shows; a folder is entered.
    if (text.find_first_of("*?") != std::string::npos) {
        // The text becomes the pattern as a whole, so several may be typed with semicolons between
        // them. It holds until another is typed or a file type is picked.
        session.pattern = text;
        Fill(dialog, session);
        return;
    }
    // A name with a drive stands by itself; another is taken from the open folder, so "docs" in
    // "C:\" is tried as "C:\docs". This path is for the folder test only: Check gets the text as
    // typed.
    std::string candidate = text.size() >= 2 && text[1] == ':' ? text : Join(session.folder, text);
    if (auto full = FullWindowsPath(candidate); full && FolderExists(*full)) {
        session.folder = *full;
        // The edit is emptied because the name has been used up; OK pressed again then finds no
        // text and does nothing.
        SetDlgItemTextA(dialog, kNameEdit, "");
        Fill(dialog, session);
        return;
    }
    // The dialog is passed where Run passes hwndOwner, because the owner is disabled while this
    // dialog is up.
    Outcome outcome = Check(*session.ofn, session.kind, session.folder, text, dialog);
    if (outcome.what == Outcome::What::Accept) {
        // RunFileDialog reads the choice after the modal loop ends with IDOK, so it is stored
        // before the dialog is ended.
        session.chosen = outcome.path;
        EndDialog(dialog, IDOK);
    } else if (outcome.what == Outcome::What::Refuse) {
        MessageBoxA(dialog, outcome.message.c_str(), Title(*session.ofn, session.kind).c_str(),
                    MB_OK | MB_ICONEXCLAMATION);
        // Back to the name, so that the person can correct it; the folder and the pattern are as
        // before.
        SetFocus(GetDlgItem(dialog, kNameEdit));
    }
}

INT_PTR CALLBACK FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only WM_INITDIALOG carries the session's address, so it is kept here for the commands that
    // follow. They use it without a test and rely on WM_INITDIALOG having come first.
    static Session* session = nullptr;
    switch (message) {
        case WM_INITDIALOG: {
            session = reinterpret_cast<Session*>(lParam);
            // The types go in unsorted, in the order of the filters, so that an index in the combo
            // box is also an index into session->filters. CBN_SELCHANGE below depends on it.
            for (const auto& filter : session->filters)
                SendDlgItemMessageA(dialog, kTypeCombo, CB_ADDSTRING, 0,
                                    reinterpret_cast<LPARAM>(filter.description.c_str()));
            // nFilterIndex counts from 1: 2 selects entry 1, and 0 is taken as the first.
            // RunFileDialog reckons the same way for the starting pattern, and the two must agree.
            int index =
                session->ofn->nFilterIndex ? static_cast<int>(session->ofn->nFilterIndex) - 1 : 0;
            SendDlgItemMessageA(dialog, kTypeCombo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
            // The form "[-c-]" is shared: Fill selects by it, and the drive command reads the
            // letter at position 2.
            for (const auto& drive : Config().drives) {
                std::string entry =
                    std::string("[-") + static_cast<char>(std::tolower(drive.letter)) + "-]";
                SendDlgItemMessageA(dialog, kDriveCombo, CB_ADDSTRING, 0,
                                    reinterpret_cast<LPARAM>(entry.c_str()));
            }
            // The caller's proposed name is shown if there is one. Otherwise the edit holds the
            // pattern, and OK on that only fills the lists again.
            if (session->ofn->lpstrFile && session->ofn->lpstrFile[0])
                SetDlgItemTextA(dialog, kNameEdit, session->ofn->lpstrFile);
            else
                SetDlgItemTextA(dialog, kNameEdit, session->pattern.c_str());
            // Comes after the drives are added, since Fill selects one of them.
            Fill(dialog, *session);
            // TRUE leaves the focus to the dialog manager, which gives it to the first control
            // that takes it.
            return TRUE;
        }
        case WM_COMMAND: {
            int id = LOWORD(wParam), code = HIWORD(wParam);
            if (id == IDOK) {
                Accept(dialog, *session);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            // A click copies the name to the edit; a double click also accepts it, as OK would.
            if (id == kFileList && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
                int at =
                    static_cast<int>(SendDlgItemMessageA(dialog, kFileList, LB_GETCURSEL, 0, 0));
                char name[MAX_PATH] = {0};
                // With nothing selected the index is -1. LB_GETTEXT takes no buffer size, so the
                // length is asked first; it leaves out the closing zero, hence less than MAX_PATH
                // and not equal to it.
                if (at >= 0 &&
                    SendDlgItemMessageA(dialog, kFileList, LB_GETTEXTLEN, at, 0) < MAX_PATH) {
                    SendDlgItemMessageA(dialog, kFileList, LB_GETTEXT, at,
                                        reinterpret_cast<LPARAM>(name));
                    SetDlgItemTextA(dialog, kNameEdit, name);
                    if (code == LBN_DBLCLK) Accept(dialog, *session);
                }
                return TRUE;
            }
            // Only a double click enters a folder; selecting one changes nothing.
            if (id == kFolderList && code == LBN_DBLCLK) {
                int at =
                    static_cast<int>(SendDlgItemMessageA(dialog, kFolderList, LB_GETCURSEL, 0, 0));
                char name[MAX_PATH] = {0};
                if (at >= 0 &&
                    SendDlgItemMessageA(dialog, kFolderList, LB_GETTEXTLEN, at, 0) < MAX_PATH) {
                    SendDlgItemMessageA(dialog, kFolderList, LB_GETTEXT, at,
                                        reinterpret_cast<LPARAM>(name));
                    EnterFolder(dialog, *session, name);
                }
                return TRUE;
            }
            if (id == kTypeCombo && code == CBN_SELCHANGE) {
                int at =
                    static_cast<int>(SendDlgItemMessageA(dialog, kTypeCombo, CB_GETCURSEL, 0, 0));
                if (at >= 0 && at < static_cast<int>(session->filters.size())) {
                    // The name edit keeps its text; only the lists follow the new type.
                    session->pattern = session->filters[static_cast<size_t>(at)].patterns;
                    Fill(dialog, *session);
                }
                return TRUE;
            }
            if (id == kDriveCombo && code == CBN_SELCHANGE) {
                int at =
                    static_cast<int>(SendDlgItemMessageA(dialog, kDriveCombo, CB_GETCURSEL, 0, 0));
                // An entry such as "[-c-]" takes five characters and the closing zero.
                char entry[16] = {0};
                if (at >= 0 &&
                    SendDlgItemMessageA(dialog, kDriveCombo, CB_GETLBTEXTLEN, at, 0) < 16) {
                    SendDlgItemMessageA(dialog, kDriveCombo, CB_GETLBTEXT, at,
                                        reinterpret_cast<LPARAM>(entry));
                    // "[-d-]" gives 'D' - 'A' = 3. The drive is then opened at its own current
                    // folder, not always at its root.
                    int drive = std::toupper(static_cast<unsigned char>(entry[2])) - 'A';
                    std::string root =
                        std::string(1, static_cast<char>('A' + drive)) + ":" + CurrentFolder(drive);
                    if (FolderExists(root)) {
                        session->folder = root;
                        Fill(dialog, *session);
                    } else {
                        MessageBoxA(dialog, "The drive is not ready.",
                                    Title(*session->ofn, session->kind).c_str(),
                                    MB_OK | MB_ICONEXCLAMATION);
                        // session.folder was not changed, so filling again puts the drive
                        // selection back on the drive still open.
                        Fill(dialog, *session);
                    }
                }
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

// The order of the items is the tab order, and a label's underlined letter moves to the next
// control that takes the focus, so each label stands before its control.
DialogTemplate FileTemplate(const std::string& title) {
    DialogTemplate dialog = LayerDialogTemplate(title, 264, 134);
    AddDialogItem(dialog, "STATIC", "File &Name:", -1, SS_LEFT, 6, 6, 76, 9);
    AddDialogItem(dialog, "EDIT", "", kNameEdit, WS_BORDER | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL,
                  6, 16, 90, 12);
    AddDialogItem(dialog, "LISTBOX", "", kFileList,
                  WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY, 6, 32, 90, 68);
    AddDialogItem(dialog, "STATIC", "&Directories:", -1, SS_LEFT | WS_GROUP, 110, 6, 92, 9);
    // SS_NOPREFIX shows an ampersand in a folder name as it is, not as an underline.
    AddDialogItem(dialog, "STATIC", "", kFolderText, SS_LEFT | SS_NOPREFIX, 110, 18, 92, 9);
    AddDialogItem(dialog, "LISTBOX", "", kFolderList,
                  WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY, 110, 32, 92, 68);
    AddDialogItem(dialog, "STATIC", "List Files of &Type:", -1, SS_LEFT | WS_GROUP, 6, 104, 90, 9);
    // Without CBS_SORT, unlike the drives: sorting would part the entries from the filters'
    // indexes.
    AddDialogItem(dialog, "COMBOBOX", "", kTypeCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 6,
                  114, 90, 36);
    AddDialogItem(dialog, "STATIC", "Dri&ves:", -1, SS_LEFT | WS_GROUP, 110, 104, 92, 9);
    AddDialogItem(dialog, "COMBOBOX", "", kDriveCombo,
                  CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 110, 114, 92, 68);
    AddDialogItem(dialog, "BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 208, 6,
                  50, 14);
    AddDialogItem(dialog, "BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 208,
                  24, 50, 14);
    return dialog;
}

}  // namespace

// False means a cancel or a dialog that could not be made; only the second sets an error. *chosen
// is written on OK alone.
bool RunFileDialog(OPENFILENAMEA& ofn, Kind kind, std::string* chosen) {
    // "*.*" stands when there are no filters or the index lies beyond them.
    Session session{&ofn, kind, StartFolder(ofn), "*.*", ReadFilters(ofn.lpstrFilter), ""};
    int index = ofn.nFilterIndex ? static_cast<int>(ofn.nFilterIndex) - 1 : 0;
    if (index >= 0 && index < static_cast<int>(session.filters.size()))
        session.pattern = session.filters[static_cast<size_t>(index)].patterns;
    std::string title = Title(ofn, kind);
    HWND root = dialogs::OwnerWindow(ofn.hwndOwner);
    bool disabledOwner = false;
    // Only an owner that was enabled is disabled and later enabled again; one that was already
    // disabled stays so.
    if (root && IsWindowEnabled(root)) {
        EnableWindow(root, FALSE);
        disabledOwner = true;
    }
    HWND dialog = dialogs::CreateFromTemplate(
        nullptr, FileTemplate(title), root, FileDialogProc, reinterpret_cast<LPARAM>(&session),
        kind == Kind::Open ? "openfile" : "savefile", true, disabledOwner ? root : nullptr, true);
    if (!dialog) {
        // No modal loop will run to give the owner back, so it is enabled here.
        if (disabledOwner) EnableWindow(root, TRUE);
        SetError(CDERR_DIALOGFAILURE);
        return false;
    }
    INT_PTR result = dialogs::RunModal(dialog, disabledOwner ? root : nullptr, MSGF_DIALOGBOX);
    if (result != IDOK) return false;
    *chosen = session.chosen;
    return true;
}

}  // namespace winhost::commdlg
