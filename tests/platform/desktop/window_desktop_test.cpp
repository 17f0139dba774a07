// The window desktop under a virtual X server: a full-screen program window fills the X
// screen with the framebuffer, and palette animation shows without drawing.
#include <gtest/gtest.h>
#include <win/commdlg.h>
#include <winhost/desktop.h>

#include <SDL.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "../gdi/gdi_test_machine.h"
#include "virtual_display.h"

// The X11 and D-Bus libraries that SDL loads keep a few blocks until the process ends (and
// some are unloaded before the leak check can name them); the leak check cannot tell those
// from ours, so it is off in this one test program. Address errors are still caught.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

using namespace gdi_test;

namespace {

// The X screen's pixels, through ImageMagick's import as a PPM.
std::vector<uint32_t> GrabRoot(const std::string& display, const std::filesystem::path& file) {
    std::string command = "import -display " + display +
                          " -window root -depth 8 ppm:" + file.string() + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, max = 0;
    in >> magic >> width >> height >> max;
    in.get();
    if (magic != "P6" || width != 640 || height != 480 || max != 255) return {};
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (uint32_t& p : pixels) {
        unsigned char rgb[3];
        in.read(reinterpret_cast<char*>(rgb), 3);
        p = (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
    }
    return in ? pixels : std::vector<uint32_t>{};
}

LRESULT CALLBACK SaverLikeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

TEST(WindowDesktop, FullScreenWindowShowsTheFramebufferThroughThePalette) {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    if (std::system("command -v import > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", display.Name().c_str(), 1);
    // The process's own desktop stays headless; this test opens the window desktop itself.
    setenv("WINHOST_DESKTOP", "headless", 1);

    // A 320 x 240 palette screen shown on a 640 x 480 X screen: each pixel becomes 2 x 2.
    winhost::testing::TestMachine machine{ScreenIni(320, 240, 8)};
    WNDCLASS wc{};
    wc.lpfnWndProc = SaverLikeProc;
    wc.lpszClassName = "GdiTestFullScreen";
    RegisterClass(&wc);
    HWND window = CreateWindowEx(WS_EX_TOPMOST, "GdiTestFullScreen", "", WS_POPUP | WS_VISIBLE, 0,
                                 0, 320, 240, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    std::unique_ptr<winhost::Desktop> desktop = winhost::MakeWindowDesktop();
    ASSERT_NE(desktop, nullptr);
    winhost::Script script;
    EXPECT_FALSE(desktop->PlayScript(script));  // a person gives the input, not a script

    HDC dc = GetDC(window);
    SetSystemPaletteUse(dc, SYSPAL_NOSTATIC);
    Palette log = MakePalette({0xFF0000, 0x0000FF}, PC_RESERVED);
    HPALETTE palette = CreatePalette(log.Log());
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    RECT left{0, 0, 160, 240}, right{160, 0, 320, 240};
    HBRUSH red = CreateSolidBrush(PALETTEINDEX(0)), blue = CreateSolidBrush(PALETTEINDEX(1));
    FillRect(dc, &left, red);
    FillRect(dc, &right, blue);
    desktop->Present();

    // The bottom right corner shows `cornerColour` (0: the right half's).
    auto shows = [&](uint32_t leftColour, uint32_t rightColour, uint32_t cornerColour = 0) {
        if (cornerColour == 0) cornerColour = rightColour;
        // The X server may take a moment to show the frame.
        std::vector<uint32_t> root;
        for (int attempt = 0; attempt < 40; ++attempt) {
            desktop->Poll();
            desktop->Present();
            root = GrabRoot(display.Name(), machine.prefix() / "root.ppm");
            if (!root.empty() && root[240 * 640 + 100] == leftColour &&
                root[240 * 640 + 540] == rightColour && root[5 * 640 + 5] == leftColour &&
                root[475 * 640 + 635] == cornerColour)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (root.empty())
            ADD_FAILURE() << "no screenshot of " << display.Name();
        else
            ADD_FAILURE() << std::hex << "shown: " << root[240 * 640 + 100] << " "
                          << root[240 * 640 + 540] << " " << root[5 * 640 + 5] << " "
                          << root[475 * 640 + 635];
        return false;
    };
    EXPECT_TRUE(shows(0xFF0000, 0x0000FF));

    // The fade's way: only the palette changes, and the window shows it.
    PALETTEENTRY green[2] = {{0, 255, 0, PC_RESERVED}, {255, 255, 255, PC_RESERVED}};
    AnimatePalette(palette, 0, 2, green);
    EXPECT_TRUE(shows(0x00FF00, 0xFFFFFF));

    // A few rows drawn again: the window shows them, and the rows above stay as they were.
    RECT band{160, 230, 320, 240};
    FillRect(dc, &band, red);
    EXPECT_TRUE(shows(0x00FF00, 0xFFFFFF, 0x00FF00));

    // What the window system delivers becomes the machine's input: a key, a move, a
    // button, and closing the window, which closes the program's windows.
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&event);
    event = SDL_Event{};
    event.type = SDL_MOUSEMOTION;  // (the first pointer report only places the cursor)
    event.motion.x = 5;
    event.motion.y = 5;
    SDL_PushEvent(&event);
    event.motion.x = 20;
    event.motion.y = 10;
    SDL_PushEvent(&event);
    event = SDL_Event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_RIGHT;
    event.button.x = 20;
    event.button.y = 10;
    SDL_PushEvent(&event);
    event = SDL_Event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    desktop->Poll();
    std::vector<UINT> seen;
    MSG msg;
    for (int n = 0; n < 1000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
        seen.push_back(msg.message);
        if (msg.message != WM_CLOSE) DispatchMessage(&msg);  // paints, and so on
        if (msg.message == WM_KEYDOWN) {
            EXPECT_EQ(msg.wParam, WPARAM('A'));
        }
        // (The window system moves the pointer too, so only ours is looked for.)
        if ((msg.message == WM_MOUSEMOVE || msg.message == WM_RBUTTONDOWN) &&
            LOWORD(msg.lParam) == 20 && HIWORD(msg.lParam) == 10)
            seen.push_back(msg.message | 0x10000);
    }
    auto has = [&](UINT m) { return std::find(seen.begin(), seen.end(), m) != seen.end(); };
    EXPECT_TRUE(has(WM_KEYDOWN));
    EXPECT_TRUE(has(WM_MOUSEMOVE | 0x10000));
    EXPECT_TRUE(has(WM_RBUTTONDOWN | 0x10000));
    EXPECT_TRUE(has(WM_CLOSE));

    ReleaseDC(window, dc);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteObject(palette);
    desktop.reset();
    DestroyWindow(window);
}

}  // namespace

namespace {

int clicks = 0;

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == 2) ++clicks;
    return DefWindowProc(window, message, wParam, lParam);
}

// Xvfb and xdotool, which the tests of the real mouse need.
bool HaveRealMouse() {
    return std::system("command -v Xvfb > /dev/null 2>&1") == 0 &&
           std::system("command -v xdotool > /dev/null 2>&1") == 0;
}

// The window desktop is to open on this display; the program's own start stays headless.
bool UseDisplay(const VirtualDisplay& display) {
    if (display.Name().empty()) return false;
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("WINHOST_DESKTOP", "headless", 1);
    return true;
}

TEST(WindowDesktop, APanelAloneIsItsOwnSizeAndAnswersTheRealMouseThroughItsGroupBox) {
    if (!HaveRealMouse()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    VirtualDisplay display;
    ASSERT_TRUE(UseDisplay(display)) << "Xvfb did not start";
    winhost::testing::TestMachine machine{ScreenIni(640, 480, 24)};
    clicks = 0;
    WNDCLASS wc{};
    wc.lpfnWndProc = PanelProc;
    wc.lpszClassName = "GdiTestPanel";
    RegisterClass(&wc);
    // A panel away from the centre of the machine's screen, its group box above the rest.
    HWND panel = CreateWindowEx(0, "GdiTestPanel", "", WS_POPUP | WS_VISIBLE, 20, 30, 240, 120,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    CreateWindowEx(0, "BUTTON", "Box", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 0, 240, 120, panel,
                   reinterpret_cast<HMENU>(3), nullptr, nullptr);
    HWND check = CreateWindowEx(0, "BUTTON", "Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 20,
                                30, 100, 20, panel, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    CreateWindowEx(0, "BUTTON", "Push", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 70, 80, 24,
                   panel, reinterpret_cast<HMENU>(2), nullptr, nullptr);
    std::unique_ptr<winhost::Desktop> desktop = winhost::MakeWindowDesktop();
    ASSERT_NE(desktop, nullptr);

    // Without a window manager the X window is the panel's size, centred on the X screen.
    std::string geometry;
    for (int attempt = 0; attempt < 40 && Field(geometry, "WIDTH") != 240; ++attempt) {
        desktop->Poll();
        desktop->Present();
        geometry = Output(
            "xdotool search --onlyvisible --name winhost getwindowgeometry --shell "
            "2>/dev/null");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(Field(geometry, "WIDTH"), 240) << geometry;
    EXPECT_EQ(Field(geometry, "HEIGHT"), 120);
    int x = Field(geometry, "X"), y = Field(geometry, "Y");
    EXPECT_EQ(x, (640 - 240) / 2);
    EXPECT_EQ(y, (480 - 120) / 2);

    auto clickAndWait = [&](int atX, int atY, const std::function<bool()>& done) {
        std::string command = "xdotool mousemove --sync " + std::to_string(x + atX) + " " +
                              std::to_string(y + atY) + " click 1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        for (int n = 0; n < 300 && !done(); ++n) {
            desktop->Poll();
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    };
    EXPECT_TRUE(clickAndWait(70, 40, [&] { return SendMessage(check, BM_GETCHECK, 0, 0) == 1; }));
    EXPECT_TRUE(clickAndWait(60, 82, [&] { return clicks == 1; }));

    desktop.reset();
    DestroyWindow(panel);
}

// The Save As dialog in a real window, operated by the real mouse alone: when its loop first
// waits, the places of a folder entry, a file entry and OK are read off the open dialog, and
// xdotool double-clicks the folder, clicks the file and clicks OK at those places of the X
// window (an Escape follows later, so that a click that misses ends the dialog unchosen).
std::string pointerPlan;

// Where the clicking shell's process number is kept, so that the test ends it (and its late
// Escape) rather than leave it to press a key on a later test's display of the same number.
std::filesystem::path PlanProcessFile() {
    return std::filesystem::temp_directory_path() / ("save-as-clicks-" + std::to_string(getpid()));
}

LRESULT CALLBACK PlanClicks(int code, WPARAM wParam, LPARAM lParam) {
    HWND dialog = GetActiveWindow();
    if (code >= 0 && pointerPlan.empty() && dialog && GetDlgItem(dialog, 0x461)) {
        RECT frame{}, row{};
        GetWindowRect(dialog, &frame);
        auto place = [&](HWND control, int index) {
            POINT at{};
            if (index >= 0) {
                SendMessageA(control, LB_GETITEMRECT, static_cast<WPARAM>(index),
                             reinterpret_cast<LPARAM>(&row));
                at = {(row.left + row.right) / 2, (row.top + row.bottom) / 2};
                ClientToScreen(control, &at);
            } else {
                GetWindowRect(control, &row);
                at = {(row.left + row.right) / 2, (row.top + row.bottom) / 2};
            }
            return "$((X + " + std::to_string(at.x - frame.left) + ")) $((Y + " +
                   std::to_string(at.y - frame.top) + "))";
        };
        // [..] is the folder list's first entry and [old] its second; memo.ulm is the only
        // file of the folder entered.
        pointerPlan =
            "eval $(xdotool search --sync --onlyvisible --name winhost "
            "getwindowgeometry --shell | tail -n 6); sleep 0.3; "
            "xdotool mousemove --sync " +
            place(GetDlgItem(dialog, 0x461), 1) +
            " click --repeat 2 --delay 80 1; sleep 0.5; "
            "xdotool mousemove --sync " +
            place(GetDlgItem(dialog, 0x460), 0) +
            " click 1; sleep 0.5; "
            "xdotool mousemove --sync " +
            place(GetDlgItem(dialog, IDOK), -1) + " click 1; sleep 8; xdotool key Escape";
        std::string command =
            "(" + pointerPlan + ") > /dev/null 2>&1 & echo $! > " + PlanProcessFile().string();
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(WindowDesktop, SaveAsAnswersTheRealMouse) {
    if (!HaveRealMouse()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    VirtualDisplay display;
    ASSERT_TRUE(UseDisplay(display)) << "Xvfb did not start";
    winhost::testing::TestMachine machine{ScreenIni(640, 480, 24)};
    machine.WriteFile("drive_c/DOCS/LETTER.ULM", "a letter");
    machine.WriteFile("drive_c/DOCS/OLD/MEMO.ULM", "a memo");
    std::unique_ptr<winhost::Desktop> desktop = winhost::MakeWindowDesktop();
    ASSERT_NE(desktop, nullptr);
    winhost::SetDesktop(std::move(desktop));
    pointerPlan.clear();
    HHOOK hook = SetWindowsHookEx(WH_GETMESSAGE, PlanClicks, nullptr, 0);

    char file[260] = "", filter[] = "Ulmar Files\0*.ulm\0";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = "C:\\DOCS";
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    EXPECT_TRUE(GetSaveFileNameA(&ofn)) << pointerPlan;
    EXPECT_STREQ(file, "C:\\DOCS\\old\\memo.ulm");
    UnhookWindowsHookEx(hook);
    std::string stop = "kill $(cat " + PlanProcessFile().string() + ") 2>/dev/null; rm -f " +
                       PlanProcessFile().string();
    EXPECT_GE(std::system(stop.c_str()), 0);
    winhost::SetDesktop(winhost::MakeHeadlessDesktop());
}

}  // namespace
