// A small program written only against <win/windows.h>, with WinMain as its entry: it opens
// a window, counts the ticks of a 250 ms timer, and reacts to input:
// - a left click opens a small note window where the click was;
// - typed characters collect in the window's title, and RETURN opens a note window whose
//   width is ten pixels per character typed;
// - ESCAPE or closing the window ends the program; the exit code is the number of ticks.
// "hold N": the previous-instance check; exits 2 at once when another instance runs, else
// shows its window for N milliseconds and exits 1.
// "wait": a window and no timer, waiting for input that nobody gives.
#include <win/windows.h>

#include <cstring>

namespace {

HINSTANCE demoInstance;
HWND mainWindow;
int ticks;
int holdMs;
char typed[64];

// A note shows without taking the activation, so typing still reaches the main window.
void OpenNote(int x, int y, int width) {
    HWND note = CreateWindowEx(0, "UserDemoNote", "", WS_POPUP, x, y, width, 20, mainWindow, NULL,
                               demoInstance, NULL);
    if (note) ShowWindow(note, SW_SHOWNOACTIVATE);
}

LRESULT CALLBACK NoteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

LRESULT CALLBACK DemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            if (holdMs) {
                DestroyWindow(window);
                return 0;
            }
            ++ticks;
            return 0;
        case WM_LBUTTONDOWN: {
            POINT p = {(SHORT)LOWORD(lParam), (SHORT)HIWORD(lParam)};
            ClientToScreen(window, &p);
            OpenNote(p.x, p.y, 40);
            return 0;
        }
        case WM_CHAR: {
            size_t length = std::strlen(typed);
            if (wParam == '\r') {
                OpenNote(0, 200, 10 * (int)length);
                typed[0] = '\0';
            } else if (length + 1 < sizeof typed) {
                typed[length] = (char)wParam;
                typed[length + 1] = '\0';
            }
            SetWindowText(window, typed);
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            KillTimer(window, 1);
            PostQuitMessage(holdMs ? 1 : ticks);
            return 0;
        default:
            return DefWindowProc(window, message, wParam, lParam);
    }
}

bool Register(const char* name, WNDPROC proc) {
    WNDCLASS wc;
    std::memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = demoInstance;
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    wc.lpszClassName = name;
    return RegisterClass(&wc) != 0;
}

}  // namespace

int PASCAL WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int) {
    demoInstance = instance;
    bool wait = std::strcmp(commandLine, "wait") == 0;
    if (std::strncmp(commandLine, "hold ", 5) == 0) {
        if (previous) return 2;
        holdMs = 0;
        for (const char* p = commandLine + 5; *p >= '0' && *p <= '9'; ++p)
            holdMs = holdMs * 10 + (*p - '0');
        if (holdMs == 0) holdMs = 1;
    }
    if (!Register("UserDemo", DemoProc) || !Register("UserDemoNote", NoteProc)) return 3;
    mainWindow = CreateWindowEx(0, "UserDemo", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200, NULL,
                                NULL, instance, NULL);
    if (!mainWindow) return 4;
    if (!wait) SetTimer(mainWindow, 1, holdMs ? (UINT)holdMs : 250, NULL);
    MSG msg;
    while (GetMessage(&msg, NULL, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return (int)msg.wParam;
}
