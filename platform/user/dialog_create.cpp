// Dialogs from templates: the window in dialog units of its font, its controls, WM_SETFONT
// and WM_INITDIALOG with its focus rule; DialogBoxParam's modal loop over an owner that is
// disabled meanwhile, and EndDialog.
#include <algorithm>
#include <map>

#include <winhost/desktop.h>
#include <winhost/hooks.h>
#include <winhost/transcript.h>

#include "control_common.h"
#include "dialog_manager.h"
#include "gdi/drawing_beneath.h"

namespace winhost::dialogs {
namespace {

// Creates dialogs from templates and runs the modal ones. Each dialog has a DialogState in this
// map, keyed by its window: CreateFromTemplate adds it, FindDialog hands out pointers into it and
// ForgetDialog erases it. The exported functions read a template and pass it to
// CreateFromTemplate; for a modal dialog, DialogBoxFromTemplate first disables the owner and then
// stays in RunModal until EndDialog marks the state as ended. Messages sent or dispatched along
// the way can run program code that ends or destroys the dialog, so the state is looked up again
// after them.
std::map<HWND, DialogState>& Dialogs() {
    static std::map<HWND, DialogState> dialogs;
    return dialogs;
}

// Gives the name written to the transcript. The integer test comes first, because such a "pointer"
// is a number and must not be read as a string; numeric names come out in decimal.
std::string TemplateName(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return std::to_string(reinterpret_cast<uintptr_t>(name));
    ResourceName parsed = ResourceNameFrom(name);
    return parsed.IsId() ? std::to_string(parsed.id) : parsed.text;
}

// A resource that is not found gives nullopt, which the exported functions turn into -1 or a null
// handle.
std::optional<DialogTemplate> LoadTemplate(HINSTANCE instance, LPCSTR name) {
    const ResourceEntry* entry =
        FindModuleResource(instance, ResourceName{5, ""}, ResourceNameFrom(name));
    if (!entry) return std::nullopt;
    return ReadDialogTemplate(entry->data, entry->size);
}

}  // namespace

// The pointer stays valid while other dialogs come and go, since std::map does not move its
// entries, but it dies when this dialog's own entry is erased. Do not keep it across calls that
// send messages.
DialogState* FindDialog(HWND window) {
    auto found = Dialogs().find(window);
    return found == Dialogs().end() ? nullptr : &found->second;
}

void ForgetDialog(HWND window) {
    Dialogs().erase(window);
}

// The window itself counts. The climb ends at the first window without WS_CHILD, because GetParent
// of a popup returns its owner, and a dialog that merely owns the popup does not contain it.
HWND DialogOf(HWND window) {
    for (HWND at = window; at; at = GetParent(at)) {
        if (FindDialog(at)) return at;
        if (!(GetWindowLongA(at, GWL_STYLE) & WS_CHILD)) break;
    }
    return nullptr;
}

// Climbs from a control to its top-level window, as it is that window which must be disabled and
// own the dialog. Null stays null.
HWND OwnerWindow(HWND owner) {
    HWND at = owner;
    while (at && (GetWindowLongA(at, GWL_STYLE) & WS_CHILD)) at = GetParent(at);
    return at;
}

// Sets the font and, measured from it, the base units that DialogUnitsToPixels divides up. It has
// to run before any template coordinate is converted.
void ChooseFont(const DialogTemplate& dialog, DialogState* state) {
    state->font = nullptr;
    state->ownsFont = false;
    if (dialog.style & DS_SETFONT) {
        HDC screen = GetDC(nullptr);
        int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        if (pixelsPerInch <= 0) pixelsPerInch = 96;
        // Points to pixels, rounded by the 36, which is half of 72: 8 points at 96 per inch give
        // -804 / 72 = -11. The negative sign asks for character height without internal leading.
        int height = -(dialog.pointSize * pixelsPerInch + 36) / 72;
        // Windows 3.1 drew the text of DIALOG templates bold; DIALOGEX says its own weight.
        int weight = dialog.extended ? (dialog.weight ? dialog.weight : FW_NORMAL) : FW_BOLD;
        state->font = CreateFont(height, 0, 0, 0, weight, dialog.italic, FALSE, FALSE, ANSI_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 VARIABLE_PITCH, dialog.faceName.c_str());
        // Set just for a font created here, so that the shared system font used as a fallback is
        // not deleted with the dialog.
        state->ownsFont = state->font != nullptr;
    }
    // Base units: the average width of the alphabet and the height of the font.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(
        dc, state->font ? static_cast<HGDIOBJ>(state->font) : GetStockObject(SYSTEM_FONT));
    TEXTMETRIC metrics{};
    SIZE size{0, 0};
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    bool measured = GetTextMetrics(dc, &metrics) && GetTextExtentPoint32(dc, alphabet, 52, &size) &&
                    size.cx > 0;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (measured && metrics.tmHeight > 0) {
        // Half the width of an upper and lower case pair, rounded up: 338 pixels for the 52
        // letters give 13 per pair and (13 + 1) / 2 = 7.
        state->baseX = (size.cx / 26 + 1) / 2;
        state->baseY = metrics.tmHeight;
    } else {
        state->baseX = 8;  // the system font of a VGA screen
        state->baseY = 16;
    }
    // An alphabet narrower than 26 pixels would come out as 0 above and collapse all widths.
    if (state->baseX <= 0) state->baseX = 1;
}

// A horizontal unit is a quarter of baseX, a vertical one an eighth of baseY. The far edges are
// converted as positions, not as sizes, so that neighbours meet: with baseX 7, x 5 and cx 50 the
// right edge is 55 * 7 / 4 = 96, exactly where a control at x 55 begins.
RECT DialogUnitsToPixels(const DialogState& state, int x, int y, int cx, int cy) {
    return RECT{x * state.baseX / 4, y * state.baseY / 8, (x + cx) * state.baseX / 4,
                (y + cy) * state.baseY / 8};
}

void SendCommand(HWND dialog, int id, int code, HWND control) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

// Works in a fixed order: font, dialog window, state, controls, WM_INITDIALOG, focus, showing.
// Returns null when the window cannot be made and also when it was destroyed on the way, for
// instance by its WM_INITDIALOG handler.
HWND CreateFromTemplate(HINSTANCE instance, const DialogTemplate& dialog, HWND owner, DLGPROC proc,
                        LPARAM param, const std::string& name, bool modal, HWND reenableOwner,
                        bool messageBox) {
    // Makes sure that the classes exist even if a dialog is created before the static registration
    // has run; a repeated call returns at once.
    RegisterClasses();
    DialogState state;
    state.reenableOwner = reenableOwner;
    state.messageBox = messageBox;
    ChooseFont(dialog, &state);
    state.proc = proc;
    state.modal = modal;
    state.name = name;

    // The template gives the client area in dialog units, relative to the owner's client
    // area (the screen with DS_ABSALIGN or without an owner).
    RECT client = DialogUnitsToPixels(state, dialog.x, dialog.y, dialog.cx, dialog.cy);
    // WS_VISIBLE is held back so that the dialog does not appear before its controls exist and
    // WM_INITDIALOG has been handled.
    DWORD style = dialog.style & ~WS_VISIBLE;
    DWORD exStyle = dialog.exStyle | ((dialog.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
    RECT window = client;
    AdjustWindowRectEx(&window, style, FALSE, exStyle);
    POINT origin{0, 0};
    bool child = style & WS_CHILD;
    // A child dialog's position is already relative to its parent, so it is not moved to screen
    // coordinates.
    if (owner && !(dialog.style & DS_ABSALIGN) && !child) ClientToScreen(owner, &origin);
    OffsetRect(&window, origin.x, origin.y);
    if (dialog.style & DS_CENTER) {
        int width = window.right - window.left, height = window.bottom - window.top;
        int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
        window = RECT{left, top, left + width, top + height};
    }
    if (!child) {
        // A top-level dialog is kept on the screen, as the dialog manager does: moved left and
        // up as far as it must, but never past the screen's top-left corner.
        LONG width = window.right - window.left, height = window.bottom - window.top;
        // On a screen 640 wide, a dialog 300 wide at 500 moves to 340. One 700 wide would get -60,
        // and the outer max puts it at 0, so its top-left corner stays reachable.
        LONG left =
            std::max<LONG>(0, std::min<LONG>(window.left, GetSystemMetrics(SM_CXSCREEN) - width));
        LONG top =
            std::max<LONG>(0, std::min<LONG>(window.top, GetSystemMetrics(SM_CYSCREEN) - height));
        window = RECT{left, top, left + width, top + height};
    }
    const char* className = dialog.className.empty() ? kDialogClass : dialog.className.c_str();
    HWND parent = child ? owner : OwnerWindow(owner);
    HWND handle = CreateWindowExA(exStyle, className, dialog.caption.c_str(), style, window.left,
                                  window.top, window.right - window.left,
                                  window.bottom - window.top, parent, nullptr, instance, nullptr);
    // No state has been stored yet, so nothing else would free the font.
    if (!handle) {
        if (state.ownsFont) DeleteObject(state.font);
        return nullptr;
    }
    state.window = handle;
    // The map gets a copy, and only after CreateWindowExA: messages sent during the creation find
    // no dialog. Later changes must go through FindDialog, not through the local state.
    Dialogs()[handle] = state;
    if (state.font) SendMessageA(handle, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);

    int defaultId = 0;
    for (const auto& item : dialog.items) {
        RECT r = DialogUnitsToPixels(state, item.x, item.y, item.cx, item.cy);
        // Without WS_CHILD the next call would take the id for a menu handle.
        DWORD itemStyle = item.style | WS_CHILD;
        HWND control = CreateWindowExA(
            item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(), item.text.c_str(),
            itemStyle, r.left, r.top, r.right - r.left, r.bottom - r.top, handle,
            reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id & 0xFFFF)), instance,
            item.creationData.empty() ? nullptr : const_cast<uint8_t*>(item.creationData.data()));
        if (!control) continue;  // Windows too goes on without a control it cannot make
        if (state.font)
            SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
        // The first control that reports itself as the default button wins; IDOK stands in when
        // there is none.
        if (!defaultId && (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            defaultId = static_cast<int>(item.id & 0xFFFF);
    }
    if (DialogState* kept = FindDialog(handle)) kept->defaultId = defaultId ? defaultId : IDOK;

    // WM_INITDIALOG: TRUE puts the focus on the first tab stop.
    HWND first = GetNextDlgTabItem(handle, nullptr, FALSE);
    // FALSE means that the handler has placed the focus itself, so it is left alone.
    if (SendMessageA(handle, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param)) {
        // Asked again because the handler may have disabled, hidden or destroyed the control found
        // before.
        first = GetNextDlgTabItem(handle, nullptr, FALSE);
        if (first && IsWindow(first)) {
            SetFocus(first);
            // Text in an edit control is selected whole, so that typing replaces it.
            if (SendMessageA(first, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
                SendMessageA(first, EM_SETSEL, 0, -1);
        }
    }
    // A modal dialog is shown by its loop, once what it covers is saved.
    if (IsWindow(handle) && !modal && (dialog.style & WS_VISIBLE))
        ShowWindow(handle, SW_SHOWNORMAL);
    return IsWindow(handle) ? handle : nullptr;
}

// Copies the screen under the dialog's rectangle into a memory bitmap, so it has to run before the
// dialog is drawn. The taken flag records the attempt, not its success: a null bitmap means that
// no pixels were kept.
SavedUnder SaveUnder(HWND dialog) {
    SavedUnder saved;
    saved.taken = true;
    GetWindowRect(dialog, &saved.rect);
    int width = saved.rect.right - saved.rect.left, height = saved.rect.bottom - saved.rect.top;
    if (width <= 0 || height <= 0) return saved;
    HDC screen = GetDC(nullptr);
    saved.dc = CreateCompatibleDC(screen);
    saved.bitmap = saved.dc ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    if (saved.bitmap) {
        saved.old = SelectObject(saved.dc, saved.bitmap);
        if (!BitBlt(saved.dc, 0, 0, width, height, screen, saved.rect.left, saved.rect.top,
                    SRCCOPY)) {
            // A bitmap cannot be deleted while it is selected into a device context. The context
            // itself stays in saved for RestoreUnder to delete.
            SelectObject(saved.dc, saved.old);
            DeleteObject(saved.bitmap);
            saved.bitmap = nullptr;
        }
    }
    ReleaseDC(nullptr, screen);
    return saved;
}

// A window draws where a modal dialog keeps the pixels it covered: they are out of date
// now, and the windows below repaint the place when it closes.
void NoteDrawingBeneath(HWND window, const RECT& screenArea) {
    // Finds the top-level window of the one drawing, so that a dialog's own controls do not spoil
    // the pixels it saved. The limit of 64 ends the climb whatever the parent chain looks like.
    HWND root = window;
    for (int depth = 0; depth < 64 && (GetWindowLongA(root, GWL_STYLE) & WS_CHILD); ++depth)
        root = GetParent(root);
    for (auto& [dialog, state] : Dialogs()) {
        RECT overlap;
        if (!state.under.bitmap || state.under.stale || dialog == root ||
            !IntersectRect(&overlap, &state.under.rect, &screenArea))
            continue;
        state.under.stale = true;
    }
}

// Exists for its initializer, which registers the listener during static initialization; the comma
// operator supplies the value.
[[maybe_unused]] const bool listening = (gdi::ListenForDrawingBeneath(NoteDrawingBeneath), true);

// Puts the saved pixels back, or has the windows below repaint when there are none, they are stale
// or the copy fails. The bitmap and context are freed either way but not cleared in saved, so call
// it once for each SavedUnder.
void RestoreUnder(SavedUnder& saved) {
    int width = saved.rect.right - saved.rect.left, height = saved.rect.bottom - saved.rect.top;
    bool restored = false;
    if (saved.bitmap && !saved.stale) {
        HDC screen = GetDC(nullptr);
        restored =
            BitBlt(screen, saved.rect.left, saved.rect.top, width, height, saved.dc, 0, 0, SRCCOPY);
        ReleaseDC(nullptr, screen);
    }
    if (saved.bitmap) {
        SelectObject(saved.dc, saved.old);
        DeleteObject(saved.bitmap);
    }
    if (saved.dc) DeleteDC(saved.dc);
    if (restored) return;
    // Nothing was kept: the windows below paint the place again.
    for (HWND top = GetTopWindow(nullptr); top; top = GetWindow(top, GW_HWNDNEXT)) {
        if (!IsWindowVisible(top)) continue;
        RECT window, overlap;
        GetWindowRect(top, &window);
        if (!IntersectRect(&overlap, &window, &saved.rect)) continue;
        POINT origin{0, 0};
        ClientToScreen(top, &origin);
        // The overlap is in screen coordinates and RedrawWindow expects client ones: with a client
        // origin at x 100, a left edge of 150 becomes 50.
        OffsetRect(&overlap, -origin.x, -origin.y);
        RedrawWindow(top, &overlap, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
}

// Returns the result given to EndDialog, or -1 when the state is gone. The filterCode tells
// message filter hooks which kind of loop is asking.
INT_PTR RunModal(HWND dialog, HWND owner, int filterCode) {
    DialogState* state = FindDialog(dialog);
    if (!state) return -1;
    // The WM_INITDIALOG handler may already have called EndDialog. The dialog is then never shown,
    // both loops are passed over and the result is returned.
    if (!state->ended) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        UpdateWindow(dialog);
    }
    MSG msg{};
    // What the dialog posted to itself and its controls while it opened (an edit's limit,
    // say) is handled before the script acts, as it would be before a user could type;
    // other windows' messages (a timer's long step) wait for the loop.
    while ((state = FindDialog(dialog)) && !state->ended &&
           PeekMessageA(&msg, dialog, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Puts the quit message back, so that the main loop below meets it and leaves too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // A nonzero answer means that a hook has consumed the message.
        if (CallMessageFilter(&msg, filterCode)) continue;
        // When this returns true the message has already been processed, keyboard navigation
        // included, and must not be dispatched a second time.
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    state = FindDialog(dialog);
    if (state && !state->ended && !state->messageBox)
        winhost::CurrentDesktop().AnswerDialog(dialog, state->name);
    for (;;) {
        state = FindDialog(dialog);
        // Checked before waiting: the dialog may have been ended by the answer above or by the
        // last message, and GetMessageA could then block with nothing left to wait for.
        if (!state || state->ended || !IsWindow(dialog)) break;
        if (!GetMessageA(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // the program's own loop ends too
            break;
        }
        if (CallMessageFilter(&msg, filterCode)) continue;
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    state = FindDialog(dialog);
    // Taken now, because destroying the window may take the state with it.
    INT_PTR result = state ? state->result : -1;
    SavedUnder under;
    // Moves the saved pixels out of the state, so that they outlive the dialog and
    // NoteDrawingBeneath no longer sees them.
    if (state) std::swap(under, state->under);
    // The owner must be enabled before the dialog disappears, or activation would pass to some
    // other window. EndDialog may have enabled it already; this also covers a loop left through
    // WM_QUIT or a destroyed window.
    if (owner && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
    if (IsWindow(dialog)) {
        ShowWindow(dialog, SW_HIDE);
        DestroyWindow(dialog);
    }
    // Comes after the window is gone, since the pixels belong where it stood.
    RestoreUnder(under);
    return result;
}

}  // namespace winhost::dialogs

namespace winhost::dialogs {
namespace {

INT_PTR DialogBoxFromTemplate(HINSTANCE instance, const DialogTemplate& dialog, HWND owner,
                              DLGPROC proc, LPARAM param, const std::string& name) {
    HWND root = OwnerWindow(owner);
    bool disabledOwner = false;
    // Only a window disabled by this call is enabled again. If an outer dialog has already
    // disabled it, it stays disabled when this one closes.
    if (root && IsWindowEnabled(root)) {
        EnableWindow(root, FALSE);
        disabledOwner = true;
    }
    TranscriptLine("dialog open " + name + " owner=" + (owner ? "window" : "none"));
    HWND handle = CreateFromTemplate(instance, dialog, root, proc, param, name, true,
                                     disabledOwner ? root : nullptr);
    INT_PTR result = -1;
    // RunModal gives the owner back after a dialog that was created; when creation fails, that has
    // to happen here and the result stays -1.
    if (handle)
        result = RunModal(handle, disabledOwner ? root : nullptr, MSGF_DIALOGBOX);
    else if (disabledOwner)
        EnableWindow(root, TRUE);
    TranscriptLine("dialog end " + name + " result=" + std::to_string(result));
    return result;
}

}  // namespace
}  // namespace winhost::dialogs

using namespace winhost::dialogs;

extern "C" {

// Does not return until the dialog has ended. A null name or a template that cannot be loaded
// gives -1 before the owner is touched.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner,
                               DLGPROC dialogProc, LPARAM initParam) {
    if (!templateName) return -1;
    auto dialog = LoadTemplate(instance, templateName);
    if (!dialog) return -1;
    return DialogBoxFromTemplate(instance, *dialog, owner, dialogProc, initParam,
                                 TemplateName(templateName));
}

INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate,
                                       HWND owner, DLGPROC dialogProc, LPARAM initParam) {
    if (!dialogTemplate) return -1;
    // A template in memory carries no size; its reader stops at the last control.
    auto dialog =
        winhost::ReadDialogTemplate(reinterpret_cast<const uint8_t*>(dialogTemplate), SIZE_MAX / 2);
    if (!dialog) return -1;
    return DialogBoxFromTemplate(instance, *dialog, owner, dialogProc, initParam, "indirect");
}

// The modeless form: the owner stays enabled and the call returns once the dialog is set up,
// leaving its messages to the program's own loop.
HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner,
                               DLGPROC dialogProc, LPARAM initParam) {
    if (!templateName) return nullptr;
    auto dialog = LoadTemplate(instance, templateName);
    if (!dialog) return nullptr;
    std::string name = TemplateName(templateName);
    winhost::TranscriptLine("dialog open " + name + " owner=" + (owner ? "window" : "none"));
    HWND handle = CreateFromTemplate(instance, *dialog, owner, dialogProc, initParam, name, false);
    if (handle) winhost::CurrentDesktop().AnswerDialog(handle, name);
    return handle;
}

HWND WINAPI CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate,
                                       HWND owner, DLGPROC dialogProc, LPARAM initParam) {
    if (!dialogTemplate) return nullptr;
    auto dialog =
        winhost::ReadDialogTemplate(reinterpret_cast<const uint8_t*>(dialogTemplate), SIZE_MAX / 2);
    if (!dialog) return nullptr;
    winhost::TranscriptLine(std::string("dialog open indirect owner=") +
                            (owner ? "window" : "none"));
    return CreateFromTemplate(instance, *dialog, owner, dialogProc, initParam, "indirect", false);
}

// A modal dialog is just marked and hidden here; RunModal sees the mark, destroys the window and
// returns the result. A modeless one has no such loop and is destroyed at once. A window that is
// not a known dialog gives FALSE.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    DialogState* state = FindDialog(dialog);
    if (!state) return FALSE;
    state->ended = true;
    state->result = result;
    if (state->modal) {
        // The owner comes back before the dialog goes, so that activation returns to it.
        if (state->reenableOwner && IsWindow(state->reenableOwner))
            EnableWindow(state->reenableOwner, TRUE);
        ShowWindow(dialog, SW_HIDE);
    } else {
        // Written before DestroyWindow, because the name is part of the state, which may not
        // survive that call.
        winhost::TranscriptLine("dialog end " + state->name + " result=" + std::to_string(result));
        DestroyWindow(dialog);
    }
    return TRUE;
}

}  // extern "C"
