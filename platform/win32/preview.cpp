// The preview: the program draws its hidden full-screen window into a picture of the
// screen's size (a DIB section behind a memory DC that GetDC hands out), and a thread of the
// layer's own keeps a child window of the given parent showing that picture scaled, 25
// times a second. The child lives on its own thread because a window whose parent belongs
// to another program shares that program's input queue: the program's own thread keeps its
// queue, its input checks and its busy steps (a wipe holds its context for a second)
// without the child ever waiting for it.
#include <windows.h>

#include <win/win32_preview.h>

#undef GetDC
#undef ReleaseDC

namespace {

constexpr UINT kPresentTimer = 1;
constexpr UINT kPresentPeriodMs = 40;
// After the parent went and the program was asked to close, how long its teardown may take.
constexpr DWORD kCloseGraceMs = 5000;
const char kChildClass[] = "win16PreviewPicture";

struct Preview {
    HWND parent = nullptr;
    char windowClass[64] = {};
    DWORD programThread = 0;
    // The picture, written by the program's thread, read by the child's.
    HDC memoryDc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    void* bits = nullptr;
    BITMAPINFO info = {};
    // GetDC calls on the previewed window not yet released: the DC's state is saved on the
    // first and restored on the last, as a window DC starts afresh each time.
    int held = 0;
    int savedState = 0;
    // The previewed window, once GetDC has seen it; read by the child's thread.
    HWND volatile shown = nullptr;
};

Preview* preview = nullptr;

bool IsPreviewed(HWND window) {
    if (preview == nullptr || window == nullptr) return false;
    if (window == preview->shown) return true;
    char name[64];
    if (GetClassNameA(window, name, sizeof name) == 0 ||
        lstrcmpiA(name, preview->windowClass) != 0 ||
        GetWindowThreadProcessId(window, nullptr) != preview->programThread)
        return false;
    preview->shown = window;
    return true;
}

void Present(HWND child, HDC dc) {
    RECT client;
    GetClientRect(child, &client);
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, preview->info.bmiHeader.biWidth,
                  -preview->info.bmiHeader.biHeight, preview->bits, &preview->info, DIB_RGB_COLORS,
                  SRCCOPY);
}

// The parent went (or is going): the program is asked to close, and ended if it has not
// within the grace period.
void CloseProgram() {
    HWND shown = preview->shown;
    if (shown != nullptr && IsWindow(shown))
        PostMessageA(shown, WM_CLOSE, 0, 0);
    else
        PostThreadMessageA(preview->programThread, WM_QUIT, 0, 0);
    Sleep(kCloseGraceMs);
    ExitProcess(0);
}

// Wine gives a window whose top-level window belongs to another program nothing to draw
// on: a child of the preview's window stays blank there. Under Wine the picture is a
// window of its own instead, owned by the preview window's top-level window (so it stays
// above it) and kept over the preview window's client area.
bool DrawsOnlyInOwnWindows() {
    HMODULE system = GetModuleHandleA("ntdll.dll");
    return system != nullptr && GetProcAddress(system, "wine_get_version") != nullptr;
}

bool overlay = false;

// The child (or overlay) over the parent's client area; hidden while the parent is.
void FollowParent(HWND shown) {
    RECT area;
    GetClientRect(preview->parent, &area);
    POINT at = {0, 0};
    if (overlay) ClientToScreen(preview->parent, &at);
    RECT now;
    GetWindowRect(shown, &now);
    POINT nowAt = {now.left, now.top};
    if (!overlay) ScreenToClient(preview->parent, &nowAt);
    if (nowAt.x != at.x || nowAt.y != at.y || now.right - now.left != area.right ||
        now.bottom - now.top != area.bottom)
        SetWindowPos(shown, nullptr, at.x, at.y, area.right, area.bottom,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    if (overlay) {
        const bool visible = IsWindowVisible(preview->parent) != FALSE;
        if (visible != (IsWindowVisible(shown) != FALSE))
            ShowWindow(shown, visible ? SW_SHOWNOACTIVATE : SW_HIDE);
    }
}

LRESULT CALLBACK ChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(child, &paint);
            Present(child, dc);
            EndPaint(child, &paint);
            return 0;
        }
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_TIMER: {
            if (!IsWindow(preview->parent)) {
                DestroyWindow(child);
                return 0;
            }
            FollowParent(child);
            HDC dc = ::GetDC(child);
            Present(child, dc);
            ::ReleaseDC(child, dc);
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(child, message, wParam, lParam);
    }
}

DWORD WINAPI ChildThread(void*) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ChildProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kChildClass;
    RegisterClassA(&windowClass);
    RECT area;
    GetClientRect(preview->parent, &area);
    // Disabled, so that clicks over the preview reach the parent's program.
    overlay = DrawsOnlyInOwnWindows();
    HWND shown;
    if (overlay) {
        POINT at = {0, 0};
        ClientToScreen(preview->parent, &at);
        shown = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kChildClass, "",
                                WS_POPUP | WS_DISABLED, at.x, at.y, area.right, area.bottom,
                                GetAncestor(preview->parent, GA_ROOT), nullptr, instance, nullptr);
        if (shown != nullptr && IsWindowVisible(preview->parent))
            ShowWindow(shown, SW_SHOWNOACTIVATE);
    } else {
        shown =
            CreateWindowExA(0, kChildClass, "", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0,
                            area.right, area.bottom, preview->parent, nullptr, instance, nullptr);
    }
    if (shown != nullptr) {
        SetTimer(shown, kPresentTimer, kPresentPeriodMs, nullptr);
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    }
    CloseProgram();
    return 0;
}

}  // namespace

extern "C" {

BOOL WINAPI win16_PreviewInto(HWND parent, LPCSTR windowClass) {
    if (preview != nullptr || parent == nullptr || !IsWindow(parent) || windowClass == nullptr ||
        lstrlenA(windowClass) >= 64)
        return FALSE;
    auto* made = new Preview;
    made->parent = parent;
    lstrcpyA(made->windowClass, windowClass);
    made->programThread = GetCurrentThreadId();

    // The picture: the screen's size in 32-bit pixels, top row first, black.
    BITMAPINFOHEADER& header = made->info.bmiHeader;
    header.biSize = sizeof header;
    header.biWidth = GetSystemMetrics(SM_CXSCREEN);
    header.biHeight = -GetSystemMetrics(SM_CYSCREEN);
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    HDC screen = ::GetDC(nullptr);
    made->memoryDc = CreateCompatibleDC(screen);
    made->bitmap = CreateDIBSection(screen, &made->info, DIB_RGB_COLORS, &made->bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (made->memoryDc == nullptr || made->bitmap == nullptr || made->bits == nullptr) {
        if (made->bitmap != nullptr) DeleteObject(made->bitmap);
        if (made->memoryDc != nullptr) DeleteDC(made->memoryDc);
        delete made;
        return FALSE;
    }
    made->previousBitmap = SelectObject(made->memoryDc, made->bitmap);
    preview = made;

    HANDLE thread = CreateThread(nullptr, 0, ChildThread, nullptr, 0, nullptr);
    if (thread == nullptr) return FALSE;
    CloseHandle(thread);
    return TRUE;
}

HDC WINAPI win16_GetDC(HWND window) {
    if (!IsPreviewed(window)) return ::GetDC(window);
    if (preview->held++ == 0) preview->savedState = SaveDC(preview->memoryDc);
    return preview->memoryDc;
}

int WINAPI win16_ReleaseDC(HWND window, HDC dc) {
    if (preview == nullptr || dc != preview->memoryDc) return ::ReleaseDC(window, dc);
    if (preview->held > 0 && --preview->held == 0) {
        if (preview->savedState != 0) RestoreDC(preview->memoryDc, preview->savedState);
        GdiFlush();
    }
    return 1;
}

}  // extern "C"
