// Headless answers to dialogs: the script's block for the dialog (by resource id or name)
// acts through the real controls, with the messages a user's keys and clicks would cause,
// so the dialog procedure sees what it would see on a screen. Texts set into edits are never
// written anywhere: they may be passwords.
#include <winhost/transcript.h>

#include "desktop/script_answers.h"
#include "desktop/script_player.h"
#include "kernel/ansi_case.h"
#include "user/control_common.h"
#include "user/dialog_manager.h"

namespace winhost {
namespace {

using namespace winhost::controls;
using namespace winhost::dialogs;

[[noreturn]] void Fail(const std::string& name, const DialogAction& action,
                       const std::string& what) {
    Unanswered("dialog " + name + ": line " + std::to_string(action.line) + ": " + what);
}

// Upper case, because Apply compares with upper-case literals: "Button" and "BUTTON" must both
// match. The zeroed buffer gives an empty class if no name is written, which matches no kind of
// action.
std::string ClassOf(HWND control) {
    char name[32] = {0};
    GetClassNameA(control, name, sizeof name);
    std::string text = name;
    for (char& c : text) c = static_cast<char>(AnsiToUpper(static_cast<unsigned char>(c)));
    return text;
}

// A control that already has the focus is left alone, so two actions in a row on it cause no
// second round of focus messages.
void Focus(HWND control) {
    if (GetFocus() != control) SetFocus(control);
}

// Typing into an edit: the whole text is selected and replaced, as a user who selects all
// and types would; the edit sends its EN_CHANGE as for typing.
void SetText(HWND control, const std::string& text) {
    Focus(control);
    SendMessageA(control, EM_SETSEL, 0, -1);
    // Backspace removes the selection before any character is sent. Without it an empty text from
    // the script would send nothing and leave the old contents in place.
    SendMessageA(control, WM_CHAR, VK_BACK, 0);
    // The loop variable is unsigned so that byte 0xE9 arrives as 233; a signed char would be
    // sign-extended into a huge WPARAM.
    for (unsigned char c : text) SendMessageA(control, WM_CHAR, c, 0);
}

void Key(HWND control, UINT key) {
    SendMessageA(control, WM_KEYDOWN, key, 0);
    SendMessageA(control, WM_KEYUP, key, 0);
}

// Carries out one action: the control must exist, be enabled and have the class that the action
// needs before anything is sent. The messages are sent, not posted, so the dialog's own handlers
// have run by the time this returns and may have ended the dialog. Only Press sets *ended.
void Apply(HWND dialog, const std::string& name, const DialogAction& action, bool* ended) {
    HWND control = GetDlgItem(dialog, action.control);
    if (!control) Fail(name, action, "no control " + std::to_string(action.control));
    // Sent messages reach a disabled control too, so a script could do here what no user can;
    // hence the test.
    if (!IsWindowEnabled(control))
        Fail(name, action, "control " + std::to_string(action.control) + " is disabled");
    std::string cls = ClassOf(control);
    switch (action.kind) {
        case DialogAction::Kind::Set:
            if (cls != "EDIT")
                Fail(name, action, "control " + std::to_string(action.control) + " is not an edit");
            SetText(control, action.text);
            break;
        case DialogAction::Kind::Check:
        case DialogAction::Kind::Uncheck: {
            if (cls != "BUTTON")
                Fail(name, action,
                     "control " + std::to_string(action.control) + " is not a button");
            bool want = action.kind == DialogAction::Kind::Check;
            // Every state but unchecked counts as checked, so a box in the indeterminate state is
            // left alone by Check and clicked by Uncheck.
            bool checked = SendMessageA(control, BM_GETCHECK, 0, 0) != BST_UNCHECKED;
            if (checked != want) {
                Focus(control);
                // A click rather than BM_SETCHECK, since only the click notifies the dialog. It
                // would also flip a box that is already right, which is why the state is compared
                // first.
                SendMessageA(control, BM_CLICK, 0, 0);
            }
            break;
        }
        case DialogAction::Kind::Select: {
            if (cls == "LISTBOX") {
                // Starting at -1 searches the list from its first entry. The whole entry must
                // match, without regard to case; a negative result means that none does.
                int index = static_cast<int>(
                    SendMessageA(control, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(action.text.c_str())));
                if (index < 0) Fail(name, action, "no entry " + Quote(action.text));
                Focus(control);
                // Read before the selection is set, because LB_SETCURSEL sends no notification
                // itself. Choosing entry 2 while 2 is current stays silent; with nothing selected
                // the current index is -1, so any entry counts as a change.
                bool changed = SendMessageA(control, LB_GETCURSEL, 0, 0) != index;
                SendMessageA(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
                if (changed && (Style(control) & LBS_NOTIFY)) Notify(control, LBN_SELCHANGE);
            } else if (cls == "COMBOBOX") {
                int index = static_cast<int>(
                    SendMessageA(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(action.text.c_str())));
                if (index < 0) Fail(name, action, "no entry " + Quote(action.text));
                Focus(control);
                bool changed = SendMessageA(control, CB_GETCURSEL, 0, 0) != index;
                SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
                if (changed) Notify(control, CBN_SELCHANGE);
            } else {
                Fail(name, action, "control " + std::to_string(action.control) + " is not a list");
            }
            break;
        }
        case DialogAction::Kind::Scroll: {
            if (cls != "SCROLLBAR")
                Fail(name, action,
                     "control " + std::to_string(action.control) + " is not a scroll bar");
            // One action is one key press, so moving three lines down takes three "down" actions.
            UINT key = 0;
            if (action.text == "up")
                key = VK_UP;
            else if (action.text == "down")
                key = VK_DOWN;
            else if (action.text == "pageup")
                key = VK_PRIOR;
            else if (action.text == "pagedown")
                key = VK_NEXT;
            else if (action.text == "top")
                key = VK_HOME;
            else if (action.text == "bottom")
                key = VK_END;
            else
                Fail(name, action, "unknown scroll " + Quote(action.text));
            Key(control, key);
            break;
        }
        case DialogAction::Kind::Click:
        case DialogAction::Kind::Press:
            if (cls != "BUTTON")
                Fail(name, action,
                     "control " + std::to_string(action.control) + " is not a button");
            Focus(control);
            SendMessageA(control, BM_CLICK, 0, 0);
            // Press differs from Click only here: it tells the caller to stop, so any actions
            // after it in the same block are not carried out.
            if (action.kind == DialogAction::Kind::Press) *ended = true;
            break;
    }
}

}  // namespace

void AnswerDialogFromScript(HWND dialog, const std::string& name) {
    std::string caption = WindowText(dialog);
    ScriptAnswer* answer = TakeAnswer(ScriptAnswer::Kind::Dialog, name);
    if (!answer) {
        // Without a block in the script only a known modeless dialog may stay open; a modal one,
        // or a window with no dialog state, ends in Unanswered.
        DialogState* state = FindDialog(dialog);
        if (state && !state->modal) return;  // a modeless dialog may wait for timed input
        Unanswered("dialog " + name + " (\"" + caption + "\")");
    }
    bool ended = false;
    for (const auto& action : answer->actions) {
        if (!IsWindow(dialog)) break;
        // Looked up again before each action, as the previous one ran the dialog's code. A dialog
        // can be marked as ended while its window still exists, so IsWindow alone is not enough;
        // the remaining actions are then dropped without an error.
        DialogState* state = FindDialog(dialog);
        if (!state || state->ended) break;
        Apply(dialog, name, action, &ended);
        if (ended) break;
    }
}

}  // namespace winhost
