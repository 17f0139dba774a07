// The host folder chooser, made with winhost's own dialog manager as the file dialog is: the
// folder OK chooses, the folders of the open folder (a double click opens one, "[..]" the
// folder above), the places to start from, OK and Cancel. Its lists and the chosen folder are
// host text, so a name shows as the host spells it.
#include <winhost/folder_chooser.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <win/dialog.h>
#include <winhost/desktop.h>
#include <winhost/host_run.h>
#include <winhost/transcript.h>

#include "kernel/ansi_case.h"
#include "user/control_common.h"
#include "user/dialog_manager.h"

namespace winhost {
namespace {

namespace fs = std::filesystem;

constexpr int kChosenText = 0x440;
constexpr int kFolderList = 0x461;
constexpr int kPlaceList = 0x462;
constexpr size_t kMostFolders = 10000;  // a list beyond that is no help to a person

// Lives on ChooseHostFolder's stack while the dialog runs. Row n of the folder list is entries[n],
// so a selection leads to its name without taking the brackets off the shown text.
struct Session {
    std::string folder;  // the open folder, a full host path
    std::string chosen;  // what OK gives: the open folder or the one selected in its list
    std::vector<std::string> entries;  // the list's folders, in its order ("" is "[..]")
    std::vector<std::string> places;
};

// The error_code form makes a missing or unreadable path a plain false instead of an exception.
bool IsFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

// "~/art" becomes the home folder and "/art", the slash being kept by substr(1). Other text,
// "~art" included, comes back unchanged.
std::string WithHome(const std::string& path) {
    if (path == "~") return HostHomeFolder();
    if (path.rfind("~/", 0) == 0) return HostHomeFolder() + path.substr(1);
    return path;
}

// The root already ends in its slash: "/" and "usr" give "/usr", not "//usr".
std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// "/home/art" gives "/home"; a path with no folder above it in its text gives the root.
std::string Parent(const std::string& folder) {
    std::string parent = fs::path(folder).parent_path().string();
    return parent.empty() ? "/" : parent;
}

// Folder names in the order a person looks for them: letters regardless of case.
bool Before(const std::string& a, const std::string& b) {
    auto lower = [](unsigned char c) { return AnsiToLower(c); };
    // Names that differ only in case count as equal, so their order among themselves is not fixed.
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
            return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y));
        });
}

// Gives bare names, sorted, without files and without names that start with a dot. A folder that
// cannot be opened gives an empty list, which lets Places ask for mount folders that may not
// exist.
std::vector<std::string> FoldersIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    // Both opening and stepping report through error, so a failure ends the loop with the names
    // read so far. The limit counts before sorting: beyond it, the folder's own order decides
    // which names are kept.
    for (; !error && it != fs::directory_iterator() && names.size() < kMostFolders;
         it.increment(error)) {
        std::string name = it->path().filename().string();
        // An error code of its own: an entry that cannot be examined, such as a broken link, is
        // passed over without ending the loop. A link to a folder counts as a folder.
        std::error_code kind;
        if (name.empty() || name[0] == '.' || !it->is_directory(kind)) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), Before);
    return names;
}

// Where a person starts looking: home, pictures, the root, and the discs mounted for them.
std::vector<std::string> Places() {
    std::vector<std::string> places;
    // Leaves out places that do not exist and those already listed, as when the pictures folder is
    // the home folder itself.
    auto add = [&](const std::string& place) {
        if (IsFolder(place) && std::find(places.begin(), places.end(), place) == places.end())
            places.push_back(place);
    };
    add(HostHomeFolder());
    add(HostPicturesFolder());
    add("/");
    // The last part of the home folder serves as the user's name: "/home/user" leads to
    // "/media/user" and "/run/media/user".
    std::string user = fs::path(HostHomeFolder()).filename().string();
    for (const std::string& mounts : {"/media/" + user, "/run/media/" + user, std::string("/mnt")})
        for (const std::string& name : FoldersIn(mounts)) add(Join(mounts, name));
    return places;
}

void AddText(HWND dialog, int id, const std::string& text) {
    SendDlgItemMessageA(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Keeps the text on screen and session.chosen the same, so that OK gives what the person sees.
void ShowChosen(HWND dialog, Session& session, const std::string& chosen) {
    session.chosen = chosen;
    SetDlgItemTextA(dialog, kChosenText, chosen.c_str());
}

// Makes a folder the open one and rebuilds its list. A path that is no longer a folder changes
// nothing, so the list on screen stays usable.
void Open(HWND dialog, Session& session, const std::string& folder) {
    if (!IsFolder(folder)) return;
    // On WM_INITDIALOG the argument is session.folder itself, so it must not be read as the old
    // path after this assignment.
    session.folder = fs::path(folder).lexically_normal().string();
    // Normalizing keeps a trailing slash, and Parent of "/mnt/" would be "/mnt" again. The root
    // keeps its slash.
    if (session.folder.size() > 1 && session.folder.back() == '/') session.folder.pop_back();
    session.entries.clear();
    SendDlgItemMessageA(dialog, kFolderList, LB_RESETCONTENT, 0, 0);
    // The root has no folder above it. Elsewhere "" takes the first place in entries to match the
    // "[..]" row.
    if (session.folder != "/") {
        session.entries.push_back("");
        AddText(dialog, kFolderList, "[..]");
    }
    for (const std::string& name : FoldersIn(session.folder)) {
        session.entries.push_back(name);
        AddText(dialog, kFolderList, "[" + name + "]");
    }
    // Opening a folder also chooses it, so OK works without a selection in the list.
    ShowChosen(dialog, session, session.folder);
}

// The folder list's entry at the selection: "" for none or "[..]".
const std::string* Selected(HWND dialog, int id, const std::vector<std::string>& entries) {
    LRESULT at = SendDlgItemMessageA(dialog, id, LB_GETCURSEL, 0, 0);
    // No selection is -1 and gives a null pointer, as does a row beyond the entries. The pointer
    // that is returned points into the vector and holds only until that changes.
    if (at < 0 || static_cast<size_t>(at) >= entries.size()) return nullptr;
    return &entries[static_cast<size_t>(at)];
}

INT_PTR CALLBACK ChooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static Session* session = nullptr;
    if (message == WM_INITDIALOG) {
        session = reinterpret_cast<Session*>(lParam);
        // Done before any text goes in, for the three controls that show host paths.
        for (int id : {kChosenText, kFolderList, kPlaceList})
            controls::ShowHostText(GetDlgItem(dialog, id));
        for (const std::string& place : session->places) AddText(dialog, kPlaceList, place);
        Open(dialog, *session, session->folder);
        SetFocus(GetDlgItem(dialog, kFolderList));
        // FALSE because the focus has just been set; TRUE would let the dialog manager choose it.
        return FALSE;
    }
    // Commands can arrive before WM_INITDIALOG has set the session.
    if (message != WM_COMMAND || session == nullptr) return FALSE;
    int id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
        case IDOK:
        case IDCANCEL:
            // The button's id is the dialog's result, which Shown compares with IDOK. Nothing is
            // read from the controls, since session.chosen is already up to date.
            EndDialog(dialog, id);
            return TRUE;
        case kFolderList:
            if (const std::string* name = Selected(dialog, id, session->entries)) {
                // Worked out as a string of its own before Open, which clears the entries that
                // name points into.
                std::string folder =
                    name->empty() ? Parent(session->folder) : Join(session->folder, *name);
                // On "[..]" a double click goes up, but a single click shows the open folder, not
                // the one above.
                if (code == LBN_DBLCLK)
                    Open(dialog, *session, folder);
                else if (code == LBN_SELCHANGE)
                    ShowChosen(dialog, *session, name->empty() ? session->folder : folder);
            }
            return TRUE;
        case kPlaceList:
            // One click is enough here, unlike in the folder list: a place is opened at once and
            // becomes the choice.
            if (code == LBN_SELCHANGE || code == LBN_DBLCLK)
                if (const std::string* place = Selected(dialog, id, session->places))
                    Open(dialog, *session, *place);
            return TRUE;
        default:
            return FALSE;
    }
}

DialogTemplate ChooserTemplate(const std::string& title) {
    DialogTemplate dialog = LayerDialogTemplate(title, 236, 162);
    AddDialogItem(dialog, "STATIC", "&Folder:", -1, SS_LEFT, 6, 6, 160, 9);
    // A long path is cut at the edge and not wrapped, and an ampersand in it shows as it is.
    AddDialogItem(dialog, "STATIC", "", kChosenText, SS_LEFTNOWORDWRAP | SS_NOPREFIX, 6, 16, 166,
                  9);
    // Neither list has LBS_SORT: their rows must stay in the order of entries and places, which
    // Selected indexes by row.
    AddDialogItem(dialog, "LISTBOX", "", kFolderList,
                  WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 6, 28, 166, 84);
    AddDialogItem(dialog, "STATIC", "&Places:", -1, SS_LEFT | WS_GROUP, 6, 116, 160, 9);
    AddDialogItem(dialog, "LISTBOX", "", kPlaceList,
                  WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 6, 126, 166, 30);
    AddDialogItem(dialog, "BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 180, 6,
                  50, 14);
    AddDialogItem(dialog, "BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 180,
                  24, 50, 14);
    return dialog;
}

// Returns true for OK only. After a cancel session.chosen still holds the last folder shown, so
// the result has to be tested before it is used.
bool Shown(HWND owner, const std::string& title, Session& session) {
    HWND root = dialogs::OwnerWindow(owner);
    bool disabledOwner = false;
    if (root && IsWindowEnabled(root)) {
        EnableWindow(root, FALSE);
        disabledOwner = true;
    }
    // Null when the owner was not disabled here, so that an owner disabled beforehand is not
    // enabled at the end.
    HWND reenable = disabledOwner ? root : nullptr;
    HWND dialog = dialogs::CreateFromTemplate(nullptr, ChooserTemplate(title), root, ChooserProc,
                                              reinterpret_cast<LPARAM>(&session), "openfolder",
                                              true, reenable, true);
    if (!dialog) {
        if (disabledOwner) EnableWindow(root, TRUE);
        return false;
    }
    return dialogs::RunModal(dialog, reenable, MSGF_DIALOGBOX) == IDOK;
}

}  // namespace

bool ChooseHostFolder(HWND owner, const std::string& title, const std::string& start,
                      std::string* chosen) {
    Session session;
    // A start that is empty or no folder falls back to the home folder.
    session.folder = IsFolder(WithHome(start)) ? WithHome(start) : HostHomeFolder();
    // A copy, because Open changes session.folder as the person moves about, and the transcript
    // tells where the dialog began.
    const std::string opened = session.folder;
    // False asks for an answer to an open, not a save. A choice that names no folder is treated as
    // a cancel.
    FileDialogAnswer answer = CurrentDesktop().AnswerFileDialog(false, title);
    bool accepted = false;
    if (answer.kind == FileDialogAnswer::Kind::Shown) {
        // Gathered only for a dialog that is shown, since it reads the mount folders.
        session.places = Places();
        accepted = Shown(owner, title, session);
    } else if (answer.kind == FileDialogAnswer::Kind::Choose && IsFolder(WithHome(answer.path))) {
        session.chosen = WithHome(answer.path);
        accepted = true;
    }
    TranscriptLine("openfolder at " + Quote(opened) +
                   (accepted ? " choose " + Quote(session.chosen) : " cancel"));
    // The caller's string is left alone on a cancel.
    if (accepted) *chosen = session.chosen;
    return accepted;
}

}  // namespace winhost
