// Device contexts: capabilities, window origins and clipping, and the rectangle, line and
// block calls the dialogs draw with.
#include <gtest/gtest.h>

#include "gdi_test_machine.h"

using namespace gdi_test;

namespace {

TEST(DeviceCaps, DescribeTheMachinesScreen) {
    struct Case {
        int bits;
        // rasterPalette holds the RC_PALETTE bit itself or 0, so it can be compared directly with
        // the masked RASTERCAPS value.
        int rasterPalette, sizePalette, numColors;
    };
    // Only the 8-bit screen is a palette device: 256 entries, of which 20 are reported as its
    // colours. Deeper screens have no palette, and their NUMCOLORS is -1 because the count is not
    // given above 8 bits.
    for (Case c : {Case{8, RC_PALETTE, 256, 20}, Case{16, 0, 0, -1}, Case{24, 0, 0, -1},
                   Case{32, 0, 0, -1}}) {
        SCOPED_TRACE(c.bits);
        winhost::testing::TestMachine machine{ScreenIni(800, 600, c.bits)};
        HDC dc = GetDC(nullptr);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 600);
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), c.bits);
        EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
        EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, c.rasterPalette);
        EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHDIB, 0);
        EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), c.sizePalette);
        EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), c.numColors);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
        EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
        EXPECT_EQ(ReleaseDC(nullptr, dc), 0);  // released once only
        // A released handle is dead, so a capability that read 800 before the release now reads 0.
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 0);
    }
}

// The physical size in millimetres comes from the screen's dots per inch where they are
// known, and is 0 where they are not; the logical dots per inch stay 96 either way.
TEST(DeviceCaps, ThePhysicalSizeIsKnownOnlyWithTheDotsPerInch) {
    struct Case {
        const char* more;
        // Expected sizes are pixels * 25.4 / dpi with the fraction dropped: 1080 rows at 96 dpi
        // are 285.75 mm, expected as 285, and at 192 dpi 142.875 mm, expected as 142.
        int horizontal, vertical;
    } cases[] = {{"", 0, 0}, {"dpi = 96\n", 508, 285}, {"dpi = 192\n", 254, 142}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.more);
        std::string ini = ScreenIni(1920, 1080, 32);
        // The setting goes in just ahead of the blank line before [drive C], so it still belongs
        // to the section above. The ini text must contain that exact sequence: otherwise find
        // gives npos and insert throws.
        ini.insert(ini.find("\n\n[drive C]"), std::string("\n") + c.more);
        winhost::testing::TestMachine machine{ini};
        HDC dc = GetDC(nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), c.horizontal);
        EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), c.vertical);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
        ReleaseDC(nullptr, dc);
    }
}

TEST(DeviceCaps, SixteenBitScreensKeepFiveSixFiveColours) {
    winhost::testing::TestMachine machine{ScreenIni(4, 1, 16)};
    HDC dc = GetDC(nullptr);
    // SetPixel returns the colour as stored. Red 0x12 keeps its top five bits, 2, which widen to
    // 0x10; green 0x34 keeps six bits and comes back whole; blue 0x56 keeps 10, which widens to 80
    // + 2 = 0x52 because the high bits are repeated in the low ones. That repetition is also what
    // brings full white back as 255 and not 248.
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(0x12, 0x34, 0x56)), RGB(0x10, 0x34, 0x52));
    EXPECT_EQ(SetPixel(dc, 1, 0, RGB(255, 255, 255)), RGB(255, 255, 255));
    ReleaseDC(nullptr, dc);
}

// Leaves every message to the default handling. The classes that use it have no background brush,
// so the pixels checked come from the tests' own drawing calls.
LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// A window's context has its client area's origin and draws nowhere else.
TEST(WindowDc, OriginAndClippingAreTheClientArea) {
    winhost::testing::TestMachine machine{ScreenIni(40, 30, 32)};
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "GdiTestPlain";
    ASSERT_NE(RegisterClass(&wc), 0);
    // A popup without a border has a client area equal to its window rectangle: columns 10 to 21
    // and rows 5 to 12 of the screen.
    HWND window = CreateWindowEx(0, "GdiTestPlain", "", WS_POPUP | WS_VISIBLE, 10, 5, 12, 8,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    // In client coordinates, and beyond the window on all four sides, so clipping alone decides
    // where the fill ends.
    RECT big{-100, -100, 100, 100};
    FillRect(dc, &big, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            bool inside = x >= 10 && x < 22 && y >= 5 && y < 13;
            EXPECT_EQ(ScreenPixel(x, y), inside ? 0xFFFFFFu : 0u) << x << "," << y;
        }
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(255, 0, 0)), RGB(255, 0, 0));
    // Client (0,0) is screen (10,5). ScreenPixel has red in the high byte, while a COLORREF has it
    // in the low byte, so the same red is written 0xFF0000 here and RGB(255, 0, 0) there.
    EXPECT_EQ(ScreenPixel(10, 5), 0xFF0000u);
    EXPECT_EQ(SetPixel(dc, 12, 0, RGB(255, 0, 0)), CLR_INVALID);  // right of the client area
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    ReleaseDC(window, dc);
    DestroyWindow(window);
    EXPECT_EQ(GetDC(window), nullptr);  // no context for a window that is gone
}

// A window drawn on does not paint over the windows above it (a dialog over the saver).
TEST(WindowDc, WindowsAboveAreLeftAlone) {
    winhost::testing::TestMachine machine{ScreenIni(40, 30, 32)};
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "GdiTestLayers";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND below = CreateWindowEx(0, "GdiTestLayers", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30,
                                nullptr, nullptr, nullptr, nullptr);
    // For a popup the parent argument names its owner, and an owned window stays above its owner.
    HWND above = CreateWindowEx(0, "GdiTestLayers", "", WS_POPUP | WS_VISIBLE, 10, 10, 8, 6, below,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(above, nullptr);
    ASSERT_EQ(GetWindow(above, GW_HWNDNEXT), below);  // the owned window is on top
    HDC dc = GetDC(below);
    RECT all{0, 0, 40, 30};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            bool underAbove = x >= 10 && x < 18 && y >= 10 && y < 16;
            EXPECT_EQ(ScreenPixel(x, y), underAbove ? 0u : 0xFFFFFFu) << x << "," << y;
        }
    // The lower window starts at the screen's origin, so client (12,12) is also screen (12,12),
    // inside the upper window's columns 10 to 17 and rows 10 to 15.
    EXPECT_EQ(SetPixel(dc, 12, 12, RGB(255, 0, 0)), CLR_INVALID);
    ShowWindow(above, SW_HIDE);  // hidden windows cover nothing
    // The same context is used without being fetched again, so its clipping must follow the
    // windows as they are now.
    EXPECT_EQ(SetPixel(dc, 12, 12, RGB(255, 0, 0)), RGB(255, 0, 0));
    ReleaseDC(below, dc);
    // The owned window goes first, since destroying the owner would destroy it as well and leave a
    // dead handle.
    DestroyWindow(above);
    DestroyWindow(below);
}

class ShapesTest : public ::testing::Test {
  protected:
    // Declared before dc because members are initialised in this order, and GetDC needs the
    // machine's screen. TearDown releases the context while the machine still exists.
    winhost::testing::TestMachine machine{ScreenIni(10, 8, 32)};
    HDC dc = GetDC(nullptr);
    void TearDown() override { ReleaseDC(nullptr, dc); }
    // Draws the screen as text, one line per row, so a failure shows the shape. A colour outside
    // the three expected becomes '?' and cannot pass for one of them.
    std::string Picture() {
        std::string out;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 10; ++x) {
                uint32_t p = ScreenPixel(x, y);
                out += p == 0 ? '.' : p == 0xFFFFFF ? '#' : p == 0xFF0000 ? 'r' : '?';
            }
            out += '\n';
        }
        return out;
    }
};

TEST_F(ShapesTest, FramesRectanglesAndLines) {
    // Right and bottom edges are exclusive: the frame covers columns 1 to 4 and rows 1 to 3, and
    // its inside is left untouched.
    RECT frame{1, 1, 5, 4};
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    FrameRect(dc, &frame, white);
    // FrameRect is handed its brush, but Rectangle and LineTo use what is selected: the white pen
    // for outline and line, the red brush for the inside.
    SelectObject(dc, GetStockObject(WHITE_PEN));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(dc, red);
    Rectangle(dc, 6, 0, 10, 4);
    MoveToEx(dc, 0, 6, nullptr);
    LineTo(dc, 5, 6);  // the end point is left out
    EXPECT_EQ(Picture(),
              "......####\n"
              ".####.#rr#\n"
              ".#..#.#rr#\n"
              ".####.####\n"
              "..........\n"
              "..........\n"
              "#####.....\n"
              "..........\n");
    DeleteObject(red);
}

TEST_F(ShapesTest, InvertAndFocusRectanglesUndoThemselves) {
    RECT area{2, 2, 8, 6};
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    std::vector<uint32_t> before = winhost::ScreenRgb();
    // One pixel larger than the white area on each side, so the focus border runs over black
    // pixels only, while the inversion covers both colours.
    RECT inner{1, 1, 9, 7};
    DrawFocusRect(dc, &inner);
    EXPECT_NE(winhost::ScreenRgb(), before);
    EXPECT_EQ(ScreenPixel(1, 1), 0xFFFFFFu);  // dotted: every other pixel
    EXPECT_EQ(ScreenPixel(2, 1), 0u);
    // The border is drawn by exclusive-or, so drawing the same rectangle again removes it.
    DrawFocusRect(dc, &inner);
    EXPECT_EQ(winhost::ScreenRgb(), before);
    InvertRect(dc, &inner);
    EXPECT_EQ(ScreenPixel(3, 3), 0u);
    EXPECT_EQ(ScreenPixel(1, 1), 0xFFFFFFu);
    InvertRect(dc, &inner);
    EXPECT_EQ(winhost::ScreenRgb(), before);
    EXPECT_TRUE(PatBlt(dc, 0, 0, 10, 8, BLACKNESS));
    for (uint32_t p : winhost::ScreenRgb()) EXPECT_EQ(p, 0u);
}

// What a dialog does: keep what it covers in a memory bitmap and put it back after.
TEST_F(ShapesTest, BlockTransfersSaveAndRestoreTheScreen) {
    // The column wraps at the eighth row: (7,7) is followed by (8,0) and (9,1).
    for (int x = 0; x < 10; ++x) SetPixel(dc, x, x % 8, RGB(255, 0, 0));
    std::vector<uint32_t> before = winhost::ScreenRgb();
    HDC memory = CreateCompatibleDC(dc);
    // Made from the screen's context, because a new memory context holds a monochrome bitmap and a
    // bitmap made to match it would lose the colours.
    HBITMAP saved = CreateCompatibleBitmap(dc, 6, 4);
    HGDIOBJ old = SelectObject(memory, saved);
    ASSERT_TRUE(BitBlt(memory, 0, 0, 6, 4, dc, 2, 2, SRCCOPY));
    RECT covered{2, 2, 8, 6};
    FillRect(dc, &covered, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_NE(winhost::ScreenRgb(), before);
    ASSERT_TRUE(BitBlt(dc, 2, 2, 6, 4, memory, 0, 0, SRCCOPY));
    EXPECT_EQ(winhost::ScreenRgb(), before);
    // Overlapping blocks on the screen itself copy what was there before the copy.
    BitBlt(dc, 1, 0, 9, 8, dc, 0, 0, SRCCOPY);
    EXPECT_EQ(ScreenPixel(1, 0), 0xFF0000u);
    // Red comes from (1,1). A plain left-to-right copy would first overwrite (1,1) with the black
    // of (0,1) and then carry that black here.
    EXPECT_EQ(ScreenPixel(2, 1), 0xFF0000u);
    EXPECT_EQ(ScreenPixel(9, 8 % 8), before[8]);
    // A bitmap still selected into a context cannot be deleted, so the old one is put back first.
    SelectObject(memory, old);
    DeleteObject(saved);
    DeleteDC(memory);
}

TEST_F(ShapesTest, StockObjectsAndSystemColourBrushes) {
    LOGBRUSH brush{};
    EXPECT_EQ(GetObject(GetStockObject(GRAY_BRUSH), sizeof brush, &brush), int(sizeof brush));
    EXPECT_EQ(brush.lbColor, RGB(128, 128, 128));
    EXPECT_EQ(GetObject(GetStockObject(NULL_BRUSH), sizeof brush, &brush), int(sizeof brush));
    EXPECT_EQ(brush.lbStyle, UINT(BS_NULL));
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));  // ignored, still usable
    RECT all{0, 0, 10, 8};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(ScreenPixel(0, 0), 0u);
    // The null brush paints nothing, so the black of the previous fill must remain.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(ScreenPixel(0, 0), 0u);
    // A system colour can stand in for a brush as its index plus one, which keeps index 0 distinct
    // from a null handle.
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetStockObject(99), nullptr);
}

}  // namespace
