// winhost's help window: a top-most window showing one topic of a help text, with a Close
// button; Escape or Enter close it too. Each help file has at most one window, which a new
// request for the file reuses.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

#include <win/user.h>
#include <win/gdi.h>
#include <winhost/help_text.h>
#include <winhost/machine.h>
#include <winhost/paths.h>

#include "user/dialog_manager.h"
#include "machine/regular_file.h"
#include "user/window_table.h"

namespace winhost {
namespace {

// Shows one help topic in a top-most popup. ShowHelpTopic finds and parses the file, reuses or
// creates its window, stores the topic's text and then shows the window; HelpProc paints from that
// stored text. Two maps hold the state: one from file name to window, one from window to text.
// Closing by button, key or CloseHelpTopic destroys the window, and WM_DESTROY clears both maps
// through Forget.
constexpr char kHelpClass[] = "WinhostHelp";
constexpr int kWidth = 420, kHeight = 280, kMargin = 10;
// Given to the Close button as its control id, and what WM_COMMAND looks for.
constexpr int kCloseId = IDCANCEL;

struct Shown {
    std::string text;
};

// Keyed by the name as the caller gave it, put through Key, not by the path it resolves to.
std::map<std::string, HWND>& WindowsByFile() {
    static std::map<std::string, HWND> windows;
    return windows;
}
std::map<HWND, Shown>& Texts() {
    static std::map<HWND, Shown> texts;
    return texts;
}
// Empties both maps together, so neither keeps a handle the other has lost; it destroys no windows
// itself.
ResetHook forgetHelpWindows([] {
    WindowsByFile().clear();
    Texts().clear();
});

// The file map is searched by value, because only the handle is known here. The loop must stop
// after the erase, which invalidates the iterator.
void Forget(HWND window) {
    Texts().erase(window);
    for (auto it = WindowsByFile().begin(); it != WindowsByFile().end(); ++it)
        if (it->second == window) {
            WindowsByFile().erase(it);
            break;
        }
}

LRESULT CALLBACK HelpProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            RECT r;
            GetClientRect(window, &r);
            r.left += kMargin;
            r.top += kMargin;
            r.right -= kMargin;
            // Leaves room for the Close button: in a client area 250 high the text ends at 210 and
            // the button starts at 250 - 10 - 23 = 217.
            r.bottom -= kMargin + 30;
            HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
            SetBkMode(dc, TRANSPARENT);
            // Uses find so that painting a window with no text stored yet draws none and adds no
            // entry.
            auto found = Texts().find(window);
            if (found != Texts().end())
                DrawText(dc, found->second.text.c_str(), int(found->second.text.size()), &r,
                         DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
            // The stock font must be out of the DC again before EndPaint gives the DC back.
            SelectObject(dc, old);
            EndPaint(window, &ps);
            dialogs::PaintDialogFrame(window, GetActiveWindow() == window);
            return 0;
        }
        // The frame and the caption with the topic's title, drawn as a dialog's are.
        case WM_NCPAINT:
            dialogs::PaintDialogFrame(window, GetActiveWindow() == window);
            return 0;
        case WM_NCACTIVATE:
            // wParam tells which state is coming, so it is used in place of GetActiveWindow.
            // Returning TRUE lets the change go ahead without the default caption drawing.
            dialogs::PaintDialogFrame(window, wParam != 0);
            return TRUE;
        case WM_SETTEXT: {
            // The new title is stored first, so that the frame is redrawn after the change.
            LRESULT result = DefWindowProcA(window, message, wParam, lParam);
            dialogs::PaintDialogFrame(window, GetActiveWindow() == window);
            return result;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == kCloseId) DestroyWindow(window);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE || wParam == VK_RETURN) {
                DestroyWindow(window);
                return 0;
            }
            break;
        case WM_DESTROY:
            Forget(window);
            return 0;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterHelpClass() {
    WNDCLASSA wc{};
    // Asks whether the class exists instead of keeping a flag, so it is registered again if it has
    // gone.
    if (GetClassInfoA(nullptr, kHelpClass, &wc)) return;
    wc.lpfnWndProc = HelpProc;
    wc.hInstance = nullptr;  // winhost's own class
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kHelpClass;
    RegisterClassA(&wc);
}

bool SameName(const std::string& a, const std::string& b) {
    return user::EqualNoCase(a, b);
}

// A plain name beside the program or in its share folder (matched without regard to case),
// then in the Windows directory; a name with a drive or folder through the drive map.
std::optional<std::filesystem::path> FindHelpFile(const std::string& name) {
    std::error_code error;
    if (name.empty() || name.size() > 259) return std::nullopt;
    // Any colon or slash makes the name a path, which skips the search and goes straight to
    // ResolvePath.
    if (name.find_first_of(":\\/") == std::string::npos) {
        std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        if (!error) {
            std::filesystem::path folder = program.parent_path();
            // For a program /opt/demo/bin/Game the stem becomes "game", and the folders searched
            // are /opt/demo/bin and then /opt/demo/share/game.
            std::string stem = program.stem().string();
            for (char& c : stem) c = char(std::tolower(static_cast<unsigned char>(c)));
            // Beside the program (a build tree), then in its installed share folder.
            for (const std::filesystem::path& place :
                 {folder, folder.parent_path() / "share" / stem})
                for (const auto& entry : std::filesystem::directory_iterator(place, error))
                    if (SameName(entry.path().filename().string(), name) &&
                        entry.is_regular_file(error))
                        return entry.path();
        }
        auto inWindows = ResolvePath(Config().windowsDirectory + "\\" + name, nullptr);
        if (inWindows && std::filesystem::is_regular_file(*inWindows, error)) return inWindows;
        return std::nullopt;
    }
    auto path = ResolvePath(name, nullptr);
    if (path && std::filesystem::is_regular_file(*path, error)) return path;
    return std::nullopt;
}

std::optional<HelpText> ReadHelpFile(const std::filesystem::path& path) {
    auto bytes = ReadRegularFile(path, kHelpTextLimit + 1);  // never a pipe or a device
    if (!bytes) return std::nullopt;
    return ParseHelpText(*bytes);
}

// Makes "game.hlp" and "GAME.HLP" share one window.
std::string Key(const std::string& file) {
    return user::Upper(file);
}

}  // namespace

bool ShowHelpTopic(const std::string& file, uint32_t context) {
    // Finding and reading come before any window is touched, so a failed request leaves an open
    // help window as it was.
    auto path = FindHelpFile(file);
    if (!path) return false;
    auto help = ReadHelpFile(*path);
    if (!help) return false;
    // May refer into help, which therefore has to live until the text is copied below.
    const HelpTopic& topic = TopicFor(*help, context);
    RegisterHelpClass();
    HWND window = nullptr;
    auto open = WindowsByFile().find(Key(file));
    // A handle whose window has gone counts as not open, and the new window then replaces it in
    // the map.
    if (open != WindowsByFile().end() && IsWindow(open->second)) {
        window = open->second;
        SetWindowTextA(window, topic.title.c_str());
    } else {
        // Centres the window: on a 640 by 480 screen, x is (640 - 420) / 2 = 110 and y is (480 -
        // 280) / 2 = 100.
        int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
        int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
        // Created without WS_VISIBLE, so it does not appear until its button and text are in
        // place.
        window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_DLGMODALFRAME, kHelpClass,
                                 topic.title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y,
                                 kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
        if (!window) return false;
        RECT client;
        GetClientRect(window, &client);
        CreateWindowExA(0, "BUTTON", "Close", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                        client.right - kMargin - 75, client.bottom - kMargin - 23, 75, 23, window,
                        reinterpret_cast<HMENU>(kCloseId), nullptr, nullptr);
        WindowsByFile()[Key(file)] = window;
    }
    Texts()[window].text = topic.text;
    ShowWindow(window, SW_SHOWNORMAL);
    // A reused window is already visible, so showing it again would not by itself repaint the new
    // text.
    InvalidateRect(window, nullptr, TRUE);
    // The focus goes to the window and not to its button, because HelpProc handles Escape and
    // Enter itself.
    SetFocus(window);
    return true;
}

bool CloseHelpTopic(const std::string& file) {
    auto open = WindowsByFile().find(Key(file));
    if (open == WindowsByFile().end()) return false;
    // Copied out first: DestroyWindow leads to Forget, which erases the entry that open points to.
    HWND window = open->second;
    if (!IsWindow(window)) {
        // No WM_DESTROY will come for a window that has already gone, so the leftover entry is
        // removed here.
        WindowsByFile().erase(open);
        return false;
    }
    DestroyWindow(window);
    return true;
}

}  // namespace winhost
