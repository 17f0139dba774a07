// Hook chains (the newest hook is called first and passes the call on), and procedure
// instances.
#include <algorithm>
#include <memory>

#include <winhost/hooks.h>
#include <winhost/machine.h>
#include <winhost/testing_user.h>

#include "user/window_table.h"

namespace winhost::user {
namespace {

struct Hook {
    HHOOK handle;
    int id;
    HOOKPROC proc;
    bool removed = false;
};

struct HookState {
    std::vector<Hook> chain;  // newest first
    uintptr_t nextHandle = 0x6000;
    int calling = 0;  // hooks running; removed ones are swept when none is
    int failProcInstanceIn = 0;
};

HookState& Hooks() {
    static HookState state;
    return state;
}

ResetHook resetHooks([] { Hooks() = HookState{}; });

void Sweep() {
    HookState& hooks = Hooks();
    if (hooks.calling) return;
    auto& chain = hooks.chain;
    chain.erase(std::remove_if(chain.begin(), chain.end(), [](const Hook& h) { return h.removed; }),
                chain.end());
}

// The first live hook of the chain after `after` (or the first of all for null).
const Hook* NextHook(int id, HHOOK after) {
    auto& chain = Hooks().chain;
    size_t i = 0;
    if (after) {
        while (i < chain.size() && chain[i].handle != after) ++i;
        if (i == chain.size()) return nullptr;
        id = chain[i].id;
        ++i;
    }
    for (; i < chain.size(); ++i)
        if (!chain[i].removed && chain[i].id == id) return &chain[i];
    return nullptr;
}

LRESULT CallHook(const Hook* hook, int code, WPARAM wParam, LPARAM lParam) {
    if (!hook) return 0;
    HOOKPROC proc = hook->proc;
    HookState& hooks = Hooks();
    ++hooks.calling;
    LRESULT result = proc(code, wParam, lParam);
    --hooks.calling;
    Sweep();
    return result;
}

HHOOK Install(int id, HOOKPROC proc) {
    if (!proc) return nullptr;
    // The chains winhost calls; a hook of another kind would never run, so it is refused.
    if (id != WH_MSGFILTER && id != WH_SYSMSGFILTER && id != WH_KEYBOARD && id != WH_GETMESSAGE)
        return nullptr;
    HookState& hooks = Hooks();
    Hook hook{reinterpret_cast<HHOOK>(hooks.nextHandle), id, proc};
    hooks.nextHandle += 4;
    hooks.chain.insert(hooks.chain.begin(), hook);
    return hook.handle;
}

}  // namespace

bool KeyboardHookEats(const MSG& msg) {
    const Hook* first = NextHook(WH_KEYBOARD, nullptr);
    if (!first) return false;
    return CallHook(first, HC_ACTION, msg.wParam, msg.lParam) != 0;
}

void CallGetMessageHook(MSG* msg, bool removed) {
    const Hook* first = NextHook(WH_GETMESSAGE, nullptr);
    if (!first) return;
    CallHook(first, HC_ACTION, removed ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(msg));
}

}  // namespace winhost::user

namespace winhost {

bool CallMessageFilter(MSG* msg, int code) {
    using namespace winhost::user;
    if (!msg) return false;
    auto lParam = reinterpret_cast<LPARAM>(msg);
    if (const Hook* system = NextHook(WH_SYSMSGFILTER, nullptr))
        if (CallHook(system, code, 0, lParam)) return true;
    if (const Hook* first = NextHook(WH_MSGFILTER, nullptr))
        return CallHook(first, code, 0, lParam) != 0;
    return false;
}

void user::SetProcInstanceFailure(int n) {
    Hooks().failProcInstanceIn = n < 0 ? 0 : n;
}

}  // namespace winhost

using namespace winhost::user;

extern "C" {

HHOOK WINAPI SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE, DWORD) {
    return Install(idHook, proc);
}

HHOOK WINAPI SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE instance, DWORD threadId) {
    return SetWindowsHookExA(idHook, proc, instance, threadId);
}

// The 16-bit form. The value it returns is what the hook hands back to DefHookProc (or
// CallNextHookEx) to pass a call on, so both pairs of calls work with it.
HHOOK WINAPI SetWindowsHook(int idHook, HOOKPROC proc) {
    return Install(idHook, proc);
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK hook) {
    for (Hook& h : Hooks().chain)
        if (h.handle == hook && !h.removed) {
            h.removed = true;
            Sweep();
            return TRUE;
        }
    return FALSE;
}

BOOL WINAPI UnhookWindowsHook(int idHook, HOOKPROC proc) {
    for (Hook& h : Hooks().chain)
        if (h.id == idHook && h.proc == proc && !h.removed) {
            h.removed = true;
            Sweep();
            return TRUE;
        }
    return FALSE;
}

LRESULT WINAPI CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    if (!hook) return 0;
    return CallHook(NextHook(0, hook), code, wParam, lParam);
}

LRESULT WINAPI DefHookProc(int code, WPARAM wParam, LPARAM lParam, HHOOK* nextHook) {
    if (!nextHook) return 0;
    return CallNextHookEx(*nextHook, code, wParam, lParam);
}

BOOL WINAPI CallMsgFilterA(LPMSG msg, int code) {
    return winhost::CallMessageFilter(msg, code) ? TRUE : FALSE;
}

BOOL WINAPI CallMsgFilter(LPMSG msg, int code) {
    return CallMsgFilterA(msg, code);
}

FARPROC WINAPI MakeProcInstance(FARPROC proc, HINSTANCE) {
    HookState& hooks = Hooks();
    if (hooks.failProcInstanceIn > 0 && --hooks.failProcInstanceIn == 0) return nullptr;
    return proc;
}

void WINAPI FreeProcInstance(FARPROC) {}

}  // extern "C"
