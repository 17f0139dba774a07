// A golden picture of dialog 100 on the headless desktop's screen: every control drawn in
// the era's style over the desktop. To make the picture again after a deliberate change of
// the drawing, run the test with WINHOST_REGENERATE_GOLDEN=1 and look at the new file
// (tests/platform/user/dialogs/golden/*.png) before committing them.
#include "dialog_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <winhost/desktop.h>
#include <winhost/input.h>

#include <winhost/screen.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace dialog_tests {
namespace {

using SnapshotTest = DialogTest;

bool WritePng(const std::filesystem::path& file, const std::vector<uint32_t>& screen, int width,
              int height) {
    std::vector<unsigned char> rgb(screen.size() * 3);
    for (size_t i = 0; i < screen.size(); ++i) {
        rgb[3 * i] = static_cast<unsigned char>(screen[i] >> 16);
        rgb[3 * i + 1] = static_cast<unsigned char>(screen[i] >> 8);
        rgb[3 * i + 2] = static_cast<unsigned char>(screen[i]);
    }
    return stbi_write_png(file.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

// Compares a screen with golden/<name>.png, or writes that file when regenerating.
void CompareWithGolden(const std::vector<uint32_t>& screen, const std::string& name) {
    winhost::ScreenView view = winhost::Screen();
    ASSERT_EQ(screen.size(), static_cast<size_t>(view.width) * view.height);
    std::filesystem::path golden = std::filesystem::path(GOLDEN_DIR) / (name + ".png");
    if (std::getenv("WINHOST_REGENERATE_GOLDEN")) {
        std::filesystem::create_directories(golden.parent_path());
        ASSERT_TRUE(WritePng(golden, screen, view.width, view.height));
        GTEST_SKIP() << "wrote " << golden;
    }
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(golden.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << "no golden picture " << golden;
    ASSERT_EQ(width, view.width);
    ASSERT_EQ(height, view.height);
    size_t differ = 0;
    size_t first = screen.size();
    for (size_t i = 0; i < screen.size(); ++i) {
        uint32_t expected = (pixels[3 * i] << 16) | (pixels[3 * i + 1] << 8) | pixels[3 * i + 2];
        if ((screen[i] & 0xFFFFFF) != expected) {
            if (first == screen.size()) first = i;
            ++differ;
        }
    }
    stbi_image_free(pixels);
    std::string actual = name + ".actual.png";
    if (differ) WritePng(actual, screen, view.width, view.height);
    EXPECT_EQ(differ, 0u) << "first at (" << first % view.width << ", " << first / view.width
                          << "); the screen is in " << actual;
}

TEST_F(SnapshotTest, EveryControlDialog) {
    HWND dialog = OpenEveryControl();
    ASSERT_NE(dialog, nullptr);
    SetDlgItemTextA(dialog, 101, "Ada Lovelace");
    SetDlgItemTextA(dialog, 102, "secret");
    CheckDlgButton(dialog, 111, BST_CHECKED);
    CheckRadioButton(dialog, 121, 123, 122);
    CheckDlgButton(dialog, 125, BST_CHECKED);
    for (const char* text : {"banana", "apple", "cherry", "damson", "elder"})
        SendDlgItemMessageA(dialog, 131, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageA(dialog, 131, LB_SETCURSEL, 1, 0);
    SendDlgItemMessageA(dialog, 141, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Photo CD"));
    SendDlgItemMessageA(dialog, 141, CB_SETCURSEL, 0, 0);
    EnableWindow(GetDlgItem(dialog, 160), FALSE);
    UpdateWindow(dialog);
    winhost::testing::PumpMessages();

    CompareWithGolden(winhost::ScreenRgb(), "every_control");
}

std::vector<uint32_t> screenWhileOpen;

INT_PTR CALLBACK SnapshotOnCancel(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        screenWhileOpen = winhost::ScreenRgb();
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

TEST_F(SnapshotTest, ModalDialogPutsBackWhatItCovered) {
    // A picture the program drew straight on the screen, which it would not paint again.
    HDC screen = GetDC(nullptr);
    for (int band = 0; band < 8; ++band) {
        RECT r{band * 80, 0, band * 80 + 80, 480};
        HBRUSH brush = CreateSolidBrush(RGB(band * 30, 255 - band * 30, 128));
        FillRect(screen, &r, brush);
        DeleteObject(brush);
    }
    ReleaseDC(nullptr, screen);
    std::vector<uint32_t> before = winhost::ScreenRgb();
    UseScript("when dialog 200\n  press 2\nend\n");
    EXPECT_EQ(DialogBoxParamA(Instance(), MAKEINTRESOURCE(200), nullptr, SnapshotOnCancel, 0),
              IDCANCEL);
    EXPECT_NE(screenWhileOpen, before);  // the dialog was drawn over the picture
    winhost::testing::PumpMessages();
    EXPECT_EQ(winhost::ScreenRgb(), before);
}

// A slide window that paints its current colour, and whose timer draws the next one
// straight away, as the saver draws a new picture while its password dialog is open.
COLORREF slideColour = RGB(255, 0, 0);
RECT dialogPlace{};

void FillSlide(HWND window, HDC dc) {
    RECT r;
    GetClientRect(window, &r);
    HBRUSH brush = CreateSolidBrush(slideColour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

LRESULT CALLBACK SlideProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            FillSlide(window, dc);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_TIMER: {
            KillTimer(window, wParam);
            slideColour = RGB(0, 0, 255);
            HDC dc = GetDC(window);
            FillSlide(window, dc);
            ReleaseDC(window, dc);
            return 0;
        }
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

INT_PTR CALLBACK PlaceRecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) GetWindowRect(dialog, &dialogPlace);
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
    return message == WM_INITDIALOG;
}

TEST_F(SnapshotTest, WhatTheOwnerDrewUnderADialogShowsWhenItCloses) {
    slideColour = RGB(255, 0, 0);
    WNDCLASSA wc{};
    wc.lpfnWndProc = SlideProc;
    wc.hInstance = Instance();
    wc.lpszClassName = "SnapshotSlide";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND slide = CreateWindowExA(0, "SnapshotSlide", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                                 nullptr, nullptr, Instance(), nullptr);
    UpdateWindow(slide);
    SetTimer(slide, 1, 200, nullptr);
    UseScript("at 600 key ESCAPE\nwhen dialog 200\nend\n");
    EXPECT_EQ(DialogBoxParamA(Instance(), MAKEINTRESOURCE(200), slide, PlaceRecordingProc, 0),
              IDCANCEL);
    winhost::testing::PumpMessages();
    HDC screen = GetDC(nullptr);
    POINT middle{(dialogPlace.left + dialogPlace.right) / 2,
                 (dialogPlace.top + dialogPlace.bottom) / 2};
    // The new picture, not a strip of the old one the dialog had kept.
    EXPECT_EQ(GetPixel(screen, middle.x, middle.y), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(screen, 5, 5), RGB(0, 0, 255));
    ReleaseDC(nullptr, screen);
    DestroyWindow(slide);
}

// The window desktop's path: a message box is drawn (not answered by a script); the screen
// is taken while it waits for the user, who then presses Enter.
class PictureDesktop : public winhost::Desktop {
  public:
    bool Wait(uint64_t) override {
        if (screen.empty()) screen = winhost::ScreenRgb();
        winhost::InjectKey(VK_RETURN, true);
        winhost::InjectKey(VK_RETURN, false);
        return true;
    }
    void Poll() override {}
    void Present() override {}
    std::vector<uint32_t> screen;
};

TEST_F(SnapshotTest, MessageBoxOnTheWindowDesktop) {
    auto desktop = std::make_unique<PictureDesktop>();
    PictureDesktop* pictures = desktop.get();
    winhost::SetDesktop(std::move(desktop));
    EXPECT_EQ(MessageBoxA(nullptr,
                          "An error occurred while saving the file 'C:\\DOCS\\LETTER.ULM'.\n"
                          "The disk is full.",
                          "Driver Error", MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2),
              IDNO);
    std::vector<uint32_t> screen = pictures->screen;  // the desktop goes with the next line
    winhost::SetDesktop(winhost::MakeHeadlessDesktop());
    CompareWithGolden(screen, "message_box");
}

}  // namespace
}  // namespace dialog_tests
