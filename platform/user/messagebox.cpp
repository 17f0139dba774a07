// MessageBox: a modal box of the era with an icon, the text and its buttons. Escape and
// the system menu's Close give IDCANCEL where the box has a Cancel button and IDOK where OK
// is its only button; Yes/No and Abort/Retry/Ignore boxes cannot be closed that way. On the
// headless desktop the script answers it by its caption.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <winhost/desktop.h>
#include <winhost/transcript.h>

#include "control_common.h"
#include "dialog_manager.h"

namespace winhost::dialogs {
namespace {

using namespace winhost::controls;

// The id serves twice: as the control's id in the dialog and as the value MessageBoxA returns. It
// must not be 0, because a 0 from the desktop's script means that it gave no answer.
struct Button {
    int id;
    const char* text;
    const char* answer;  // as the script names it
};

// The list order is the left-to-right order on screen and also what the default-button bits count
// through. An unlisted type falls back to a lone OK, so the result is never empty and MessageBoxA
// may index it with 0.
std::vector<Button> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{IDOK, "OK", "ok"}, {IDCANCEL, "Cancel", "cancel"}};
        case MB_ABORTRETRYIGNORE:
            return {{IDABORT, "&Abort", "abort"},
                    {IDRETRY, "&Retry", "retry"},
                    {IDIGNORE, "&Ignore", "ignore"}};
        case MB_YESNOCANCEL:
            return {{IDYES, "&Yes", "yes"}, {IDNO, "&No", "no"}, {IDCANCEL, "Cancel", "cancel"}};
        case MB_YESNO:
            return {{IDYES, "&Yes", "yes"}, {IDNO, "&No", "no"}};
        case MB_RETRYCANCEL:
            return {{IDRETRY, "&Retry", "retry"}, {IDCANCEL, "Cancel", "cancel"}};
        default:
            return {{IDOK, "OK", "ok"}};
    }
}

// Null means no icon. Layout then leaves out the icon control and BoxProc skips loading one, so
// both must ask this same function.
LPCSTR IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            return IDI_HAND;
        case MB_ICONQUESTION:
            return IDI_QUESTION;
        case MB_ICONEXCLAMATION:
            return IDI_EXCLAMATION;
        case MB_ICONASTERISK:
            return IDI_ASTERISK;
        default:
            return nullptr;
    }
}

// Maps an id back to the word ButtonsOf gives it. The default also covers result 0, so a box that
// could not be created is recorded as "none".
const char* AnswerName(int id) {
    switch (id) {
        case IDOK:
            return "ok";
        case IDCANCEL:
            return "cancel";
        case IDABORT:
            return "abort";
        case IDRETRY:
            return "retry";
        case IDIGNORE:
            return "ignore";
        case IDYES:
            return "yes";
        case IDNO:
            return "no";
        default:
            return "none";
    }
}

// These two ids must differ from the button ids, since BoxProc finds controls by id alone.
constexpr int kIconId = 0x14;
constexpr int kTextId = 0xFFFF;

// Lives on MessageBoxA's stack and reaches BoxProc through the lParam of WM_INITDIALOG. BoxProc
// keeps no pointer to it, just a copy of loneOk in DWL_USER.
struct BoxSetup {
    UINT type;
    int defaultId;
    bool loneOk;
};

INT_PTR CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const auto* setup = reinterpret_cast<const BoxSetup*>(lParam);
            if (LPCSTR icon = IconOf(setup->type))
                SendDlgItemMessageA(box, kIconId, STM_SETICON,
                                    reinterpret_cast<WPARAM>(LoadIconA(nullptr, icon)), 0);
            // Focus is set by hand here, so the FALSE returned below tells the dialog manager not
            // to move it to the first tab stop.
            HWND button = GetDlgItem(box, setup->defaultId);
            if (button) SetFocus(button);
            if (DialogState* state = FindDialog(box)) state->defaultId = setup->defaultId;
            SetWindowLongPtrA(box, DWL_USER, setup->loneOk ? 1 : 0);
            return FALSE;
        }
        case WM_COMMAND: {
            int id = LOWORD(wParam);
            // An IDCANCEL can arrive with no such button in the box. A lone OK box turns it into
            // IDOK, so 2 becomes 1; a Yes/No box reports the command as handled and stays open.
            if (id == IDCANCEL && !GetDlgItem(box, IDCANCEL)) {
                if (GetWindowLongPtrA(box, DWL_USER) != 1) return TRUE;  // no Cancel: stays open
                id = IDOK;
            }
            // An id without a control in this box is dropped: IDOK sent to a Yes/No box ends
            // nothing.
            if (GetDlgItem(box, id)) EndDialog(box, id);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

// The box's layout, in the system font's dialog units.
DialogTemplate Layout(const std::string& text, const std::string& caption, UINT type,
                      const std::vector<Button>& buttons, int defaultIndex) {
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    if (type & MB_SYSTEMMODAL) dialog.exStyle |= WS_EX_TOPMOST;
    dialog.caption = caption;
    // No window exists yet, so a throwaway state receives the font's base units from ChooseFont.
    // They are needed to turn pixel measurements into dialog units.
    DialogState probe;
    ChooseFont(dialog, &probe);
    int baseX = probe.baseX, baseY = probe.baseY;
    // A base width is 4 units and a base height 8. Both conversions round up so that nothing is
    // cut short: with baseX 8, 33 pixels are 16.5 units and give (132 + 7) / 8 = 17.
    auto toX = [&](int pixels) { return (pixels * 4 + baseX - 1) / baseX; };
    auto toY = [&](int pixels) { return (pixels * 8 + baseY - 1) / baseY; };

    // The right edge limits where lines wrap, 400 pixels on a 640-pixel screen. DT_CALCRECT draws
    // nothing; it resizes this rectangle to the wrapped text.
    RECT textRect{0, 0, GetSystemMetrics(SM_CXSCREEN) * 5 / 8, 0};
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
             DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    // The old font goes back before the DC is released, as a DC must not be returned with a
    // borrowed object selected.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // The spare unit absorbs rounding when units become pixels again, which could otherwise wrap
    // the last word. The height is at least 8 units, one line, even for an empty text.
    int textWidth = toX(textRect.right - textRect.left) + 1;
    int textHeight = std::max(toY(textRect.bottom - textRect.top), 8);

    bool icon = IconOf(type) != nullptr;
    const int margin = 8, iconSize = toX(32), iconHeight = toY(32);
    int textLeft = margin + (icon ? iconSize + margin : 0);
    // Icon and text share a band as tall as the taller one, each centred in it. With an icon of 16
    // units and a text of 8, the text starts at 8 + (16 - 8) / 2 = 12.
    int contentHeight = std::max(textHeight, icon ? iconHeight : 0);
    int textTop = margin + (contentHeight - textHeight) / 2;
    const int buttonWidth = 40, buttonHeight = 14, gap = 8;
    int count = static_cast<int>(buttons.size());
    int buttonsWidth = count * buttonWidth + (count - 1) * gap;
    // The wider of the text row and the button row decides. Three buttons take 3 * 40 + 2 * 8 =
    // 136 units, so such a box is at least 152 wide however short its text.
    int width = std::max(textLeft + textWidth + margin, buttonsWidth + 2 * margin);
    int buttonTop = margin + contentHeight + margin;
    int height = buttonTop + buttonHeight + margin;
    dialog.cx = width;
    dialog.cy = height;
    dialog.style |= DS_CENTER;

    if (icon) {
        DialogItemTemplate item;
        item.style = WS_CHILD | WS_VISIBLE | SS_ICON;
        item.x = margin;
        item.y = margin + (contentHeight - iconHeight) / 2;
        item.cx = iconSize;
        item.cy = iconHeight;
        item.id = kIconId;
        item.className = "STATIC";
        dialog.items.push_back(item);
    }
    DialogItemTemplate label;
    // SS_NOPREFIX must match DT_NOPREFIX in the measurement above; otherwise an ampersand would be
    // measured as a character but shown as an underline.
    label.style = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | WS_GROUP;
    label.x = textLeft;
    label.y = textTop;
    label.cx = textWidth;
    label.cy = textHeight;
    label.id = kTextId;
    label.className = "STATIC";
    label.text = text;
    dialog.items.push_back(label);
    int left = (width - buttonsWidth) / 2;
    for (int i = 0; i < count; ++i) {
        DialogItemTemplate item;
        // WS_GROUP on the first button alone puts the buttons in one group, apart from the
        // label's, so the arrow keys move among them. The BS_DEFPUSHBUTTON button is the one whose
        // id BoxSetup carries as defaultId.
        item.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                     (i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                     (i == 0 ? WS_GROUP : 0);
        item.x = left + i * (buttonWidth + gap);
        item.y = buttonTop;
        item.cx = buttonWidth;
        item.cy = buttonHeight;
        item.id = static_cast<uint32_t>(buttons[static_cast<size_t>(i)].id);
        item.className = "BUTTON";
        item.text = buttons[static_cast<size_t>(i)].text;
        dialog.items.push_back(item);
    }
    return dialog;
}

// A text quoted as the transcript quotes texts, on one line: a line break is written as \n,
// and a backslash of the text that comes before n or r is doubled, so the two differ.
std::string OneLine(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            // A backslash is also doubled before a quote, before another backslash and at the end,
            // where it would seem to escape the closing quote. C:\temp stays as it is, while
            // C:\new is written C:\\new.
            bool ambiguous =
                next == '\0' || next == '"' || next == '\\' || next == 'n' || next == 'r';
            out += ambiguous ? "\\\\" : "\\";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Both ways out of MessageBoxA come through here, so a scripted answer and a pressed button leave
// the same kind of line.
void Record(const std::string& caption, const std::string& text, UINT type, int answer) {
    char style[16];
    std::snprintf(style, sizeof style, "0x%08x", type);
    TranscriptLine("messagebox caption=" + OneLine(caption) + " text=" + OneLine(text) +
                   " style=" + style + " answer=" + AnswerName(answer));
}

}  // namespace
}  // namespace winhost::dialogs

using namespace winhost::dialogs;

extern "C" {

int WINAPI MessageBoxA(HWND owner, LPCSTR textIn, LPCSTR captionIn, UINT type) {
    std::string text = textIn ? textIn : "";
    std::string caption = captionIn ? captionIn : "Error";
    std::vector<Button> buttons = ButtonsOf(type);
    // The default-button bits hold an index from 0: MB_DEFBUTTON2 is 0x100 and gives 1. An index
    // past the last button, such as MB_DEFBUTTON3 on a Yes/No box, falls back to the first.
    int defaultIndex = static_cast<int>((type & MB_DEFMASK) >> 8);
    if (defaultIndex >= static_cast<int>(buttons.size())) defaultIndex = 0;

    std::vector<winhost::MessageBoxButton> named;
    for (const auto& button : buttons) named.push_back({button.id, button.answer});
    // A nonzero answer ends the call before any window is created or the owner disabled.
    if (int pressed = winhost::CurrentDesktop().AnswerMessageBox(caption, named)) {
        Record(caption, text, type, pressed);
        return pressed;
    }

    BoxSetup setup{type, buttons[static_cast<size_t>(defaultIndex)].id,
                   buttons.size() == 1 && buttons[0].id == IDOK};
    winhost::DialogTemplate dialog = Layout(text, caption, type, buttons, defaultIndex);
    HWND root = OwnerWindow(owner);
    bool disabledOwner = false;
    // The owner is disabled just when it was enabled, and the flag remembers that. An owner
    // already disabled, say by an outer dialog, is therefore not enabled again too early on behalf
    // of this box.
    if (root && IsWindowEnabled(root)) {
        EnableWindow(root, FALSE);
        disabledOwner = true;
    }
    HWND box = CreateFromTemplate(nullptr, dialog, root, BoxProc, reinterpret_cast<LPARAM>(&setup),
                                  "messagebox", true, disabledOwner ? root : nullptr, true);
    int result = 0;
    if (box) {
        if (DialogState* state = FindDialog(box)) {
            bool hasCancel = false;
            for (const auto& button : buttons) hasCancel = hasCancel || button.id == IDCANCEL;
            // The same rule as in BoxProc's IDCANCEL case, applied to the frame: where closing has
            // no meaning, the system menu's Close is greyed as well.
            state->closable = hasCancel || setup.loneOk;
            if (!state->closable)
                if (HMENU menu = GetSystemMenu(box, FALSE))
                    EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        }
        result = static_cast<int>(RunModal(box, disabledOwner ? root : nullptr, MSGF_MESSAGEBOX));
    } else if (disabledOwner) {
        // No modal loop ran, so the owner must be enabled here or it would stay dead to input.
        EnableWindow(root, TRUE);
    }
    Record(caption, text, type, result);
    return result;
}

// Makes no sound and reports success for any type.
BOOL WINAPI MessageBeep(UINT) {
    return TRUE;
}

}  // extern "C"
