// Keyboard and mouse input as Windows builds it: the input queue, the key states and the
// cursor. The keys' scan codes and characters are the keyboard layout's.
//
// A key message's lParam: bits 0-15 the repeat count (1), 16-23 the scan code, 24 an
// extended key, 29 Alt held (the context code), 30 the key was down before, 31 the key is
// being released. Alt held (without Ctrl), the Alt key itself and F10 make WM_SYSKEYDOWN /
// WM_SYSKEYUP instead of WM_KEYDOWN / WM_KEYUP.
#include <algorithm>
#include <cstring>

#include <winhost/clock.h>
#include <winhost/input.h>
#include <winhost/machine.h>

#include "user/keyboard_layout.h"
#include "user/window_table.h"

namespace winhost::user {
namespace {

struct InputState {
    BYTE async[256] = {};   // as the keyboard and mouse are now
    BYTE thread[256] = {};  // as of the last input message the thread took
    POINT cursor{-1, -1};
    bool cursorSet = false;
    HCURSOR shape = nullptr;
    bool shapeSet = false;
    int showCount = 0;
    bool clip = false;
    RECT clipRect{};
    bool swapped = false;
};

InputState& Input() {
    static InputState state;
    return state;
}

ResetHook resetInput([] { Input() = InputState{}; });

// The system cursors: distinct objects whose addresses are the handles.
struct SystemCursor {
    uintptr_t id;
    int unused;
};
SystemCursor systemCursors[] = {{32512, 0}, {32513, 0}, {32514, 0}, {32515, 0},
                                {32516, 0}, {32640, 0}, {32641, 0}, {32642, 0},
                                {32643, 0}, {32644, 0}, {32645, 0}};

POINT& Cursor() {
    InputState& in = Input();
    if (!in.cursorSet) {
        in.cursor = POINT{Config().screen.width / 2, Config().screen.height / 2};
        in.cursorSet = true;
    }
    return in.cursor;
}

POINT Clamp(int x, int y) {
    InputState& in = Input();
    RECT area{0, 0, Config().screen.width, Config().screen.height};
    if (in.clip) IntersectRect(&area, &area, &in.clipRect);
    x = std::clamp(x, static_cast<int>(area.left),
                   static_cast<int>(std::max(area.left, area.right - 1)));
    y = std::clamp(y, static_cast<int>(area.top),
                   static_cast<int>(std::max(area.top, area.bottom - 1)));
    return POINT{x, y};
}

// The key Windows names in the message: Shift, Ctrl and Alt without their side.
unsigned GenericKey(unsigned vk) {
    switch (vk) {
        case VK_LSHIFT:
        case VK_RSHIFT:
            return VK_SHIFT;
        case VK_LCONTROL:
        case VK_RCONTROL:
            return VK_CONTROL;
        case VK_LMENU:
        case VK_RMENU:
            return VK_MENU;
        default:
            return vk;
    }
}

void SetKey(BYTE* keys, unsigned vk, bool down) {
    auto apply = [keys, down](unsigned k) {
        k &= 0xFF;
        if (down) {
            if (!(keys[k] & 0x80)) keys[k] ^= 0x01;
            keys[k] |= 0x80;
        } else {
            keys[k] &= static_cast<BYTE>(~0x80);
        }
    };
    apply(vk);
    unsigned generic = GenericKey(vk);
    if (generic != vk) apply(generic);
    if (vk == VK_SHIFT) apply(VK_LSHIFT);
    if (vk == VK_CONTROL) apply(VK_LCONTROL);
    if (vk == VK_MENU) apply(VK_LMENU);
}

void Queue(UINT message, WPARAM wParam, LPARAM lParam, DWORD qsBit) {
    State& state = UserState();
    InputEvent e;
    e.message = message;
    e.wParam = wParam;
    e.lParam = lParam;
    e.pt = Cursor();
    e.time = static_cast<DWORD>(ClockNow());
    e.serial = ++state.inputSerial;
    // Moves of the mouse are merged while the program has not taken them, as Windows does.
    if (message == WM_MOUSEMOVE && !state.input.empty() &&
        state.input.back().message == WM_MOUSEMOVE) {
        state.input.back() = e;
    } else {
        state.input.push_back(e);
    }
    NoteArrived(qsBit);
}

}  // namespace

void KeyMessageTaken(const MSG& msg) {
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            SetKey(Input().thread, static_cast<unsigned>(msg.wParam), true);
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            SetKey(Input().thread, static_cast<unsigned>(msg.wParam), false);
            break;
        default:
            break;
    }
}

void MouseMessageTaken(const MSG& msg) {
    BYTE* keys = Input().thread;
    switch (msg.message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
            SetKey(keys, VK_LBUTTON, true);
            break;
        case WM_LBUTTONUP:
        case WM_NCLBUTTONUP:
            SetKey(keys, VK_LBUTTON, false);
            break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_NCRBUTTONDOWN:
        case WM_NCRBUTTONDBLCLK:
            SetKey(keys, VK_RBUTTON, true);
            break;
        case WM_RBUTTONUP:
        case WM_NCRBUTTONUP:
            SetKey(keys, VK_RBUTTON, false);
            break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
        case WM_NCMBUTTONDOWN:
        case WM_NCMBUTTONDBLCLK:
            SetKey(keys, VK_MBUTTON, true);
            break;
        case WM_MBUTTONUP:
        case WM_NCMBUTTONUP:
            SetKey(keys, VK_MBUTTON, false);
            break;
        default:
            break;
    }
}

DWORD MouseKeyFlags() {
    const BYTE* keys = Input().async;
    DWORD flags = 0;
    if (KeyIsDown(keys, VK_LBUTTON)) flags |= MK_LBUTTON;
    if (KeyIsDown(keys, VK_RBUTTON)) flags |= MK_RBUTTON;
    if (KeyIsDown(keys, VK_MBUTTON)) flags |= MK_MBUTTON;
    if (KeyIsDown(keys, VK_SHIFT)) flags |= MK_SHIFT;
    if (KeyIsDown(keys, VK_CONTROL)) flags |= MK_CONTROL;
    return flags;
}

HCURSOR CurrentCursorHandle() {
    return Input().shape;
}

}  // namespace winhost::user

namespace winhost {

using namespace winhost::user;

void InjectKey(unsigned virtualKey, bool down) {
    virtualKey &= 0xFF;
    if (!virtualKey) return;
    BYTE* keys = Input().async;
    bool wasDown = KeyIsDown(keys, virtualKey);
    SetKey(keys, virtualKey, down);
    unsigned vk = GenericKey(virtualKey);
    bool alt = KeyIsDown(keys, VK_MENU);
    bool ctrl = KeyIsDown(keys, VK_CONTROL);
    unsigned scan = ScanCode(virtualKey);
    LPARAM lParam = 1 | static_cast<LPARAM>((scan & 0xFF) << 16);
    if (scan & 0x100) lParam |= 1L << 24;
    bool system = (alt && !ctrl) || vk == VK_F10 || vk == VK_MENU;
    if (alt && down) lParam |= 1L << 29;
    if (alt && !down && vk != VK_MENU) lParam |= 1L << 29;
    if (down ? wasDown : true) lParam |= 1L << 30;
    if (!down) lParam |= static_cast<LPARAM>(1UL << 31);
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    Queue(message, vk, static_cast<LPARAM>(static_cast<DWORD>(lParam)), QS_KEY);
}

void InjectChar(unsigned char character) {
    Queue(WM_CHAR, character, 1, QS_KEY);
}

void InjectText(const char* text) {
    if (!text) return;
    for (const char* p = text; *p; ++p) {
        auto c = static_cast<unsigned char>(*p);
        if (c == '\n') c = '\r';
        unsigned vk = 0;
        bool shift = false;
        if (!KeyOfChar(c, &vk, &shift)) {
            InjectChar(c);
            continue;
        }
        bool shiftHeld = KeyIsDown(Input().async, VK_SHIFT);
        if (shift && !shiftHeld) InjectKey(VK_SHIFT, true);
        InjectKey(vk, true);
        InjectKey(vk, false);
        if (shift && !shiftHeld) InjectKey(VK_SHIFT, false);
    }
}

void InjectMouseMove(int x, int y) {
    Cursor() = Clamp(x, y);
    Queue(WM_MOUSEMOVE, MouseKeyFlags(), 0, QS_MOUSEMOVE);
}

void InjectButton(int button, bool down, int x, int y) {
    POINT p = Clamp(x, y);
    POINT& cursor = Cursor();
    if (p.x != cursor.x || p.y != cursor.y) InjectMouseMove(p.x, p.y);
    if (Input().swapped && button != 2) button = 1 - button;
    static const unsigned keys[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    static const UINT downs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    if (button < 0 || button > 2) return;
    SetKey(Input().async, keys[button], down);
    Queue(down ? downs[button] : downs[button] + 1, MouseKeyFlags(), 0, QS_MOUSEBUTTON);
}

bool CursorVisible() {
    InputState& in = Input();
    return in.shape != nullptr && in.showCount >= 0;
}

}  // namespace winhost

using namespace winhost::user;

extern "C" {

SHORT WINAPI GetKeyState(int virtualKey) {
    BYTE k = Input().thread[virtualKey & 0xFF];
    return static_cast<SHORT>(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

SHORT WINAPI GetAsyncKeyState(int virtualKey) {
    return static_cast<SHORT>((Input().async[virtualKey & 0xFF] & 0x80) ? 0x8000 : 0);
}

BOOL WINAPI GetKeyboardState(LPBYTE state) {
    if (!state) return FALSE;
    std::memcpy(state, Input().thread, 256);
    return TRUE;
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
    if (!point) return FALSE;
    *point = Cursor();
    return TRUE;
}

// Moves the pointer (clamped to the screen) without making a mouse message: only input
// from outside makes those.
BOOL WINAPI SetCursorPos(int x, int y) {
    Cursor() = Clamp(x, y);
    return TRUE;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
    InputState& in = Input();
    HCURSOR old = in.shapeSet ? in.shape : LoadCursorA(nullptr, IDC_ARROW);
    in.shape = cursor;
    in.shapeSet = true;
    return old;
}

HCURSOR WINAPI GetCursor(void) {
    InputState& in = Input();
    return in.shapeSet ? in.shape : LoadCursorA(nullptr, IDC_ARROW);
}

int WINAPI ShowCursor(BOOL show) {
    InputState& in = Input();
    in.showCount += show ? 1 : -1;
    return in.showCount;
}

// The system's cursors (IDC_ARROW and the others); a program's own cursor resources are
// not kept, and give NULL.
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (instance || !IS_INTRESOURCE(name)) return nullptr;
    auto id = reinterpret_cast<uintptr_t>(name);
    for (SystemCursor& c : systemCursors)
        if (c.id == id) return reinterpret_cast<HCURSOR>(&c);
    return nullptr;
}

HCURSOR WINAPI LoadCursor(HINSTANCE instance, LPCSTR name) {
    return LoadCursorA(instance, name);
}

BOOL WINAPI ClipCursor(const RECT* rect) {
    InputState& in = Input();
    in.clip = rect != nullptr;
    if (rect) in.clipRect = *rect;
    Cursor() = Clamp(Cursor().x, Cursor().y);
    return TRUE;
}

BOOL WINAPI SwapMouseButton(BOOL swap) {
    InputState& in = Input();
    BOOL old = in.swapped ? TRUE : FALSE;
    in.swapped = swap != 0;
    return old;
}

UINT WINAPI GetDoubleClickTime(void) {
    return 500;
}

// Posts the character of a key press (WM_CHAR, or WM_SYSCHAR with Alt) for the key state of
// the moment the key message was taken.
BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
    int c = CharOf(static_cast<unsigned>(msg->wParam), Input().thread);
    if (!c) return FALSE;
    bool system = msg->message == WM_SYSKEYDOWN && (msg->lParam & (1L << 29));
    Post(msg->hwnd, system ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(c), msg->lParam);
    return TRUE;
}

}  // extern "C"
