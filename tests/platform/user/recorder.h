// A window class whose procedure writes down every message it gets (then lets
// DefWindowProc handle it), for the message-sequence tables.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <win/windows.h>
#include <winhost/clock.h>
#include <winhost/testing.h>

struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Seen& o) const {
        return window == o.window && message == o.message && wParam == o.wParam &&
               lParam == o.lParam;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Seen& s) {
    char text[96];
    std::snprintf(text, sizeof text, "{%p, 0x%04x, 0x%llx, 0x%llx}", (void*)s.window, s.message,
                  (unsigned long long)s.wParam, (unsigned long long)(DWORD)s.lParam);
    return out << text;
}

inline std::vector<Seen>& Log() {
    static std::vector<Seen> log;
    return log;
}

// A hook for a test to change what the procedure returns; unset: DefWindowProc.
inline std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>& Override() {
    static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> override;
    return override;
}

inline LRESULT CALLBACK RecordProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back({window, message, wParam, lParam});
    LRESULT result;
    if (Override() && Override()(window, message, wParam, lParam, &result)) return result;
    return DefWindowProc(window, message, wParam, lParam);
}

class RecorderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log().clear();
        Override() = nullptr;
        winhost::ClockSetVirtual(true);
        WNDCLASS wc;
        std::memset(&wc, 0, sizeof wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecordProc;
        wc.hInstance = Instance();
        wc.lpszClassName = "Recorder";
        ASSERT_NE(RegisterClass(&wc), 0);
    }
    void TearDown() override { Override() = nullptr; }

    static HINSTANCE Instance() { return (HINSTANCE)(uintptr_t)0x400; }

    HWND Make(DWORD style, int x, int y, int w, int h, HWND parent = NULL, DWORD ex = 0) {
        return CreateWindowEx(ex, "Recorder", "Recorder", style, x, y, w, h, parent,
                              (HMENU)(uintptr_t)(parent ? 100 : 0), Instance(), NULL);
    }

    // Every message taken from the queue now, translated and dispatched.
    void Pump() {
        MSG msg;
        while (PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    // The log without the messages a table does not look at.
    static std::vector<Seen> Only(const std::vector<UINT>& messages) {
        std::vector<Seen> kept;
        for (const Seen& s : Log())
            for (UINT m : messages)
                if (s.message == m) kept.push_back(s);
        return kept;
    }

    winhost::testing::TestMachine machine;
};
