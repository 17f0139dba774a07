// The thread's message queue. GetMessage and PeekMessage take, in Windows' order: posted
// messages, the quit message, input (keys and mouse, its window chosen as it is taken),
// WM_PAINT for a window that needs painting, then WM_TIMER for a timer whose time has come.
#include <algorithm>
#include <cstdlib>

#include <winhost/clock.h>
#include <winhost/desktop.h>
#include <winhost/hooks.h>
#include <winhost/profiles.h>

#include "user/idle_look.h"
#include "user/mouse_target.h"
#include "user/window_table.h"

namespace winhost::user {
namespace {

DWORD Now32() {
    return static_cast<DWORD>(ClockNow());
}

bool InRange(UINT message, UINT low, UINT high) {
    if (low == 0 && high == 0) return true;
    return message >= low && message <= high;
}

DWORD InputBits(UINT message) {
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST) return QS_KEY;
    if (message == WM_MOUSEMOVE) return QS_MOUSEMOVE;
    return QS_MOUSEBUTTON;
}

DWORD PresentBits() {
    State& state = UserState();
    DWORD bits = 0;
    if (!state.posted.empty() || state.quitPosted) bits |= QS_POSTMESSAGE;
    for (const InputEvent& e : state.input) bits |= InputBits(e.message);
    if (AnyPaintPending(nullptr)) bits |= QS_PAINT;
    uint64_t now = ClockNow();
    for (const Timer& t : state.timers)
        if (t.due <= now) bits |= QS_TIMER;
    return bits;
}

// Procedures handed out as 32-bit window longs.
std::vector<WNDPROC>& ProcTable() {
    static std::vector<WNDPROC> table;
    return table;
}
constexpr LONG kProcTag = 0x7FFF0000;

// Makes the message that an input event becomes for the window it reaches now; false when
// it reaches no window of this program (it is then dropped), or when `eaten` says a
// mouse activation swallowed it.
bool Resolve(const InputEvent& e, HWND filter, UINT low, UINT high, bool remove, MSG* out,
             bool* drop) {
    State& state = UserState();
    *drop = false;
    MSG m{};
    m.time = e.time;
    m.pt = e.pt;
    m.wParam = e.wParam;
    m.lParam = e.lParam;
    m.message = e.message;
    if (e.message >= WM_KEYFIRST && e.message <= WM_KEYLAST) {
        HWND target = state.focus;
        if (!target || !W(target)) {
            // With no focus the active window gets the keys as system keys.
            target = state.active;
            if (m.message == WM_KEYDOWN) m.message = WM_SYSKEYDOWN;
            if (m.message == WM_KEYUP) m.message = WM_SYSKEYUP;
            if (m.message == WM_CHAR) m.message = WM_SYSCHAR;
        }
        if (!target || !W(target)) {
            *drop = true;
            return false;
        }
        m.hwnd = target;
        if (!FilterMatches(filter, target) || !InRange(m.message, low, high)) return false;
        *out = m;
        return true;
    }

    // The capture takes every mouse event as a client event; otherwise the window under
    // the point does, as its hit test answered.
    HWND target = state.capture;
    LRESULT hit = HTCLIENT;
    UINT message = e.message;
    bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
    if (!target || !W(target)) {
        MouseTarget under = MouseTargetAt(e.pt);
        target = under.window;
        hit = under.hit;
        Window* w = W(target);
        Window* root = W(RootWindow(target));
        if (root && (root->style & WS_DISABLED) && !root->foreign) {
            if (down && remove) ActivateEnabledPopup(root->handle);
            *drop = true;
            return false;
        }
        if (!w || w->foreign || !root || target == state.desktop || hit == HTERROR) {
            *drop = true;
            return false;
        }
    }
    if (down && W(target) && W(target)->cls && (W(target)->cls->style & CS_DBLCLKS) &&
        state.lastDownMessage == message && state.lastDownWindow == target &&
        e.time - state.lastDownTime <= GetDoubleClickTime() &&
        std::abs(e.pt.x - state.lastDownPt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
        std::abs(e.pt.y - state.lastDownPt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2)
        message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    bool client = hit == HTCLIENT;
    m.hwnd = target;
    if (client) {
        m.message = message;
        POINT p = e.pt;
        ScreenToClient(target, &p);
        m.lParam = MAKELPARAM(p.x, p.y);
    } else {
        m.message = message - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
        m.wParam = static_cast<WPARAM>(hit);
        m.lParam = MAKELPARAM(e.pt.x, e.pt.y);
    }
    if (!FilterMatches(filter, target) || !InRange(m.message, low, high)) return false;
    if (remove) {
        Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, message));
        if (down && W(target)) {
            state.lastDownMessage = message == e.message ? message : 0;
            state.lastDownWindow = target;
            state.lastDownTime = e.time;
            state.lastDownPt = e.pt;
            HWND root = RootWindow(target);
            if (root != state.active) {
                LRESULT how = Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                                   MAKELPARAM(hit, message));
                if (how != MA_NOACTIVATE && how != MA_NOACTIVATEANDEAT)
                    ActivateWindow(root, WA_CLICKACTIVE, true);
                if (how == MA_ACTIVATEANDEAT || how == MA_NOACTIVATEANDEAT) {
                    *drop = true;
                    return false;
                }
            }
        }
        if (!W(target)) {
            *drop = true;
            return false;
        }
    }
    *out = m;
    return true;
}

void EraseInput(uint64_t serial) {
    auto& input = UserState().input;
    auto at = std::find_if(input.begin(), input.end(),
                           [serial](const InputEvent& x) { return x.serial == serial; });
    if (at != input.end()) input.erase(at);
}

bool Fetch(MSG* msg, HWND filter, UINT low, UINT high, bool remove) {
    State& state = UserState();
    // Posted messages.
    for (size_t i = 0; i < state.posted.size(); ++i) {
        const MSG& m = state.posted[i];
        if (!InRange(m.message, low, high)) continue;
        if (filter == reinterpret_cast<HWND>(-1) ? m.hwnd != nullptr
                                                 : (filter && !FilterMatches(filter, m.hwnd)))
            continue;
        *msg = m;
        if (remove) state.posted.erase(state.posted.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    if (state.quitPosted && (!filter || filter == reinterpret_cast<HWND>(-1))) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = static_cast<WPARAM>(state.quitCode);
        msg->time = Now32();
        GetCursorPos(&msg->pt);
        if (remove) state.quitPosted = false;
        return true;
    }
    // Input.
    for (size_t i = 0; i < state.input.size();) {
        InputEvent e = state.input[i];
        MSG m;
        bool drop = false;
        bool got = Resolve(e, filter == reinterpret_cast<HWND>(-1) ? nullptr : filter, low, high,
                           remove, &m, &drop);
        if (filter == reinterpret_cast<HWND>(-1)) got = false;
        if (drop) {
            // Resolve may have run window procedures that changed the queue.
            EraseInput(e.serial);
            continue;
        }
        if (!got) {
            ++i;
            continue;
        }
        if (remove) {
            EraseInput(e.serial);
            if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) {
                KeyMessageTaken(m);
                if (KeyboardHookEats(m)) {
                    i = 0;
                    continue;
                }
            } else {
                MouseMessageTaken(m);
            }
        }
        *msg = m;
        return true;
    }
    HWND paintFilter = filter == reinterpret_cast<HWND>(-1) ? nullptr : filter;
    if (filter != reinterpret_cast<HWND>(-1) && InRange(WM_PAINT, low, high)) {
        if (HWND window = PaintCandidate(paintFilter)) {
            *msg = MSG{};
            msg->hwnd = window;
            msg->message = WM_PAINT;
            msg->time = Now32();
            GetCursorPos(&msg->pt);
            return true;
        }
    }
    if (InRange(WM_TIMER, low, high)) {
        uint64_t now = ClockNow();
        if (Timer* t = DueTimer(filter, now)) {
            *msg = MSG{};
            msg->hwnd = t->window;
            msg->message = WM_TIMER;
            msg->wParam = t->id;
            msg->lParam = reinterpret_cast<LPARAM>(t->proc);
            msg->time = static_cast<DWORD>(now);
            GetCursorPos(&msg->pt);
            if (remove) {
                t->due = now + t->period;
                t->reported = false;
            }
            return true;
        }
    }
    return false;
}

void Taken(const MSG& msg) {
    State& state = UserState();
    state.current = msg;
    state.newBits = 0;
}

}  // namespace

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(window);
    if (!w || !w->proc) return 0;
    return w->proc(window, message, wParam, lParam);
}

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = Now32();
    GetCursorPos(&m.pt);
    UserState().posted.push_back(m);
    NoteArrived(QS_POSTMESSAGE);
}

// A window filter takes the window's own messages and those of its children.
bool FilterMatches(HWND filter, HWND window) {
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(-1)) return window == nullptr;
    return window == filter || IsChild(filter, window);
}

void DropWindowMessages(HWND window) {
    auto& posted = UserState().posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(),
                                [window](const MSG& m) { return m.hwnd == window; }),
                 posted.end());
}

void NoteArrived(DWORD bits) {
    UserState().newBits |= bits;
    NoteQueueChanged();
}

LONG ProcToLong(WNDPROC proc) {
    if (!proc) return 0;
    auto& table = ProcTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == proc) return kProcTag + static_cast<LONG>(i);
    table.push_back(proc);
    return kProcTag + static_cast<LONG>(table.size() - 1);
}

WNDPROC LongToProc(LONG_PTR value) {
    auto& table = ProcTable();
    if (value >= kProcTag && value - kProcTag < static_cast<LONG_PTR>(table.size()))
        return table[static_cast<size_t>(value - kProcTag)];
    return nullptr;
}

// Waits until something may be in the queue: the desktop jumps virtual time to the next
// timer or scripted event, or sleeps in real time.
void WaitForWork(HWND filter, UINT low, UINT high) {
    // The program waits for input: the profile files it changed are rewritten now.
    FlushProfiles();
    uint64_t deadline = UINT64_MAX;
    if (InRange(WM_TIMER, low, high))
        deadline = NextTimerDue(filter == reinterpret_cast<HWND>(-1) ? nullptr : filter);
    // Time always moves on while the thread waits, so a wait always ends.
    uint64_t now = ClockNow();
    if (deadline <= now) deadline = now + 1;
    CurrentDesktop().Wait(deadline);
}

// What every program-visible look at the queue does first: virtual time moves by one step
// (delivering scripted input that has come due); a real window desktop is asked for input,
// after a wait for the next millisecond when the look repeats an empty one.
void QueueLook() {
    NoteMessageLoop();  // its writes can wait for the loop's next turn
    IdleBeforeLook();
}

}  // namespace winhost::user

using namespace winhost::user;

extern "C" {

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == HWND_BROADCAST) {
        for (HWND handle : std::vector<HWND>(UserState().topLevels))
            if (Window* w = W(handle); w && !w->foreign) Send(handle, message, wParam, lParam);
        return 0;
    }
    return Send(window, message, wParam, lParam);
}

LRESULT WINAPI SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(window, message, wParam, lParam);
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == HWND_BROADCAST) {
        for (HWND handle : UserState().topLevels)
            if (Window* w = W(handle); w && !w->foreign) Post(handle, message, wParam, lParam);
        return TRUE;
    }
    if (window) {
        Window* w = W(window);
        if (!w || w->foreign) return FALSE;
    }
    Post(window, message, wParam, lParam);
    return TRUE;
}

BOOL WINAPI PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessageA(window, message, wParam, lParam);
}

BOOL WINAPI PostThreadMessage(DWORD, UINT message, WPARAM wParam, LPARAM lParam) {
    Post(nullptr, message, wParam, lParam);
    return TRUE;
}

BOOL WINAPI PostAppMessage(HTASK, UINT message, WPARAM wParam, LPARAM lParam) {
    Post(nullptr, message, wParam, lParam);
    return TRUE;
}

void WINAPI PostQuitMessage(int exitCode) {
    State& state = UserState();
    state.quitPosted = true;
    state.quitCode = exitCode;
    NoteArrived(QS_POSTMESSAGE);
}

BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT low, UINT high) {
    if (!msg) return -1;
    if (window && window != reinterpret_cast<HWND>(-1) && !W(window)) return -1;
    for (;;) {
        if (Fetch(msg, window, low, high, true)) {
            winhost::CommitHeldProfiles();  // a turn of the loop: other programs see them
            Taken(*msg);
            CallGetMessageHook(msg, true);
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        WaitForWork(window, low, high);
    }
}

BOOL WINAPI GetMessage(LPMSG msg, HWND window, UINT low, UINT high) {
    return GetMessageA(msg, window, low, high);
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT low, UINT high, UINT remove) {
    QueueLook();
    MSG local;
    if (!msg) msg = &local;
    bool found = Fetch(msg, window, low, high, (remove & PM_REMOVE) != 0);
    NoteLookResult(found);
    if (!found) {
        winhost::FlushProfiles();  // nothing to do for the program: as good a moment as a wait
        return FALSE;
    }
    winhost::CommitHeldProfiles();
    Taken(*msg);
    CallGetMessageHook(msg, (remove & PM_REMOVE) != 0);
    return TRUE;
}

BOOL WINAPI PeekMessage(LPMSG msg, HWND window, UINT low, UINT high, UINT remove) {
    return PeekMessageA(msg, window, low, high, remove);
}

BOOL WINAPI WaitMessage(void) {
    MSG msg;
    while (!Fetch(&msg, nullptr, 0, 0, false)) WaitForWork(nullptr, 0, 0);
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    if ((msg->message == WM_TIMER || msg->message == WM_SYSTIMER) && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, msg->message, msg->wParam, static_cast<DWORD>(winhost::ClockNow()));
        return 0;
    }
    if (!msg->hwnd) return 0;
    return Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT WINAPI DispatchMessage(const MSG* msg) {
    return DispatchMessageA(msg);
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam,
                               LPARAM lParam) {
    if (WNDPROC real = LongToProc(reinterpret_cast<LONG_PTR>(proc))) proc = real;
    if (!proc) return 0;
    return proc(window, message, wParam, lParam);
}

LRESULT WINAPI CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam,
                              LPARAM lParam) {
    return CallWindowProcA(proc, window, message, wParam, lParam);
}

// Every message here is sent by the same thread that receives it.
BOOL WINAPI InSendMessage(void) {
    return FALSE;
}

DWORD WINAPI GetMessagePos(void) {
    const MSG& m = UserState().current;
    return static_cast<DWORD>(MAKELONG(m.pt.x, m.pt.y));
}

LONG WINAPI GetMessageTime(void) {
    return static_cast<LONG>(UserState().current.time);
}

// High word: what is in the queue now; low word: what arrived since the queue was last
// asked (by this call for the kinds it asks about, or by GetMessage / PeekMessage).
DWORD WINAPI GetQueueStatus(UINT flags) {
    QueueLook();
    State& state = UserState();
    uint64_t now = winhost::ClockNow();
    for (Timer& t : state.timers)
        if (t.due <= now && !t.reported) {
            t.reported = true;
            state.newBits |= QS_TIMER;
        }
    DWORD present = PresentBits();
    DWORD arrived = state.newBits & present;
    state.newBits &= ~flags;
    NoteLookResult((arrived & flags) != 0);
    return static_cast<DWORD>(MAKELONG(arrived & flags, present & flags));
}

BOOL WINAPI GetInputState(void) {
    QueueLook();
    bool input = false;
    for (const InputEvent& e : UserState().input) input |= e.message != WM_MOUSEMOVE;
    NoteLookResult(input);
    return input ? TRUE : FALSE;
}

}  // extern "C"
