// Menus: menu bars and pop-up menus as data, the calls that build and read them, and the
// window's system menu. (Menus are not drawn; nothing here tracks a menu with the mouse.)
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include <winhost/machine.h>

#include "user/window_table.h"

namespace winhost::user {
namespace {

struct MenuItem {
    UINT flags = 0;   // MF_ state and kind bits
    UINT_PTR id = 0;  // command identifier, or the pop-up menu for MF_POPUP
    // Stays empty for separators, bitmaps and owner-drawn items; see MakeItem.
    std::string text;
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

// Owns every menu. Windows and pop-up items refer to menus by handle only, so a handle can outlive
// its menu and has to go through M before use.
struct MenuState {
    std::map<uintptr_t, std::unique_ptr<Menu>> menus;
    uintptr_t nextHandle = 0x20000;
};

MenuState& Menus() {
    static MenuState state;
    return state;
}

// Drops all menus at once and starts the handles again at 0x20000, so a handle from before the
// reset must not be used after it.
ResetHook resetMenus([] { Menus() = MenuState{}; });

// The handle is a key into the map and is never dereferenced, so null, unknown and destroyed
// handles all give nullptr. The pointer stays good until that menu is erased; adding other menus
// does not move it.
Menu* M(HMENU menu) {
    auto& menus = Menus().menus;
    auto it = menus.find(reinterpret_cast<uintptr_t>(menu));
    return it == menus.end() ? nullptr : it->second.get();
}

// Handles go up by 4 (0x20000, 0x20004, ...) and are not reused before a reset, so the handle of a
// destroyed menu does not come to mean a newer one.
HMENU NewMenu(bool popup) {
    MenuState& state = Menus();
    auto handle = state.nextHandle;
    state.nextHandle += 4;
    auto menu = std::make_unique<Menu>();
    menu->popup = popup;
    state.menus[handle] = std::move(menu);
    return reinterpret_cast<HMENU>(handle);
}

constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE;

// Finds an item by command (searching pop-ups too) or by position; returns its menu.
MenuItem* FindItem(HMENU menu, UINT item, UINT flags, Menu** owner = nullptr,
                   size_t* at = nullptr) {
    Menu* m = M(menu);
    if (!m) return nullptr;
    // A position counts in this menu alone; pop-ups are not entered.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return nullptr;
        if (owner) *owner = m;
        if (at) *at = item;
        return &m->items[item];
    }
    // Depth first, in item order: a match inside a pop-up wins over a later item of the outer
    // menu. The call that finds the item fills `owner` and `at`, so callers that insert or erase
    // must change `owner`, which may not be the menu they passed. The returned pointer goes into
    // that menu's vector and holds only until its items change.
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        if (it.flags & MF_POPUP) {
            if (MenuItem* inner = FindItem(reinterpret_cast<HMENU>(it.id), item, flags, owner, at))
                return inner;
            // A pop-up is also found by its own handle as an identifier.
            if (it.id == item) {
                if (owner) *owner = m;
                if (at) *at = i;
                return &it;
            }
        } else if (!(it.flags & MF_SEPARATOR) && it.id == item) {
            if (owner) *owner = m;
            if (at) *at = i;
            return &it;
        }
    }
    return nullptr;
}

MenuItem MakeItem(UINT flags, UINT_PTR id, LPCSTR text) {
    MenuItem item;
    // These bits tell a call what to do and are no part of the item; left in, they would mix with
    // its state.
    item.flags = flags & ~(MF_BYPOSITION | MF_APPEND | MF_CHANGE | MF_DELETE | MF_REMOVE);
    item.id = id;
    // For a bitmap or an owner-drawn item the pointer carries a handle or the program's own value,
    // not a string, so it must not be read as text.
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) item.text = text;
    return item;
}

void Destroy(HMENU menu) {
    Menu* m = M(menu);
    if (!m) return;
    // The pop-up handles are copied first because the erase frees the items. Erasing before going
    // down also means that a pop-up reached a second time is no longer found, and the recursion
    // stops there.
    std::vector<HMENU> popups;
    for (const MenuItem& it : m->items)
        if (it.flags & MF_POPUP) popups.push_back(reinterpret_cast<HMENU>(it.id));
    Menus().menus.erase(reinterpret_cast<uintptr_t>(menu));
    for (HMENU p : popups) Destroy(p);
}

}  // namespace

void DestroyWindowMenus(Window& w) {
    // Only a window without a parent has its `menu` field taken as a menu handle; GetMenu, SetMenu
    // and DestroyMenu keep to the same rule.
    if (!w.parent && w.menu) Destroy(w.menu);
    if (w.systemMenu) Destroy(w.systemMenu);
    w.menu = nullptr;
    w.systemMenu = nullptr;
}

bool MenuExists(HMENU menu) {
    return M(menu) != nullptr;
}

}  // namespace winhost::user

using namespace winhost::user;

extern "C" {

HMENU WINAPI CreateMenu(void) {
    return NewMenu(false);
}

HMENU WINAPI CreatePopupMenu(void) {
    return NewMenu(true);
}

BOOL WINAPI DestroyMenu(HMENU menu) {
    if (!M(menu)) return FALSE;
    // A window's menu bar that is destroyed leaves the window without one.
    for (auto& [key, w] : UserState().windows) {
        if (!w->parent && w->menu == menu) w->menu = nullptr;
        if (w->systemMenu == menu) w->systemMenu = nullptr;
    }
    Destroy(menu);
    return TRUE;
}

BOOL WINAPI IsMenu(HMENU menu) {
    return M(menu) ? TRUE : FALSE;
}

BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
    Menu* m = M(menu);
    if (!m) return FALSE;
    // The id of a pop-up item is a menu handle, so the pop-up must be created before the item that
    // opens it.
    if ((flags & MF_POPUP) && !M(reinterpret_cast<HMENU>(idNewItem))) return FALSE;
    m->items.push_back(MakeItem(flags, idNewItem, newItem));
    return TRUE;
}

BOOL WINAPI AppendMenu(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
    return AppendMenuA(menu, flags, idNewItem, newItem);
}

BOOL WINAPI InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
    Menu* m = M(menu);
    if (!m) return FALSE;
    if ((flags & MF_POPUP) && !M(reinterpret_cast<HMENU>(idNewItem))) return FALSE;
    MenuItem item = MakeItem(flags, idNewItem, newItem);
    if (flags & MF_BYPOSITION) {
        // A position past the end appends: 9 in a menu of three items becomes 3. So does -1, the
        // usual way to ask for the end.
        size_t at = std::min(static_cast<size_t>(position), m->items.size());
        if (position == static_cast<UINT>(-1)) at = m->items.size();
        m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), item);
        return TRUE;
    }
    Menu* owner = nullptr;
    size_t at = 0;
    // By command, the new item goes in front of the one found, in the menu that holds it, which
    // may be a nested pop-up. If the command is not found, nothing is inserted.
    if (!FindItem(menu, position, MF_BYCOMMAND, &owner, &at)) return FALSE;
    owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(at), item);
    return TRUE;
}

// The whole item is replaced, state included: a checked item changed with flags that lack
// MF_CHECKED ends up unchecked.
BOOL WINAPI ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
    MenuItem* item = FindItem(menu, position, flags);
    if (!item) return FALSE;
    *item = MakeItem(flags, idNewItem, newItem);
    return TRUE;
}

// Only the item goes. A pop-up it opened stays alive under its handle and can be attached again;
// DeleteMenu destroys it too.
BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags) {
    Menu* owner = nullptr;
    size_t at = 0;
    if (!FindItem(menu, position, flags, &owner, &at)) return FALSE;
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(at));
    return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags) {
    Menu* owner = nullptr;
    size_t at = 0;
    MenuItem* item = FindItem(menu, position, flags, &owner, &at);
    if (!item) return FALSE;
    // Read before the erase, which leaves `item` pointing at something else.
    HMENU popup = (item->flags & MF_POPUP) ? reinterpret_cast<HMENU>(item->id) : nullptr;
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(at));
    if (popup) Destroy(popup);
    return TRUE;
}

HMENU WINAPI GetMenu(HWND window) {
    Window* w = W(window);
    if (!w || w->parent) return nullptr;
    return w->menu;
}

BOOL WINAPI SetMenu(HWND window, HMENU menu) {
    Window* w = W(window);
    if (!w || w->parent) return FALSE;
    // Null is allowed and takes the menu bar away. The menu that was set before is not destroyed,
    // so its handle remains valid.
    if (menu && !M(menu)) return FALSE;
    w->menu = menu;
    RECT r = w->rect;
    // A menu bar changes the room left for the client area, so that is worked out anew. The window
    // rectangle is moved to the origin first: (100, 50, 500, 350) goes in as (0, 0, 400, 300).
    w->client = DefaultClientRect(RECT{0, 0, r.right - r.left, r.bottom - r.top}, w->style,
                                  w->exStyle, menu != nullptr);
    return TRUE;
}

BOOL WINAPI DrawMenuBar(HWND window) {
    return W(window) ? TRUE : FALSE;
}

HMENU WINAPI GetSubMenu(HMENU menu, int position) {
    Menu* m = M(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
    const MenuItem& item = m->items[static_cast<size_t>(position)];
    return (item.flags & MF_POPUP) ? reinterpret_cast<HMENU>(item.id) : nullptr;
}

// The command of the item at a position; 0xFFFFFFFF for a pop-up or no item.
UINT WINAPI GetMenuItemID(HMENU menu, int position) {
    Menu* m = M(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size())
        return static_cast<UINT>(-1);
    const MenuItem& item = m->items[static_cast<size_t>(position)];
    if (item.flags & MF_POPUP) return static_cast<UINT>(-1);
    // A separator answers 0 whatever id it was added with.
    if (item.flags & MF_SEPARATOR) return 0;
    return static_cast<UINT>(item.id);
}

int WINAPI GetMenuItemCount(HMENU menu) {
    Menu* m = M(menu);
    // -1 sets a handle that is no menu apart from an empty menu, which gives 0.
    return m ? static_cast<int>(m->items.size()) : -1;
}

int WINAPI GetMenuStringA(HMENU menu, UINT item, LPSTR text, int maxCount, UINT flags) {
    // Emptied before the search, so the caller has a valid empty string even when no item is
    // found.
    if (text && maxCount > 0) text[0] = '\0';
    MenuItem* found = FindItem(menu, item, flags);
    if (!found) return 0;
    // Without a buffer the call returns the full length, not counting the terminator.
    if (!text) return static_cast<int>(found->text.size());
    if (maxCount <= 0) return 0;
    // One byte is kept for the terminator: with maxCount 5, "&Restore" is cut to "&Res" and 4 is
    // returned.
    size_t n = std::min(found->text.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(text, found->text.data(), n);
    text[n] = '\0';
    return static_cast<int>(n);
}

int WINAPI GetMenuString(HMENU menu, UINT item, LPSTR text, int maxCount, UINT flags) {
    return GetMenuStringA(menu, item, text, maxCount, flags);
}

UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* found = FindItem(menu, item, flags);
    // This value has every bit set, so callers must compare with it before they test single flags.
    if (!found) return static_cast<UINT>(-1);
    UINT state =
        found->flags & (kStateBits | MF_SEPARATOR | MF_POPUP | MF_MENUBREAK | MF_MENUBARBREAK);
    if (found->flags & MF_POPUP) {
        int count = GetMenuItemCount(reinterpret_cast<HMENU>(found->id));
        // For a pop-up the flags keep the low byte and the item count goes above it: MF_POPUP
        // (0x10) with three items gives 0x310. A pop-up that was destroyed on its own counts as
        // -1, which is raised to 0.
        state = (state & 0xFF) | (static_cast<UINT>(std::max(count, 0)) << 8);
    }
    return state;
}

// Returns the item's previous state (MF_ENABLED, MF_GRAYED, MF_DISABLED), or -1.
BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    // Only MF_BYPOSITION matters to the search; the rest of `enable` is the new state.
    MenuItem* found = FindItem(menu, item, enable & MF_BYPOSITION);
    if (!found) return -1;
    BOOL old = static_cast<BOOL>(found->flags & (MF_GRAYED | MF_DISABLED));
    // MF_ENABLED is 0, so enabling is just clearing both bits.
    found->flags =
        (found->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

DWORD WINAPI CheckMenuItem(HMENU menu, UINT item, UINT check) {
    MenuItem* found = FindItem(menu, item, check & MF_BYPOSITION);
    if (!found) return static_cast<DWORD>(-1);
    DWORD old = found->flags & MF_CHECKED;
    // MF_UNCHECKED is 0, so a call without MF_CHECKED removes the mark. The result is the old
    // mark, 0 or MF_CHECKED.
    found->flags = (found->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

// The window's own copy of the system menu: made on first use, dropped by revert.
HMENU WINAPI GetSystemMenu(HWND window, BOOL revert) {
    Window* w = W(window);
    if (!w) return nullptr;
    // Reverting gives back no handle. It discards the program's changes with the copy, and the
    // next call without `revert` builds the default menu again.
    if (revert) {
        if (w->systemMenu) Destroy(w->systemMenu);
        w->systemMenu = nullptr;
        return nullptr;
    }
    // The stored handle is checked as well, since the menu may have been destroyed as a pop-up of
    // another menu, which does not clear this field.
    if (w->systemMenu && M(w->systemMenu)) return w->systemMenu;
    HMENU menu = NewMenu(true);
    AppendMenuA(menu, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenuA(menu, MF_STRING, SC_MOVE, "&Move");
    AppendMenuA(menu, MF_STRING, SC_SIZE, "&Size");
    AppendMenuA(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenuA(menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, SC_TASKLIST, "S&witch To...\tCtrl+Esc");
    // From here the window holds the menu, and DestroyWindowMenus destroys it with the window's
    // other menu.
    w->systemMenu = menu;
    return menu;
}

}  // extern "C"
