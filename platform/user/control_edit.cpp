// The EDIT class, single line: typing with a limit (EM_LIMITTEXT), selection, the caret,
// horizontal scrolling (ES_AUTOHSCROLL), password edits that show "*" (ES_PASSWORD), and
// EN_CHANGE after every change of the text. The text of a password edit is kept here only:
// nothing of it is logged.
#include <algorithm>
#include <cctype>
#include <map>

#include "control_classes.h"
#include "control_common.h"

namespace winhost::controls {
namespace {

// Both selection ends are byte offsets into text. selEnd is smaller than selStart after selecting
// backwards, so code that needs a range takes the min and max of the two.
struct EditState {
    std::string text;
    size_t selStart = 0;  // anchor of the selection
    size_t selEnd = 0;    // the caret
    size_t scroll = 0;    // first character shown
    size_t limit = 0x7FFFFFFE;
    char passwordChar = 0;
    bool modified = false;
    bool focused = false;
    bool dragging = false;
};

// One entry per edit, made at WM_NCCREATE and erased at WM_NCDESTROY. Map entries do not move, so
// a handler's reference survives other edits being created or destroyed while a notification runs.
std::map<HWND, EditState>& States() {
    static std::map<HWND, EditState> states;
    return states;
}

constexpr int kMargin = 2;

// A password edit shows one mask character per byte of text, so an index into the shown string is
// also an index into the text. Measuring must use this string, since the mask and the real
// characters can differ in width.
std::string Shown(const EditState& state) {
    return state.passwordChar ? std::string(state.text.size(), state.passwordChar) : state.text;
}

int Width(HWND edit, const std::string& text) {
    return TextSize(FontOf(edit), text).cx;
}

// Leaves out the margin on both sides: a client area 100 pixels wide has 96 for text.
int ClientWidth(HWND edit) {
    RECT client;
    GetClientRect(edit, &client);
    return client.right - client.left - 2 * kMargin;
}

// A caret left of the view pulls scroll back to it; a caret too far right pushes scroll on until
// the text between them fits. With 10-pixel characters, a width of 96 and the caret at 12, scroll
// goes from 0 to 3, where 90 pixels remain.
void KeepCaretVisible(HWND edit, EditState& state) {
    std::string shown = Shown(state);
    if (state.selEnd < state.scroll) state.scroll = state.selEnd;
    int width = ClientWidth(edit);
    while (state.scroll < state.selEnd &&
           Width(edit, shown.substr(state.scroll, state.selEnd - state.scroll)) > width)
        ++state.scroll;
    // Without ES_AUTOHSCROLL the view stays at the first character, whatever the loop worked out.
    if (!(Style(edit) & ES_AUTOHSCROLL)) state.scroll = 0;
}

// Both notifications run the parent's handler before returning, so text, selection and scroll must
// be final before this call.
void Changed(HWND edit) {
    InvalidateRect(edit, nullptr, TRUE);
    Notify(edit, EN_UPDATE);
    Notify(edit, EN_CHANGE);
}

// Replaces the selection with `insert` as far as the limit and the width allow; false
// when nothing could be put in.
bool ReplaceSelection(HWND edit, EditState& state, std::string insert, bool fromUser) {
    DWORD style = Style(edit);
    if (style & ES_UPPERCASE)
        for (char& c : insert) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (style & ES_LOWERCASE)
        for (char& c : insert) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t from = std::min(state.selStart, state.selEnd);
    size_t to = std::max(state.selStart, state.selEnd);
    // The limit applies to the result, with the selected text already taken out. With 8
    // characters, 2 of them selected, and a limit of 10, kept is 6, so an insert of 6 is cut to 4.
    size_t kept = state.text.size() - (to - from);
    if (kept + insert.size() > state.limit) {
        insert.resize(state.limit > kept ? state.limit - kept : 0);
        Notify(edit, EN_MAXTEXT);
        // With a selection the replacement goes on even if nothing of the insert is left, and then
        // just deletes the selected text.
        if (insert.empty() && from == to) return false;
    }
    std::string next = state.text.substr(0, from) + insert + state.text.substr(to);
    // Only typed changes are measured; EM_REPLACESEL passes false and skips the test. It works on
    // the candidate string, so a refusal leaves the text as it was.
    if (fromUser && !(style & ES_AUTOHSCROLL)) {
        // Without horizontal scrolling the text must fit the field.
        std::string shown =
            state.passwordChar ? std::string(next.size(), state.passwordChar) : next;
        if (Width(edit, shown) > ClientWidth(edit)) {
            MessageBeep(0);
            return false;
        }
    }
    state.text = std::move(next);
    // The selection collapses to a caret behind the inserted text. This comes before
    // KeepCaretVisible, which scrolls by selEnd.
    state.selStart = state.selEnd = from + insert.size();
    state.modified = true;
    KeepCaretVisible(edit, state);
    Changed(edit);
    return true;
}

// Compares x with the middle of each visible character, so a click on its left half lands before
// it and on its right half after it. With 8-pixel characters and no scroll, the first one has its
// middle at 6: x = 5 gives 0 and x = 7 gives 1. A point past the text gives its length.
size_t IndexAt(HWND edit, const EditState& state, int x) {
    std::string shown = Shown(state);
    int origin = kMargin;
    for (size_t i = state.scroll; i < shown.size(); ++i) {
        int left = Width(edit, shown.substr(state.scroll, i - state.scroll));
        int right = Width(edit, shown.substr(state.scroll, i + 1 - state.scroll));
        if (x < origin + (left + right) / 2) return i;
    }
    return shown.size();
}

void Draw(HWND edit, HDC dc, const RECT& client, const EditState& state) {
    bool enabled = IsWindowEnabled(edit);
    Fill(dc, client, kField);
    HFONT font = FontOf(edit);
    int line = LineHeight(font);
    // Centres the line vertically: a client height of 20 with a 16-pixel line starts at 2. A field
    // no taller than the line starts at 0.
    int top = client.bottom - client.top > line ? (client.bottom - client.top - line) / 2 : 0;
    // substr throws when its start lies past the end, so the start is capped at the text length.
    std::string shown = Shown(state).substr(std::min(state.scroll, state.text.size()));
    size_t from = std::min(state.selStart, state.selEnd),
           to = std::max(state.selStart, state.selEnd);
    // Selection offsets become relative to the first visible character, and parts scrolled off to
    // the left clamp to 0. With scroll at 3, a selection of 1 to 5 is drawn as 0 to 2.
    from = from > state.scroll ? from - state.scroll : 0;
    to = to > state.scroll ? to - state.scroll : 0;
    bool showSelection = (state.focused || (Style(edit) & ES_NOHIDESEL)) && from != to;
    int x = client.left + kMargin;
    // Each call advances the shared x by the width it drew, so the segments must be drawn from
    // left to right. DT_NOPREFIX keeps an "&" in the text visible.
    auto segment = [&](size_t a, size_t b, bool selected) {
        if (b <= a) return;
        std::string part = shown.substr(a, b - a);
        int w = Width(edit, part);
        RECT r{x, client.top + top, x + w, client.top + top + line};
        if (selected) Fill(dc, r, kSelection);
        Text(dc, font, part, RECT{x, r.top, client.right, r.bottom},
             DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX,
             selected ? kSelectionText : (enabled ? kText : kGreyText));
        x += w;
    };
    if (showSelection) {
        segment(0, from, false);
        segment(from, std::min(to, shown.size()), true);
        segment(std::min(to, shown.size()), shown.size(), false);
    } else {
        segment(0, shown.size(), false);
    }
    if (state.focused) {
        // The caret is a one-pixel bar drawn as part of the content, not a system caret, so a
        // caret move shows only after the edit is invalidated.
        size_t caret = state.selEnd > state.scroll ? state.selEnd - state.scroll : 0;
        int cx =
            client.left + kMargin + Width(edit, shown.substr(0, std::min(caret, shown.size())));
        Fill(dc, RECT{cx, client.top + top, cx + 1, client.top + top + line}, kText);
    }
}

LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Sets up the state before other messages need it, then breaks so that DefWindowProcA can
        // finish the creation.
        case WM_NCCREATE: {
            EditState state;
            auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
            if (create && create->lpszName) state.text = create->lpszName;
            if (create && (create->style & ES_PASSWORD)) state.passwordChar = '*';
            States()[edit] = std::move(state);
            break;
        }
        case WM_NCDESTROY:
            States().erase(edit);
            ForgetControl(edit);
            break;
        case WM_SETFONT:
            SetFontOf(edit, reinterpret_cast<HFONT>(wParam));
            if (LOWORD(lParam)) InvalidateRect(edit, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(FontOf(edit));
        case WM_GETDLGCODE:
            // Tells the dialog manager to leave characters and arrow keys to the edit, and that it
            // understands EM_SETSEL.
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        case WM_SETTEXT: {
            // The old offsets may not fit the new text, so they are reset before the parent is
            // notified. The limit is not applied here, and the modified flag is cleared because
            // the program, not the user, set the text.
            auto& state = States()[edit];
            state.text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
            state.selStart = state.selEnd = state.scroll = 0;
            state.modified = false;
            Changed(edit);
            return TRUE;
        }
        case WM_GETTEXT: {
            const auto& state = States()[edit];
            auto* buffer = reinterpret_cast<LPSTR>(lParam);
            if (!buffer || wParam == 0) return 0;
            // wParam counts the terminator, so a buffer of 6 receives at most 5 characters and the
            // closing zero.
            size_t count = std::min(state.text.size(), static_cast<size_t>(wParam) - 1);
            state.text.copy(buffer, count);
            buffer[count] = 0;
            return static_cast<LRESULT>(count);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(States()[edit].text.size());
        case EM_LIMITTEXT:
            // Zero means no particular limit and brings back the default. Text already longer than
            // a new limit is not cut.
            States()[edit].limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE;
            return 0;
        case EM_GETLIMITTEXT:
            return static_cast<LRESULT>(States()[edit].limit);
        case EM_GETSEL: {
            const auto& state = States()[edit];
            DWORD from = static_cast<DWORD>(std::min(state.selStart, state.selEnd));
            DWORD to = static_cast<DWORD>(std::max(state.selStart, state.selEnd));
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = from;
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = to;
            // The packed result has only 16 bits for each end; the optional pointers receive the
            // full values.
            return MAKELRESULT(from, to);
        }
        case EM_SETSEL: {
            auto& state = States()[edit];
            // Going through int makes a 32-bit 0xFFFFFFFF count as -1 even when the parameters are
            // 64 bits wide.
            long start = static_cast<long>(static_cast<int>(wParam));
            long end = static_cast<long>(static_cast<int>(lParam));
            size_t size = state.text.size();
            if (start < 0) {
                state.selStart = state.selEnd;  // -1: no selection, the caret stays
            } else {
                state.selStart = std::min(static_cast<size_t>(start), size);
                // A negative end means the end of the text, so 0 and -1 select everything; larger
                // values are clamped to the length.
                state.selEnd = end < 0 ? size : std::min(static_cast<size_t>(end), size);
            }
            KeepCaretVisible(edit, state);
            InvalidateRect(edit, nullptr, TRUE);
            return 0;
        }
        case EM_REPLACESEL: {
            auto& state = States()[edit];
            // ES_READONLY is not checked here: it stops the user's keys, not the program.
            ReplaceSelection(edit, state, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", false);
            return 0;
        }
        case EM_GETMODIFY:
            return States()[edit].modified;
        case EM_SETMODIFY:
            States()[edit].modified = wParam != 0;
            return 0;
        case EM_GETLINECOUNT:
            return 1;
        case EM_SETPASSWORDCHAR:
            States()[edit].passwordChar = static_cast<char>(wParam);
            InvalidateRect(edit, nullptr, TRUE);
            return 0;
        case EM_GETPASSWORDCHAR:
            return static_cast<unsigned char>(States()[edit].passwordChar);
        case EM_SETREADONLY: {
            DWORD style = Style(edit);
            SetWindowLongA(edit, GWL_STYLE,
                           static_cast<LONG>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
            return TRUE;
        }
        case WM_CHAR: {
            auto& state = States()[edit];
            unsigned char c = static_cast<unsigned char>(wParam);
            if (Style(edit) & ES_READONLY) return 0;
            // Backspace is itself a control character, so it must be handled before the filter
            // below drops those.
            if (c == VK_BACK) {
                if (state.selStart == state.selEnd) {
                    if (state.selEnd == 0) return 0;
                    // Without a selection, the character before the caret is selected and then
                    // replaced by nothing: in "abc" with the caret at 3, this removes "c".
                    state.selStart = state.selEnd - 1;
                }
                ReplaceSelection(edit, state, "", true);
                return 0;
            }
            if (c < 0x20 || c == 0x7F) return 0;  // Enter, Tab and Escape belong to the dialog
            if ((Style(edit) & ES_NUMBER) && !std::isdigit(c)) {
                MessageBeep(0);
                return 0;
            }
            ReplaceSelection(edit, state, std::string(1, static_cast<char>(c)), true);
            return 0;
        }
        case WM_KEYDOWN: {
            auto& state = States()[edit];
            bool shift = GetKeyState(VK_SHIFT) < 0;
            // The keys move only this local caret. The code after the switch stores it and, unless
            // Shift is down, moves the anchor too: Shift+Left from 4 leaves the anchor at 4 and
            // the caret at 3.
            size_t caret = state.selEnd;
            switch (wParam) {
                case VK_LEFT:
                    caret = caret ? caret - 1 : 0;
                    break;
                case VK_RIGHT:
                    caret = std::min(caret + 1, state.text.size());
                    break;
                case VK_HOME:
                    caret = 0;
                    break;
                case VK_END:
                    caret = state.text.size();
                    break;
                case VK_DELETE:
                    if (Style(edit) & ES_READONLY) return 0;
                    if (state.selStart == state.selEnd) {
                        if (state.selEnd >= state.text.size()) return 0;
                        // Mirrors Backspace by selecting the character after the caret; at the end
                        // of the text there is none, so the key does nothing.
                        state.selEnd = state.selStart + 1;
                    }
                    ReplaceSelection(edit, state, "", true);
                    return 0;
                default:
                    return DefWindowProcA(edit, message, wParam, lParam);
            }
            state.selEnd = caret;
            if (!shift) state.selStart = caret;
            KeepCaretVisible(edit, state);
            InvalidateRect(edit, nullptr, TRUE);
            return 0;
        }
        case WM_LBUTTONDOWN: {
            if (GetFocus() != edit) SetFocus(edit);
            auto& state = States()[edit];
            // While the mouse is captured, x can be negative left of the edit; the signed cast
            // keeps 0xFFFB as -5 instead of 65531.
            size_t index = IndexAt(edit, state, static_cast<int16_t>(LOWORD(lParam)));
            state.selEnd = index;
            if (!(wParam & MK_SHIFT)) state.selStart = index;
            state.dragging = true;
            // Capture keeps moves and the button release coming here when the pointer leaves the
            // edit, so the drag can end.
            SetCapture(edit);
            InvalidateRect(edit, nullptr, TRUE);
            return 0;
        }
        case WM_MOUSEMOVE: {
            auto& state = States()[edit];
            if (!state.dragging) break;
            state.selEnd = IndexAt(edit, state, static_cast<int16_t>(LOWORD(lParam)));
            KeepCaretVisible(edit, state);
            InvalidateRect(edit, nullptr, TRUE);
            return 0;
        }
        case WM_LBUTTONUP: {
            auto& state = States()[edit];
            if (!state.dragging) break;
            state.dragging = false;
            ReleaseCapture();
            return 0;
        }
        // Selects the whole text, not a word, and starts no drag, so moving the mouse afterwards
        // leaves the selection alone.
        case WM_LBUTTONDBLCLK: {
            auto& state = States()[edit];
            state.selStart = 0;
            state.selEnd = state.text.size();
            InvalidateRect(edit, nullptr, TRUE);
            return 0;
        }
        case WM_SETFOCUS:
            States()[edit].focused = true;
            InvalidateRect(edit, nullptr, TRUE);
            Notify(edit, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS: {
            auto& state = States()[edit];
            state.focused = false;
            // Losing the focus in mid-drag ends the drag and gives up the capture, so later moves
            // no longer change the selection.
            if (state.dragging) {
                state.dragging = false;
                ReleaseCapture();
            }
            InvalidateRect(edit, nullptr, TRUE);
            Notify(edit, EN_KILLFOCUS);
            return 0;
        }
        case WM_ENABLE:
            InvalidateRect(edit, nullptr, TRUE);
            return 0;
        case WM_ERASEBKGND:
            // Draw fills the whole client area itself, so erasing first would only add flicker.
            return 1;
        case WM_PAINT: {
            {
                // The inner scope ends the paint before PaintBorder opens its own window context.
                Paint paint(edit);
                Draw(edit, paint.dc(), paint.client(), States()[edit]);
            }
            PaintBorder(edit);
            return 0;
        }
        case WM_NCPAINT:
            PaintBorder(edit);
            return 0;
        default:
            break;
    }
    return DefWindowProcA(edit, message, wParam, lParam);
}

}  // namespace

WNDPROC EditClassProc() {
    return EditProc;
}

}  // namespace winhost::controls
