// Windows: creation and destruction, the window longs, relatives, show state and text.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include <winhost/machine.h>
#include <winhost/transcript.h>

#include "user/mouse_target.h"
#include "user/window_table.h"

namespace winhost::user {
namespace {

// Puts the module back to its starting state between runs while keeping the registered window
// classes: the class table is moved out first, because assigning State{} would wipe it with the
// windows, timers, focus and handle counter. Windows dropped this way get no WM_DESTROY or
// WM_NCDESTROY.
ResetHook resetWindows([] {
    State& state = UserState();
    auto classes = std::move(state.classes);
    state = State{};
    state.classes = std::move(classes);
});

// Handles are small even numbers, never reused within a run, so a stale handle is never
// taken for a new window.
HWND NewHandle() {
    State& state = UserState();
    HWND handle = reinterpret_cast<HWND>(state.nextHandle);
    state.nextHandle += 4;
    return handle;
}

// Reads 2, 4 or 8 of a window's extra bytes; a range that does not fit wholly gives 0. With 8
// extra bytes, index 4 and size 4 ends at 8 and is read, while index 6 ends at 10 and gives 0. A
// 2-byte 0xFFFF comes back as 65535, a 4-byte 0xFFFFFFFF as -1.
LONG_PTR ReadExtra(const Window& w, int index, size_t size) {
    // The sign is tested first because a negative index would wrap when made unsigned: -4 plus
    // size 4 comes to 0 and would pass the range test.
    if (index < 0 || static_cast<size_t>(index) + size > w.extra.size()) return 0;
    if (size == 2) {
        // Copied with memcpy, since the index may be any byte offset and need not be aligned for
        // the type.
        WORD value;
        std::memcpy(&value, w.extra.data() + index, 2);
        return value;
    }
    if (size == 4) {
        LONG value;
        std::memcpy(&value, w.extra.data() + index, 4);
        return value;
    }
    LONG_PTR value;
    std::memcpy(&value, w.extra.data() + index, sizeof value);
    return value;
}

// The counterpart of ReadExtra with the same range rule. Nothing is written when the range does
// not fit, and the setters turn the false into a return of 0. A wider value is cut to the size
// asked for.
bool WriteExtra(Window& w, int index, size_t size, LONG_PTR value) {
    if (index < 0 || static_cast<size_t>(index) + size > w.extra.size()) return false;
    if (size == 2) {
        WORD v = static_cast<WORD>(value);
        std::memcpy(w.extra.data() + index, &v, 2);
    } else if (size == 4) {
        LONG v = static_cast<LONG>(value);
        std::memcpy(w.extra.data() + index, &v, 4);
    } else {
        std::memcpy(w.extra.data() + index, &value, sizeof value);
    }
    return true;
}

// Puts one line in the transcript for a top-level window of a class that is not a system one. The
// style is passed separately because w.style has had WS_VISIBLE taken out by then, and the line
// shows what was asked for.
void LogCreation(const Window& w, DWORD style) {
    if (w.parent || w.cls->system || w.foreign) return;
    RECT r = ScreenWindowRect(w);
    char line[160];
    std::snprintf(line, sizeof line, " style=0x%08x exstyle=0x%08x rect=%d,%d,%d,%d",
                  static_cast<unsigned>(style), static_cast<unsigned>(w.exStyle),
                  static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
                  static_cast<int>(r.bottom));
    TranscriptLine("window create class=" + Quote(w.cls->name) + line);
}

// The parts of destruction after WM_DESTROY: children first, then the window itself.
void SendNcDestroy(HWND handle) {
    Window* w = W(handle);
    if (!w) return;
    // A copy, because each child's own call erases it from w->children while this loop runs.
    std::vector<HWND> children = w->children;
    for (HWND child : children) SendNcDestroy(child);
    KillWindowTimers(handle);
    Send(handle, WM_NCDESTROY, 0, 0);
    // The handler may have destroyed the window, so the old pointer is not used again after a
    // Send; the same fetch and test follows message sends throughout this file.
    w = W(handle);
    if (!w) return;
    DropWindowMessages(handle);
    DestroyWindowMenus(*w);
    State& state = UserState();
    if (w->parent) {
        if (Window* parent = W(w->parent)) EraseFrom(parent->children, handle);
    } else {
        EraseFrom(state.topLevels, handle);
    }
    // Focus, capture and activation must not go on naming a handle that is about to leave the
    // table.
    if (state.focus == handle) state.focus = nullptr;
    if (state.capture == handle) state.capture = nullptr;
    if (state.active == handle) state.active = nullptr;
    // This frees the Window object, so it comes last: w is dangling from here on.
    state.windows.erase(reinterpret_cast<uintptr_t>(handle));
}

// Sends WM_DESTROY from the window downwards and removes nothing; SendNcDestroy does the removal
// in a second pass. A parent's handler can therefore still reach its children.
void SendDestroy(HWND handle) {
    Window* w = W(handle);
    if (!w) return;
    // DestroyWindow marks just the window it was called for, so this is where the children get the
    // mark. A handler that calls DestroyWindow on a marked window gets TRUE at once instead of
    // starting a second destruction.
    w->destroying = true;
    Send(handle, WM_DESTROY, 0, 0);
    w = W(handle);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND child : children) SendDestroy(child);
}

// A top-level window that goes off the screen uncovers what lay beneath it: each other
// top-level window it overlapped paints that part again (a dialog its frame with it), so that
// a dropped list closing over a dialog leaves no rows behind.
void RepaintBeneath(HWND gone, const RECT& screenArea) {
    for (HWND handle : UserState().topLevels) {
        Window* other = W(handle);
        if (handle == gone || !other || other->foreign || !(other->style & WS_VISIBLE)) continue;
        RECT overlap;
        if (!IntersectRect(&overlap, &screenArea, &other->rect)) continue;
        // The overlap is in screen coordinates but InvalidateWindow is given client ones. With the
        // client area at 104,120, an overlap of 150,200,250,300 becomes 46,80,146,180.
        RECT client = ScreenClientRect(*other);
        RECT inside;
        if (IntersectRect(&inside, &overlap, &client)) {
            OffsetRect(&inside, -client.left, -client.top);
            InvalidateWindow(*other, &inside, true, true);
        } else {
            InvalidateWindow(*other, nullptr, true, true);  // only its frame was covered
        }
    }
}

}  // namespace

// Removes every occurrence of the handle and does nothing if there is none. The others keep their
// order, which matters because these lists hold the stacking order of top-level windows and the
// creation order of children.
void EraseFrom(std::vector<HWND>& list, HWND handle) {
    list.erase(std::remove(list.begin(), list.end(), handle), list.end());
}

// The one state shared by all the functions here. It is built on the first call, so code that runs
// during static initialisation can use it, and a reset assigns into the same object, so references
// to it stay valid.
State& UserState() {
    static State state;
    return state;
}

// Gives nullptr for a null or unknown handle. The table owns each Window through a pointer, so
// adding other windows does not move it; the result is good until that window is erased.
Window* FindWindowObject(HWND handle) {
    if (!handle) return nullptr;
    auto& windows = UserState().windows;
    auto it = windows.find(reinterpret_cast<uintptr_t>(handle));
    return it == windows.end() ? nullptr : it->second.get();
}

// Climbs through parents and not owners, so a dialog owned by a frame is its own root. A null or
// unknown handle, or a parent that is gone, gives nullptr.
HWND RootWindow(HWND window) {
    Window* w = W(window);
    while (w && w->parent) w = W(w->parent);
    return w ? w->handle : nullptr;
}

// A window counts as visible when it and each ancestor have WS_VISIBLE, so a control with the bit
// set inside a hidden dialog is not visible. Owners play no part.
bool IsVisibleUp(const Window& w) {
    const Window* at = &w;
    while (at) {
        if (!(at->style & WS_VISIBLE)) return false;
        at = at->parent ? W(at->parent) : nullptr;
    }
    return true;
}

// Enters a window that stands for another program's. It is put straight into the table with a
// fixed 400 by 300 rectangle: no creation messages are sent and no transcript line is written. An
// unknown class is registered on the spot with the default procedure.
HWND CreateForeignWindow(const std::string& program, const std::string& className,
                         const std::string& title, HMENU menu) {
    State& state = UserState();
    WindowClass* cls = LookupClass(className.c_str(), nullptr);
    if (!cls) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = className.c_str();
        RegisterClassA(&wc);
        cls = LookupClass(className.c_str(), nullptr);
        if (!cls) return nullptr;
    }
    auto w = std::make_unique<Window>();
    w->handle = NewHandle();
    w->cls = cls;
    w->proc = DefWindowProcA;
    w->style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    w->text = title;
    w->menu = menu;
    w->rect = RECT{0, 0, 400, 300};
    w->client = DefaultClientRect(RECT{0, 0, 400, 300}, w->style, 0, menu != nullptr);
    w->foreign = true;
    w->foreignProgram = program;
    HWND handle = w->handle;
    // Taken before the move below empties w; the object itself stays where it is, so the reference
    // remains good.
    Window& ref = *w;
    state.windows[reinterpret_cast<uintptr_t>(handle)] = std::move(w);
    // Another program's window lies below this program's own: it was there first.
    state.topLevels.push_back(ref.handle);
    return handle;
}

// Removes another program's windows, matched by name without regard to case. They get no messages,
// unlike windows that go through DestroyWindow, which refuses foreign ones.
void DestroyForeignWindows(const std::string& program) {
    State& state = UserState();
    // The handles are gathered first because erasing from the table inside the loop over it would
    // invalidate the iterator.
    std::vector<HWND> doomed;
    for (auto& [key, w] : state.windows)
        if (w->foreign && EqualNoCase(w->foreignProgram, program)) doomed.push_back(w->handle);
    for (HWND handle : doomed) {
        Window* w = W(handle);
        if (!w) continue;
        DestroyWindowMenus(*w);
        EraseFrom(state.topLevels, handle);
        state.windows.erase(reinterpret_cast<uintptr_t>(handle));
    }
}

}  // namespace winhost::user

using namespace winhost::user;

extern "C" {

// Enters the window in the table and in its parent's or the top-level list before the first
// message, so that handlers can already use the handle. Then come WM_NCCREATE, WM_CREATE, WM_SIZE,
// WM_MOVE, WM_PARENTNOTIFY to the parent, and last the showing. Any handler may destroy the
// window, so it is looked for again after each step, and nullptr is returned once it is gone.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parentOrOwner, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    State& state = UserState();
    WindowClass* cls = LookupClass(className, instance);
    if (!cls) return nullptr;
    Window* parent = nullptr;
    // A child must have a living parent. Another window may do without an owner, and the desktop
    // counts as none, but an owner that is given must exist.
    if (style & WS_CHILD) {
        parent = W(parentOrOwner);
        if (!parent) return nullptr;
    } else if (parentOrOwner && parentOrOwner != GetDesktopWindow() && !W(parentOrOwner)) {
        return nullptr;
    }

    // An overlapped window always has a caption; CW_USEDEFAULT places it as Windows did,
    // at a cascade position with three quarters of the screen.
    bool overlapped = !(style & (WS_POPUP | WS_CHILD));
    if (overlapped) style |= WS_CAPTION | WS_CLIPSIBLINGS;
    int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    // On a 640 by 480 screen an overlapped window lands at 40,30 with a size of 480 by 360. A
    // default x overrides whatever y the caller gave an overlapped window; other kinds get x 0 and
    // keep a y that is not itself the default.
    if (x == CW_USEDEFAULT) {
        x = overlapped ? screenW / 16 : 0;
        if (y == CW_USEDEFAULT || overlapped) y = overlapped ? screenH / 16 : 0;
    }
    // A default width decides the height as well, so the caller's height is ignored here.
    if (width == CW_USEDEFAULT) {
        width = overlapped ? screenW * 3 / 4 : 0;
        height = overlapped ? screenH * 3 / 4 : 0;
    }
    if (width < 0) width = 0;
    if (height < 0) height = 0;

    auto owned = std::make_unique<Window>();
    Window& w = *owned;
    w.handle = NewHandle();
    w.cls = cls;
    w.proc = cls->proc;
    // WS_VISIBLE is held back until the ShowWindow call at the end. With the bit already set,
    // ShowWindow would take the window for a visible one and skip WM_SHOWWINDOW and the first
    // painting.
    w.style = style & ~WS_VISIBLE;
    w.exStyle = exStyle;
    w.instance = instance;
    if (parent) {
        w.parent = parent->handle;
        // For a child the menu argument carries the control's identifier, so it is not checked as
        // a menu.
        w.id = reinterpret_cast<UINT_PTR>(menu);
    } else {
        // An owner is raised to its top-level window: a dialog opened with a button as its owner
        // belongs to the window that holds the button.
        HWND owner = parentOrOwner == GetDesktopWindow() ? nullptr : RootWindow(parentOrOwner);
        w.owner = owner;
        w.menu = MenuExists(menu) ? menu : nullptr;
        Window* ownerWindow = W(owner);
        // A window owned by a topmost one is topmost too, whatever its own extended style says.
        w.topmost = (exStyle & WS_EX_TOPMOST) || (ownerWindow && ownerWindow->topmost);
    }
    // A name that is a resource number and not a string pointer must not be read as text; the text
    // stays empty.
    if (windowName && !IS_INTRESOURCE(windowName)) w.text = windowName;
    w.rect = RECT{x, y, x + width, y + height};
    // The client rectangle is kept relative to the window's own corner, which is why it is worked
    // out from 0,0 and not from x,y.
    w.client = DefaultClientRect(RECT{0, 0, width, height}, w.style, exStyle, w.menu != nullptr);
    w.extra.assign(static_cast<size_t>(cls->wndExtra), 0);
    HWND handle = w.handle;
    // The table now owns the object, and w still refers to it, since the move passes on the
    // pointer and not the Window.
    state.windows[reinterpret_cast<uintptr_t>(handle)] = std::move(owned);
    // Children are kept in creation order (a dialog's first control is its first child);
    // top-level windows open above the others of their band.
    if (parent)
        parent->children.push_back(handle);
    else
        InsertTopLevel(w);

    LogCreation(w, style);

    // Handlers see the values as settled above: defaults replaced by numbers, negative sizes
    // raised to 0, and the style with its added caption bits and the caller's WS_VISIBLE.
    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parentOrOwner;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;

    // A refusal at this stage skips WM_DESTROY: the window gets WM_NCDESTROY alone and leaves the
    // table.
    if (!Send(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        SendNcDestroy(handle);
        return nullptr;
    }
    if (Window* again = W(handle)) CalcClient(*again);
    if (!W(handle)) return nullptr;
    // A refusal from WM_CREATE takes the full path through DestroyWindow, so both destruction
    // messages are sent.
    if (Send(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    Window* made = W(handle);
    if (!made) return nullptr;
    Send(
        handle, WM_SIZE, SIZE_RESTORED,
        MAKELPARAM(made->client.right - made->client.left, made->client.bottom - made->client.top));
    if (!(made = W(handle))) return nullptr;
    // The position sent is that of the client area: a window at 40,30 whose client area starts
    // 4,23 inside it reports 44,53.
    Send(handle, WM_MOVE, 0,
         MAKELPARAM(made->rect.left + made->client.left, made->rect.top + made->client.top));
    if (!(made = W(handle))) return nullptr;
    if (made->parent && !(exStyle & WS_EX_NOPARENTNOTIFY))
        Send(made->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, made->id),
             reinterpret_cast<LPARAM>(handle));
    if (!W(handle)) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
    return W(handle) ? handle : nullptr;
}

HWND WINAPI CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                           int y, int width, int height, HWND parent, HMENU menu,
                           HINSTANCE instance, LPVOID param) {
    return CreateWindowExA(exStyle, className, windowName, style, x, y, width, height, parent, menu,
                           instance, param);
}

HWND WINAPI CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu,
                           instance, param);
}

HWND WINAPI CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                         int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu,
                           instance, param);
}

// Owned windows go first; then WM_DESTROY to the window and down through its children, and
// WM_NCDESTROY from the innermost child back up to the window.
BOOL WINAPI DestroyWindow(HWND window) {
    // Unknown windows, other programs' windows and the desktop are refused.
    Window* w = W(window);
    if (!w || w->foreign || window == UserState().desktop) return FALSE;
    // Reached when a handler destroys a window whose destruction is under way; the outer call
    // finishes the work.
    if (w->destroying) return TRUE;
    w->destroying = true;
    State& state = UserState();
    if (!w->parent) {
        // Gathered before any is destroyed, because each destruction erases entries from the table
        // being walked. Windows owned by these go in the nested calls.
        std::vector<HWND> owned;
        for (auto& [key, other] : state.windows)
            if (other->owner == window && !other->destroying) owned.push_back(other->handle);
        for (HWND o : owned) DestroyWindow(o);
    }
    if (!(w = W(window))) return TRUE;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    if (wasVisible) {
        // The bit is cleared before anything is repainted or told, so the window already counts as
        // hidden when its destruction messages arrive.
        w->style &= ~WS_VISIBLE;
        if (w->parent) {
            if (Window* parent = W(w->parent)) InvalidateWindow(*parent, nullptr, true, false);
        } else {
            RepaintBeneath(window, w->rect);
        }
    }
    ForgetWindowFocus(window);
    // Sent for the window named in the call and not for its descendants, which are destroyed by
    // the two passes below and do not come through here.
    if (w->parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
        Send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, w->id),
             reinterpret_cast<LPARAM>(window));
    // Two full passes: the whole tree has had WM_DESTROY before the first WM_NCDESTROY is sent and
    // the first window removed.
    SendDestroy(window);
    SendNcDestroy(window);
    return TRUE;
}

// The named negative indexes give fields of the window; any other goes to the extra bytes, where
// eight bytes must fit. An unknown negative index therefore ends as 0 through the range test.
LONG_PTR WINAPI GetWindowLongPtrA(HWND window, int index) {
    Window* w = W(window);
    if (!w) return 0;
    switch (index) {
        case GWL_STYLE:
            // Going through LONG extends the sign, so a style with the top bit set, such as
            // WS_POPUP, comes back as a negative number.
            return static_cast<LONG>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(w->exStyle);
        case GWL_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWL_ID:
            return static_cast<LONG_PTR>(w->id);
        case GWL_USERDATA:
            return w->userData;
        case GWL_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        case GWL_HWNDPARENT:
            return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
        default:
            return ReadExtra(*w, index, sizeof(LONG_PTR));
    }
}

LONG_PTR WINAPI GetWindowLongPtr(HWND window, int index) {
    return GetWindowLongPtrA(window, index);
}

// Returns the previous value, read before the change. A 0 may mean failure or a previous value of
// 0. Style changes are just stored: no message is sent and nothing is repainted here.
LONG_PTR WINAPI SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    Window* w = W(window);
    if (!w) return 0;
    LONG_PTR old = GetWindowLongPtrA(window, index);
    switch (index) {
        case GWL_STYLE:
            w->style = static_cast<DWORD>(value);
            break;
        case GWL_EXSTYLE:
            w->exStyle = static_cast<DWORD>(value);
            break;
        case GWL_WNDPROC:
            // A null procedure is refused and the old one stays, since messages must have
            // somewhere to go.
            if (!value) return 0;
            w->proc = reinterpret_cast<WNDPROC>(value);
            break;
        case GWL_ID:
            w->id = static_cast<UINT_PTR>(value);
            break;
        case GWL_USERDATA:
            w->userData = value;
            break;
        case GWL_HINSTANCE:
            w->instance = reinterpret_cast<HINSTANCE>(value);
            break;
        case GWL_HWNDPARENT:
            // Sets the owner of a top-level window. A child is left as it is; moving it takes
            // SetParent, which also updates the children lists.
            if (!w->parent) w->owner = reinterpret_cast<HWND>(value);
            break;
        default:
            if (!WriteExtra(*w, index, sizeof(LONG_PTR), value)) return 0;
    }
    return old;
}

LONG_PTR WINAPI SetWindowLongPtr(HWND window, int index, LONG_PTR value) {
    return SetWindowLongPtrA(window, index, value);
}

// The 32-bit forms. A procedure does not fit 32 bits on this host, so GWL_WNDPROC gives a
// small value that CallWindowProc and SetWindowLong turn back into the procedure.
LONG WINAPI GetWindowLongA(HWND window, int index) {
    Window* w = W(window);
    if (!w) return 0;
    // The 32-bit form needs four bytes where the pointer form needs eight: with 4 extra bytes,
    // index 0 works here but gives 0 through GetWindowLongPtr.
    if (index >= 0) return static_cast<LONG>(ReadExtra(*w, index, 4));
    if (index == GWL_WNDPROC) return ProcToLong(w->proc);
    if (index == GWL_HINSTANCE || index == GWL_HWNDPARENT)
        return static_cast<LONG>(GetWindowLongPtrA(window, index));
    return static_cast<LONG>(GetWindowLongPtrA(window, index));
}

LONG WINAPI GetWindowLong(HWND window, int index) {
    return GetWindowLongA(window, index);
}

LONG WINAPI SetWindowLongA(HWND window, int index, LONG value) {
    Window* w = W(window);
    if (!w) return 0;
    if (index >= 0) {
        LONG old = static_cast<LONG>(ReadExtra(*w, index, 4));
        if (!WriteExtra(*w, index, 4, value)) return 0;
        return old;
    }
    if (index == GWL_WNDPROC) {
        // Turns back a value that GetWindowLong gave out; one that yields no procedure changes
        // nothing and returns 0.
        WNDPROC proc = LongToProc(value);
        if (!proc) return 0;
        LONG old = ProcToLong(w->proc);
        w->proc = proc;
        return old;
    }
    return static_cast<LONG>(SetWindowLongPtrA(window, index, value));
}

LONG WINAPI SetWindowLong(HWND window, int index, LONG value) {
    return SetWindowLongA(window, index, value);
}

// Reads two extra bytes, or for a negative index the low 16 bits of what GetWindowLongPtrA gives.
WORD WINAPI GetWindowWord(HWND window, int index) {
    Window* w = W(window);
    if (!w) return 0;
    if (index >= 0) return static_cast<WORD>(ReadExtra(*w, index, 2));
    return static_cast<WORD>(GetWindowLongPtrA(window, index));
}

WORD WINAPI SetWindowWord(HWND window, int index, WORD value) {
    Window* w = W(window);
    if (!w) return 0;
    if (index >= 0) {
        WORD old = static_cast<WORD>(ReadExtra(*w, index, 2));
        if (!WriteExtra(*w, index, 2, value)) return 0;
        return old;
    }
    // The one negative index that can be set as a word. The whole identifier is replaced, so bits
    // above the low 16 become 0.
    if (index == GWW_ID) {
        WORD old = static_cast<WORD>(w->id);
        w->id = value;
        return old;
    }
    return 0;
}

BOOL WINAPI IsWindow(HWND window) {
    return W(window) ? TRUE : FALSE;
}

// True at any depth below the parent. A window is not its own child, and being owned does not
// count.
BOOL WINAPI IsChild(HWND parent, HWND window) {
    Window* w = W(window);
    while (w && w->parent) {
        if (w->parent == parent) return TRUE;
        w = W(w->parent);
    }
    return FALSE;
}

HWND WINAPI GetParent(HWND window) {
    Window* w = W(window);
    if (!w) return nullptr;
    // For a top-level window this is the owner, so a result here does not mean that the window is
    // a child; RootWindow and IsChild follow parents alone.
    return w->parent ? w->parent : w->owner;
}

// Moves a child to another existing parent and returns the old one; a top-level window is refused.
// The child goes last in the new list and keeps its rectangle, so it sits at the same offset in
// the new parent.
HWND WINAPI SetParent(HWND child, HWND newParent) {
    Window* w = W(child);
    Window* p = W(newParent);
    if (!w || !w->parent || !p) return nullptr;
    HWND old = w->parent;
    if (Window* oldParent = W(old)) EraseFrom(oldParent->children, child);
    w->parent = newParent;
    p->children.push_back(child);
    return old;
}

// Makes the desktop window on first use, and again after a reset has cleared it. It is in the
// table but not in the list of top-level windows, so searches of that list do not meet it.
HWND WINAPI GetDesktopWindow(void) {
    State& state = UserState();
    if (state.desktop && W(state.desktop)) return state.desktop;
    WindowClass* cls = LookupClass("#32769", nullptr);
    if (!cls) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "#32769";
        RegisterClassA(&wc);
        cls = LookupClass("#32769", nullptr);
    }
    auto w = std::make_unique<Window>();
    w->handle = NewHandle();
    w->cls = cls;
    w->proc = DefWindowProcA;
    w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    w->rect = RECT{0, 0, width, height};
    w->client = RECT{0, 0, width, height};
    state.desktop = w->handle;
    // std::move here is a mere cast, so the handle can still be read for the key; the pointer
    // changes hands at the assignment.
    state.windows[reinterpret_cast<uintptr_t>(w->handle)] = std::move(w);
    return state.desktop;
}

// Answers from the ordered lists: siblings are the parent's children, or the top-level windows,
// topmost first, when there is no parent. Both ends give nullptr rather than wrapping round.
HWND WINAPI GetWindow(HWND window, UINT command) {
    State& state = UserState();
    Window* w = W(window);
    if (!w) return nullptr;
    if (command == GW_CHILD) {
        // The desktop's children are the top-level windows, which are held in the state and not in
        // its own children list.
        if (window == state.desktop) return state.topLevels.empty() ? nullptr : state.topLevels[0];
        return w->children.empty() ? nullptr : w->children.front();
    }
    if (command == GW_OWNER) return w->parent ? nullptr : w->owner;
    const std::vector<HWND>* siblings = &state.topLevels;
    if (w->parent) {
        Window* parent = W(w->parent);
        if (!parent) return nullptr;
        siblings = &parent->children;
    }
    auto it = std::find(siblings->begin(), siblings->end(), window);
    // A window without a parent that is missing from the top-level list, as the desktop is, has no
    // siblings.
    if (it == siblings->end()) return nullptr;
    switch (command) {
        case GW_HWNDFIRST:
            return siblings->front();
        case GW_HWNDLAST:
            return siblings->back();
        case GW_HWNDNEXT:
            return it + 1 == siblings->end() ? nullptr : *(it + 1);
        case GW_HWNDPREV:
            return it == siblings->begin() ? nullptr : *(it - 1);
        default:
            return nullptr;
    }
}

HWND WINAPI GetTopWindow(HWND window) {
    return GetWindow(window ? window : GetDesktopWindow(), GW_CHILD);
}

HWND WINAPI GetNextWindow(HWND window, UINT command) {
    return GetWindow(window, command);
}

// Returns the first match from the top down. A null class or name matches anything, both compare
// without regard to case, and other programs' windows are found too.
HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName) {
    std::string wantedClass = className ? ClassNameText(className) : std::string();
    for (HWND handle : UserState().topLevels) {
        Window* w = W(handle);
        if (!w) continue;
        if (className && !EqualNoCase(w->cls->name, wantedClass)) continue;
        if (windowName && !EqualNoCase(w->text, windowName)) continue;
        return handle;
    }
    return nullptr;
}

HWND WINAPI FindWindow(LPCSTR className, LPCSTR windowName) {
    return FindWindowA(className, windowName);
}

// A top-level window gives 0: its menu argument was taken as a menu at creation and not as an
// identifier.
int WINAPI GetDlgCtrlID(HWND window) {
    Window* w = W(window);
    return w && w->parent ? static_cast<int>(w->id) : 0;
}

HTASK WINAPI GetWindowTask(HWND window) {
    Window* w = W(window);
    if (!w) return nullptr;
    // The program's own windows belong to task 1 and all foreign ones to task 2, the same numbers
    // that GetWindowThreadProcessId gives for both thread and process.
    return reinterpret_cast<HTASK>(static_cast<uintptr_t>(w->foreign ? 2 : 1));
}

DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId) {
    Window* w = W(window);
    if (!w) return 0;
    if (processId) *processId = w->foreign ? 2 : 1;
    return w->foreign ? 2 : 1;
}

// Shows or hides; showing a top-level window activates it unless the command says not to.
// Returns whether it was visible before.
BOOL WINAPI ShowWindow(HWND window, int command) {
    Window* w = W(window);
    if (!w || w->foreign) return FALSE;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    if (command == SW_HIDE) {
        if (!wasVisible) return FALSE;
        // Sent while the window still has WS_VISIBLE; the bit goes afterwards if the window
        // survives the message.
        Send(window, WM_SHOWWINDOW, FALSE, 0);
        if (!(w = W(window))) return TRUE;
        w->style &= ~WS_VISIBLE;
        if (w->parent) {
            if (Window* parent = W(w->parent)) InvalidateWindow(*parent, nullptr, true, false);
        } else {
            // The rectangle is handed over while the window still exists, so that what lay under
            // it can be painted again.
            RepaintBeneath(window, w->rect);
        }
        ForgetWindowFocus(window);
        return TRUE;
    }
    if (!wasVisible) {
        Send(window, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = W(window))) return FALSE;
        w->style |= WS_VISIBLE;
        InvalidateWindow(*w, nullptr, true, true);
    }
    if (command == SW_SHOWMAXIMIZED && !(w->style & WS_MAXIMIZE)) {
        w->style |= WS_MAXIMIZE;
        w->style &= ~WS_MINIMIZE;
        // This may run handlers that destroy the window, hence the fresh lookup before activation.
        SetWindowPos(window, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                     GetSystemMetrics(SM_CYSCREEN), SWP_NOZORDER | SWP_NOACTIVATE);
    } else if ((command == SW_MINIMIZE || command == SW_SHOWMINIMIZED ||
                command == SW_SHOWMINNOACTIVE) &&
               W(window)) {
        W(window)->style |= WS_MINIMIZE;
    } else if ((command == SW_RESTORE || command == SW_SHOWNORMAL) && W(window)) {
        W(window)->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    }
    if (!(w = W(window))) return wasVisible;
    // Activation is the default; these four commands show or minimize without it, and a child is
    // not activated by any command.
    bool activate = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                    command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
    if (activate && !w->parent) ActivateWindow(window, WA_ACTIVE, false);
    return wasVisible ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND window) {
    Window* w = W(window);
    return w && IsVisibleUp(*w) ? TRUE : FALSE;
}

BOOL WINAPI IsIconic(HWND window) {
    Window* w = W(window);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL WINAPI IsZoomed(HWND window) {
    Window* w = W(window);
    return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// Returns whether the window was disabled before.
BOOL WINAPI EnableWindow(HWND window, BOOL enable) {
    Window* w = W(window);
    if (!w) return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // WM_ENABLE goes out just when the state really changes, and after the style bit is switched,
    // so the handler sees the new state.
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        Send(window, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        w->style |= WS_DISABLED;
        State& state = UserState();
        // A disabled window must not keep the keyboard, nor may any control inside it. SetFocus
        // can run handlers, so the window is tested again before WM_ENABLE is sent.
        if (state.focus == window || IsChild(window, state.focus)) SetFocus(nullptr);
        if (state.capture == window) state.capture = nullptr;
        if (W(window)) Send(window, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND window) {
    Window* w = W(window);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
    if (!W(window)) return FALSE;
    // Goes through the window's procedure, so a control can handle its text its own way. A null
    // text is sent as an empty string.
    return Send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

BOOL WINAPI SetWindowText(HWND window, LPCSTR text) {
    return SetWindowTextA(window, text);
}

int WINAPI GetWindowTextA(HWND window, LPSTR text, int maxCount) {
    if (!text || maxCount <= 0) return 0;
    // The buffer is made an empty string first, so the caller can read it even when the window is
    // unknown or its procedure writes nothing.
    text[0] = '\0';
    if (!W(window)) return 0;
    return static_cast<int>(
        Send(window, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

int WINAPI GetWindowText(HWND window, LPSTR text, int maxCount) {
    return GetWindowTextA(window, text, maxCount);
}

int WINAPI GetWindowTextLengthA(HWND window) {
    if (!W(window)) return 0;
    return static_cast<int>(Send(window, WM_GETTEXTLENGTH, 0, 0));
}

int WINAPI GetWindowTextLength(HWND window) {
    return GetWindowTextLengthA(window);
}

}  // extern "C"
