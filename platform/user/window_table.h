// The user area's state: classes, windows, the message queue, timers, focus and activation.
// One thread runs the programs, so the state is plain data reached through UserState().
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <win/user.h>
#include <winhost/visibility.h>

namespace winhost::user {

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    std::vector<uint8_t> extra;
    // Registered by winhost itself (no instance, its procedure inside winhost): survives a
    // machine reset, and its windows are logged by their own transcript lines (dialogs,
    // message boxes).
    bool system = false;
};

struct Window {
    HWND handle = nullptr;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // child windows: the parent; top-level: null
    HWND owner = nullptr;   // top-level windows: the owner, or null
    HINSTANCE instance = nullptr;
    HMENU menu = nullptr;  // top-level: the menu bar
    UINT_PTR id = 0;       // child: the control id
    LONG_PTR userData = 0;
    std::string text;
    RECT rect{};    // window rectangle in the parent's client coordinates
                    // (top-level: screen)
    RECT client{};  // client rectangle relative to the window's top-left corner
    std::vector<uint8_t> extra;
    std::vector<HWND> children;  // z-order, top first
    HMENU systemMenu = nullptr;
    bool topmost = false;  // in the top-most band (its own style or its owner's)
    bool needsPaint = false;
    bool needsErase = false;
    RECT update{};  // client coordinates
    bool destroying = false;
    bool ncActive = false;
    bool foreign = false;  // a window of another program a test declared
    std::string foreignProgram;
};

// One input event waiting in the queue; its window is chosen when it is taken.
struct InputEvent {
    UINT message = 0;   // WM_KEYDOWN..WM_SYSKEYUP (as made), WM_CHAR, WM_MOUSEMOVE,
                        // WM_LBUTTONDOWN..WM_MBUTTONUP
    WPARAM wParam = 0;  // keys: the virtual key; mouse: the MK_ flags
    LPARAM lParam = 0;  // keys: repeat count, scan code and flags
    POINT pt{};         // screen position of the cursor
    DWORD time = 0;
    uint64_t serial = 0;  // tells equal events apart
};

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT period = 0;
    TIMERPROC proc = nullptr;
    uint64_t due = 0;
    uint64_t order = 0;     // creation order, for timers due at the same time
    bool reported = false;  // its expiry was reported by the queue status
};

struct State {
    std::vector<std::unique_ptr<WindowClass>> classes;
    std::map<uintptr_t, std::unique_ptr<Window>> windows;
    std::vector<HWND> topLevels;  // z-order, top first
    uintptr_t nextHandle = 0x1000;
    HWND desktop = nullptr;

    std::deque<MSG> posted;
    std::deque<InputEvent> input;
    bool quitPosted = false;
    int quitCode = 0;
    DWORD newBits = 0;  // QS_ bits that arrived since the queue was last asked
    uint64_t lastStatusTime = 0;
    uint64_t inputSerial = 0;
    MSG current{};  // last message taken from the queue (GetMessagePos/Time)

    std::vector<Timer> timers;
    uint64_t timerOrder = 0;
    UINT_PTR nextThreadTimer = 0x7F00;

    HWND active = nullptr;
    HWND focus = nullptr;
    HWND capture = nullptr;
    bool appActive = false;

    // Double clicks: the last button press.
    UINT lastDownMessage = 0;
    HWND lastDownWindow = nullptr;
    DWORD lastDownTime = 0;
    POINT lastDownPt{};
};

State& UserState();

// Classes (window_class.cpp).
WindowClass* LookupClass(LPCSTR className, HINSTANCE instance);
std::string ClassNameText(LPCSTR className);
ATOM RegisterAtomText(const std::string& text);

Window* FindWindowObject(HWND handle);
// The window, or null for a handle that is not a window of this machine.
inline Window* W(HWND handle) {
    return FindWindowObject(handle);
}

// The top-level window a window belongs to (itself when it is top-level).
HWND RootWindow(HWND window);
// Screen position of the window's top-left corner and of its client area's.
POINT WindowOrigin(const Window& w);
POINT ClientOrigin(const Window& w);
RECT ScreenWindowRect(const Window& w);
RECT ScreenClientRect(const Window& w);
bool IsVisibleUp(const Window& w);  // it and every parent have WS_VISIBLE

// The client rectangle DefWindowProc gives a window of this style (relative to the window).
RECT DefaultClientRect(const RECT& windowRect, DWORD style, DWORD exStyle, bool menu);
// Sets the window's client rectangle to what its procedure answers to WM_NCCALCSIZE.
void CalcClient(Window& w);
// Puts a top-level window at the top of its band of the z-order: top-most windows above all
// others (window_position.cpp).
void InsertTopLevel(Window& w);
// Takes the handle out of a list of windows (the z-order, a window's children).
void EraseFrom(std::vector<HWND>& list, HWND handle);

// Activation, focus and capture (activation.cpp).
bool ActivateWindow(HWND window, int how, bool force);
WINHOST_TREE_CALL bool DeactivateApplication(bool force);
void ForgetWindowFocus(HWND window);  // focus, capture and activation leave a dying window

// Painting (paint.cpp).
void InvalidateWindow(Window& w, const RECT* clientRect, bool erase, bool children);
bool AnyPaintPending(HWND filter);
HWND PaintCandidate(HWND filter);

// Timers (timer.cpp).
void KillWindowTimers(HWND window);
// The first timer due now whose window matches the filter, or null.
Timer* DueTimer(HWND filter, uint64_t now);
// Earliest due time of a timer whose window matches the filter; UINT64_MAX when none.
WINHOST_TREE_CALL uint64_t NextTimerDue(HWND filter);

// Messages (message_queue.cpp).
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool FilterMatches(HWND filter, HWND window);
void DropWindowMessages(HWND window);
void NoteArrived(DWORD qsBits);

// Input (input.cpp): the thread's key state when a message is taken, double clicks.
void KeyMessageTaken(const MSG& msg);
void MouseMessageTaken(const MSG& msg);
DWORD MouseKeyFlags();
HCURSOR CurrentCursorHandle();

// Hooks (hooks.cpp): true when a WH_KEYBOARD hook discards the key message.
bool KeyboardHookEats(const MSG& msg);
// The WH_GETMESSAGE chain sees (and may change) each message GetMessage or PeekMessage hands out.
void CallGetMessageHook(MSG* msg, bool removed);

// Menus (menu.cpp).
void DestroyWindowMenus(Window& w);
bool MenuExists(HMENU menu);

// Procedure values that fit a 32-bit window long (GWL_WNDPROC on a 64-bit host).
LONG ProcToLong(WNDPROC proc);
WNDPROC LongToProc(LONG_PTR value);

// Windows of other programs declared by tests (window.cpp).
WINHOST_TREE_CALL HWND CreateForeignWindow(const std::string& program, const std::string& className,
                                           const std::string& title, HMENU menu);
WINHOST_TREE_CALL void DestroyForeignWindows(const std::string& program);

// Makes the n-th MakeProcInstance from now (1 = the next) return NULL; 0 turns it off
// (hooks.cpp).
WINHOST_TREE_CALL void SetProcInstanceFailure(int n);

std::string Upper(std::string text);
bool EqualNoCase(const std::string& a, const std::string& b);

}  // namespace winhost::user
