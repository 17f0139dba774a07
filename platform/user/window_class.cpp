// Window classes and the atom table that class names and registered messages share.
#include <dlfcn.h>

#include <cctype>
#include <cstring>

#include <winhost/machine.h>

#include "kernel/ansi_case.h"
#include "user/window_table.h"

namespace winhost::user {
namespace {

// Registered window messages and class atoms come from one table, as on Windows:
// 0xC000 upward, the same text (without regard to case) giving the same number.
std::vector<std::string>& AtomTable() {
    // An entry's index plus 0xC000 is its number, so texts are appended and stay in place.
    // Removing one would renumber those behind it, which classes and programs already hold.
    static std::vector<std::string> table;
    return table;
}

// Searches before adding, so a class and a registered message with the same text share a number.
// The first text gets 0xC000 and the third 0xC002. The return value 0 means that no number could
// be given.
ATOM AddAtom(const std::string& text) {
    auto& table = AtomTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (EqualNoCase(table[i], text)) return static_cast<ATOM>(0xC000 + i);
    // 0x4000 entries use up 0xC000 to 0xFFFF. One more would not fit the 16-bit ATOM and would
    // wrap round to 0.
    if (table.size() >= 0x4000) return 0;
    table.push_back(text);
    return static_cast<ATOM>(0xC000 + table.size() - 1);
}

// Class names may be given as MAKEINTATOM values.
std::string NameOf(LPCSTR name) {
    // An empty result stands for no name. Register and LookupClass test for it, and it matches no
    // class, since none is registered with an empty name.
    if (!name) return {};
    if (IS_INTRESOURCE(name)) {
        auto atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        auto& table = AtomTable();
        // Atom 0xC001 gives the second text of the table. A number outside the table becomes text
        // instead, so 32770 gives "#32770" and finds the same class as that string does.
        if (atom >= 0xC000 && atom - 0xC000u < table.size()) return table[atom - 0xC000];
        return "#" + std::to_string(atom);
    }
    return name;
}

// Forget the program's classes on a machine reset; winhost's own stay registered.
ResetHook resetClasses([] {
    auto& classes = UserState().classes;
    // Moving the unique_ptr leaves the WindowClass object where it is, so pointers to a kept class
    // stay valid. The atom table is not touched, so names keep their numbers across a reset.
    std::vector<std::unique_ptr<WindowClass>> kept;
    for (auto& cls : classes)
        if (cls->system) kept.push_back(std::move(cls));
    // This destroys the classes that were not moved, so no Window may follow its cls pointer to
    // one of them afterwards.
    classes = std::move(kept);
});

// winhost's own classes (the dialog class and the controls) have their procedures in this
// library; a class a program registers without an instance is still the program's.
bool InsideWinhost(void* address) {
    // Compares the load address of the module holding a variable of this function with that of the
    // module holding the given address. An address that dladdr cannot place counts as outside.
    Dl_info mine{}, theirs{};
    static int anchor;
    if (!dladdr(&anchor, &mine) || !dladdr(address, &theirs)) return false;
    return mine.dli_fbase == theirs.dli_fbase;
}

// The register functions all end here. The result is the class's atom, or 0 when the class is
// refused, in which case neither the class list nor the atom table has changed.
ATOM Register(const WNDCLASSEXA& wc) {
    if (!wc.lpszClassName || !wc.lpfnWndProc) return 0;
    // Negative sizes must be stopped here, because clsExtra is converted to size_t below and would
    // turn into a huge allocation.
    if (wc.cbClsExtra < 0 || wc.cbWndExtra < 0 || wc.cbClsExtra > 4096 || wc.cbWndExtra > 4096)
        return 0;
    std::string name = NameOf(wc.lpszClassName);
    if (name.empty()) return 0;
    auto& classes = UserState().classes;
    // A duplicate is the same name, in either case, under the same instance. Two instances may
    // each have a class "Main", and LookupClass tells them apart.
    for (auto& cls : classes)
        if (EqualNoCase(cls->name, name) && cls->instance == wc.hInstance) return 0;
    auto cls = std::make_unique<WindowClass>();
    cls->name = name;
    cls->atom = AddAtom(name);
    cls->style = wc.style;
    cls->proc = wc.lpfnWndProc;
    cls->clsExtra = wc.cbClsExtra;
    cls->wndExtra = wc.cbWndExtra;
    cls->instance = wc.hInstance;
    cls->icon = wc.hIcon;
    cls->smallIcon = wc.hIconSm;
    cls->cursor = wc.hCursor;
    cls->background = wc.hbrBackground;
    // A resource number is kept as text, so menu 5 becomes "#5". An empty menuName means that the
    // class has no menu.
    if (wc.lpszMenuName) {
        cls->menuName = IS_INTRESOURCE(wc.lpszMenuName)
                            ? "#" + std::to_string(reinterpret_cast<uintptr_t>(wc.lpszMenuName))
                            : std::string(wc.lpszMenuName);
    }
    // The class bytes start as zeros and keep this size for the life of the class. The index
    // checks of the class long and word functions rely on it.
    cls->extra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
    cls->system = wc.hInstance == nullptr && InsideWinhost(reinterpret_cast<void*>(wc.lpfnWndProc));
    // Read before the move below, which leaves cls null.
    ATOM atom = cls->atom;
    classes.push_back(std::move(cls));
    return atom;
}

}  // namespace

ATOM RegisterAtomText(const std::string& text) {
    return AddAtom(text);
}

// A class for CreateWindow: the instance's own first, then a global or system class.
WindowClass* LookupClass(LPCSTR className, HINSTANCE instance) {
    std::string name = NameOf(className);
    if (name.empty()) return nullptr;
    // Holds the best match so far while the search goes on, because a class of the instance itself
    // may stand later in the list and must win.
    WindowClass* fallback = nullptr;
    for (auto& cls : UserState().classes) {
        if (!EqualNoCase(cls->name, name)) continue;
        if (cls->instance == instance) return cls.get();
        // The first class of that name is taken whatever its instance. A later global or system
        // class replaces it, so the last such class in registration order is the one returned.
        if (!fallback || (cls->style & CS_GLOBALCLASS) || cls->system) fallback = cls.get();
    }
    return fallback;
}

std::string ClassNameText(LPCSTR className) {
    return NameOf(className);
}

// Class names, window titles and module names compare as Windows compares them: by the
// code page's case table, so that accented letters match their other case too.
std::string Upper(std::string text) {
    return UpperAnsi(std::move(text));
}

// Atoms and class lookups compare through this one function, so a name that finds its atom also
// finds its class.
bool EqualNoCase(const std::string& a, const std::string& b) {
    return EqualAnsiNoCase(a, b);
}

}  // namespace winhost::user

using namespace winhost::user;

extern "C" {

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc) return 0;
    return Register(*wc);
}

ATOM WINAPI RegisterClassEx(const WNDCLASSEX* wc) {
    return RegisterClassExA(wc);
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
    if (!wc) return 0;
    // WNDCLASSA has no small icon. Zeroing the structure leaves hIconSm null for Register to copy.
    WNDCLASSEXA ex{};
    ex.cbSize = sizeof ex;
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return Register(ex);
}

ATOM WINAPI RegisterClass(const WNDCLASS* wc) {
    return RegisterClassA(wc);
}

// Needs the exact instance the class was registered with; unlike LookupClass, it does not fall
// back to a global or system class.
BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    std::string name = NameOf(className);
    auto& state = UserState();
    for (size_t i = 0; i < state.classes.size(); ++i) {
        WindowClass* cls = state.classes[i].get();
        if (!EqualNoCase(cls->name, name) || cls->instance != instance) continue;
        // Window::cls is a plain pointer into the class list, so erasing a class in use would
        // leave its windows pointing at freed memory.
        for (auto& [handle, w] : state.windows)
            if (w->cls == cls) return FALSE;  // windows of the class still exist
        // The name stays in the atom table, so registering it again gives the same atom.
        state.classes.erase(state.classes.begin() + static_cast<std::ptrdiff_t>(i));
        return TRUE;
    }
    return FALSE;
}

BOOL WINAPI UnregisterClass(LPCSTR className, HINSTANCE instance) {
    return UnregisterClassA(className, instance);
}

// Searches as LookupClass does, so the answer may be a global or system class. The hInstance
// filled in is then that class's own, not the one asked for.
BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR className, LPWNDCLASSA wc) {
    WindowClass* cls = LookupClass(className, instance);
    if (!cls || !wc) return FALSE;
    wc->style = cls->style;
    wc->lpfnWndProc = cls->proc;
    wc->cbClsExtra = cls->clsExtra;
    wc->cbWndExtra = cls->wndExtra;
    wc->hInstance = cls->instance;
    wc->hIcon = cls->icon;
    wc->hCursor = cls->cursor;
    wc->hbrBackground = cls->background;
    // Both strings belong to the class. The pointers hold until it is unregistered or dropped by a
    // reset, and the caller must not free them.
    wc->lpszMenuName = cls->menuName.empty() ? nullptr : cls->menuName.c_str();
    wc->lpszClassName = cls->name.c_str();
    return TRUE;
}

BOOL WINAPI GetClassInfo(HINSTANCE instance, LPCSTR className, LPWNDCLASS wc) {
    return GetClassInfoA(instance, className, wc);
}

int WINAPI GetClassNameA(HWND window, LPSTR className, int maxCount) {
    Window* w = W(window);
    if (!w || !className || maxCount <= 0) return 0;
    // maxCount includes the terminating zero. With 5, "Button" is cut to "Butt" and the result is
    // 4; with 1, the buffer gets an empty string and the result is 0.
    size_t n = std::min(w->cls->name.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(className, w->cls->name.data(), n);
    className[n] = '\0';
    return static_cast<int>(n);
}

int WINAPI GetClassName(HWND window, LPSTR className, int maxCount) {
    return GetClassNameA(window, className, maxCount);
}

// The named fields have negative indexes; an index from 0 up is a byte offset into the class's
// extra bytes. A result of 0 can be a stored value as well as a failure.
ULONG_PTR WINAPI GetClassLongPtr(HWND window, int index) {
    Window* w = W(window);
    if (!w) return 0;
    WindowClass* cls = w->cls;
    switch (index) {
        case GCL_HBRBACKGROUND:
            return reinterpret_cast<ULONG_PTR>(cls->background);
        case GCL_HCURSOR:
            return reinterpret_cast<ULONG_PTR>(cls->cursor);
        case GCL_HICON:
            return reinterpret_cast<ULONG_PTR>(cls->icon);
        case GCL_HMODULE:
            return reinterpret_cast<ULONG_PTR>(cls->instance);
        case GCL_CBWNDEXTRA:
            return static_cast<ULONG_PTR>(cls->wndExtra);
        case GCL_CBCLSEXTRA:
            return static_cast<ULONG_PTR>(cls->clsExtra);
        case GCL_WNDPROC:
            return reinterpret_cast<ULONG_PTR>(cls->proc);
        case GCL_STYLE:
            return cls->style;
        case GCW_ATOM:
            return cls->atom;
        default:
            break;
    }
    // The whole value must fit. With 12 extra bytes and 8-byte pointers, offsets 0 to 4 are
    // accepted. The sign is tested first because the cast would turn a negative index into a huge
    // one.
    if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= cls->extra.size()) {
        ULONG_PTR value;
        // Copied bytewise because the offset need not be aligned for a ULONG_PTR.
        std::memcpy(&value, cls->extra.data() + index, sizeof value);
        return value;
    }
    return 0;
}

ULONG_PTR WINAPI SetClassLongPtr(HWND window, int index, LONG_PTR value) {
    Window* w = W(window);
    if (!w) return 0;
    WindowClass* cls = w->cls;
    // Read before the switch overwrites the field, since callers expect the previous value.
    ULONG_PTR old = GetClassLongPtr(window, index);
    switch (index) {
        case GCL_HBRBACKGROUND:
            cls->background = reinterpret_cast<HBRUSH>(value);
            break;
        case GCL_HCURSOR:
            cls->cursor = reinterpret_cast<HCURSOR>(value);
            break;
        case GCL_HICON:
            cls->icon = reinterpret_cast<HICON>(value);
            break;
        case GCL_STYLE:
            cls->style = static_cast<UINT>(value);
            break;
        case GCL_WNDPROC:
            cls->proc = reinterpret_cast<WNDPROC>(value);
            break;
        // Negative indexes without a case above, such as the instance or the extra sizes, end here
        // too: nothing is changed and the result is 0.
        default:
            if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= cls->extra.size())
                std::memcpy(cls->extra.data() + index, &value, sizeof value);
            else
                return 0;
    }
    return old;
}

DWORD WINAPI GetClassLong(HWND window, int index) {
    Window* w = W(window);
    if (!w) return 0;
    // A procedure's address may not fit in 32 bits, so it goes out as the value ProcToLong gives,
    // which SetClassLong turns back with LongToProc.
    if (index == GCL_WNDPROC) return static_cast<DWORD>(ProcToLong(w->cls->proc));
    // Handled here because GetClassLongPtr reads a pointer-sized value. On a 64-bit host it would
    // refuse offset 0 of a class with 4 extra bytes.
    if (index >= 0) {
        if (static_cast<size_t>(index) + 4 > w->cls->extra.size()) return 0;
        DWORD value;
        std::memcpy(&value, w->cls->extra.data() + index, 4);
        return value;
    }
    return static_cast<DWORD>(GetClassLongPtr(window, index));
}

DWORD WINAPI SetClassLong(HWND window, int index, LONG value) {
    Window* w = W(window);
    if (!w) return 0;
    if (index >= 0) {
        // With 8 extra bytes, offset 4 is the last one accepted; 5 would run past the end.
        if (static_cast<size_t>(index) + 4 > w->cls->extra.size()) return 0;
        DWORD old;
        std::memcpy(&old, w->cls->extra.data() + index, 4);
        std::memcpy(w->cls->extra.data() + index, &value, 4);
        return old;
    }
    if (index == GCL_WNDPROC) {
        DWORD old = static_cast<DWORD>(ProcToLong(w->cls->proc));
        // A value that LongToProc answers with null leaves the procedure as it was; the old value
        // is still returned.
        if (WNDPROC proc = LongToProc(value)) w->cls->proc = proc;
        return old;
    }
    return static_cast<DWORD>(SetClassLongPtr(window, index, value));
}

WORD WINAPI GetClassWord(HWND window, int index) {
    Window* w = W(window);
    if (!w) return 0;
    if (index == GCW_ATOM) return w->cls->atom;
    if (index >= 0 && static_cast<size_t>(index) + 2 <= w->cls->extra.size()) {
        WORD value;
        std::memcpy(&value, w->cls->extra.data() + index, 2);
        return value;
    }
    // Serves the named fields, cut to 16 bits. An offset that failed the check above fails the
    // wider one there as well and gives 0.
    return static_cast<WORD>(GetClassLongPtr(window, index));
}

// Message numbers start at 0xC000 and stay the same for the same text while the table lives. Null
// or empty text gives 0, as does a new text when the table is full.
UINT WINAPI RegisterWindowMessageA(LPCSTR text) {
    if (!text || !*text) return 0;
    return AddAtom(text);
}

UINT WINAPI RegisterWindowMessage(LPCSTR text) {
    return RegisterWindowMessageA(text);
}

}  // extern "C"
