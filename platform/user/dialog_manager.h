// The dialog manager's own state and the calls its files share: dialogs made from
// templates, their modal loops, fonts and dialog units, and the scripted answers.
#pragma once

#include <string>

#include <win/dialog.h>
#include <win/gdi.h>

#include "dialog_template.h"

namespace winhost::dialogs {

constexpr char kDialogClass[] = "#32770";

// What a modal dialog covers, kept while it is open and put back when it goes (the dialog
// class saves the bits under it, as CS_SAVEBITS did), so that a picture the program drew
// and does not repaint comes back whole.
struct SavedUnder {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    RECT rect{};
    bool taken = false;
    bool stale = false;  // a window beneath drew there meanwhile: repaint instead
};

// Takes what the window is about to cover (call while it is not yet visible).
SavedUnder SaveUnder(HWND window);
// Puts it back; when nothing could be kept, the windows below paint the place again.
void RestoreUnder(SavedUnder& saved);

struct DialogState {
    HWND window = nullptr;
    DLGPROC proc = nullptr;
    HFONT font = nullptr;  // the template's font (owned), or null for the system font
    bool ownsFont = false;
    int baseX = 8, baseY = 16;  // dialog base units of the font
    int defaultId = IDOK;
    bool ended = false;
    INT_PTR result = 0;
    bool modal = false;
    HWND focusBeforeDeactivation = nullptr;
    std::string name;              // resource id as digits, or its name, for the transcript
    bool messageBox = false;       // a message box (its own transcript, no close without Cancel)
    bool closable = true;          // Escape and Close give IDCANCEL
    HWND reenableOwner = nullptr;  // the owner a modal dialog disabled, enabled again at its end
    SavedUnder under;              // modal: taken when the dialog is first shown
};

// Registers the dialog class and the control classes (idempotent; runs at start-up).
void RegisterClasses();

DialogState* FindDialog(HWND window);
void ForgetDialog(HWND window);
// The dialog a window belongs to: itself, or the nearest dialog among its parents.
HWND DialogOf(HWND window);

// Makes a dialog from a template: the window, the font, the controls, WM_INITDIALOG.
// Visible only when the template says WS_VISIBLE. Null when it cannot be made.
HWND CreateFromTemplate(HINSTANCE instance, const DialogTemplate& dialog, HWND owner, DLGPROC proc,
                        LPARAM param, const std::string& name, bool modal,
                        HWND reenableOwner = nullptr, bool messageBox = false);

// Paints a dialog's frame and caption bar in its window area, in the era's style.
void PaintDialogFrame(HWND dialog, bool active);

// Shows a dialog modally over its owner and runs its loop until EndDialog, then destroys
// it. `filterCode` is the message-filter code of the loop (MSGF_DIALOGBOX, MSGF_MESSAGEBOX).
INT_PTR RunModal(HWND dialog, HWND owner, int filterCode);

// The top-level window that owns a dialog for the given owner (the root of a child window).
HWND OwnerWindow(HWND owner);

// Dialog units of a dialog into pixels.
RECT DialogUnitsToPixels(const DialogState& state, int x, int y, int cx, int cy);

// The font and base units of a template (a DS_SETFONT face or the system font).
void ChooseFont(const DialogTemplate& dialog, DialogState* state);

// Sends WM_COMMAND to the dialog as a click on control `id` would.
void SendCommand(HWND dialog, int id, int code, HWND control);

}  // namespace winhost::dialogs
