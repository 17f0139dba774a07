// Painting: the update rectangle, and what BeginPaint's context and the default erase may
// change (only what was invalid).
#include <win/windows.h>

#include "recorder.h"

namespace {

using Paint = RecorderTest;

constexpr COLORREF kPicture = RGB(200, 30, 30);

// A window with a black class background, its client filled with the picture's colour
// and nothing left to paint.
HWND PaintedWindow(HINSTANCE instance) {
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "Painted";
    RegisterClass(&wc);
    HWND w = CreateWindowEx(0, "Painted", "", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                            nullptr, instance, nullptr);
    UpdateWindow(w);
    HDC dc = GetDC(w);
    RECT all{0, 0, 200, 100};
    HBRUSH brush = CreateSolidBrush(kPicture);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(w, dc);
    return w;
}

COLORREF PixelAt(HWND w, int x, int y) {
    HDC dc = GetDC(w);
    COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(w, dc);
    return colour;
}

TEST_F(Paint, TheDefaultEraseAndPaintChangeOnlyTheInvalidPart) {
    HWND w = PaintedWindow(Instance());
    RECT part{40, 20, 90, 60};
    InvalidateRect(w, &part, TRUE);
    UpdateWindow(w);
    EXPECT_EQ(PixelAt(w, 40, 20), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(w, 89, 59), RGB(0, 0, 0));
    for (POINT outside :
         {POINT{39, 20}, POINT{90, 59}, POINT{60, 19}, POINT{60, 60}, POINT{0, 0}, POINT{199, 99}})
        EXPECT_EQ(PixelAt(w, outside.x, outside.y), kPicture) << outside.x << "," << outside.y;
    DestroyWindow(w);
}

TEST_F(Paint, BeginPaintsContextIsClippedToTheUpdateRectangle) {
    HWND w = PaintedWindow(Instance());
    RECT part{40, 20, 90, 60};
    InvalidateRect(w, &part, FALSE);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(EqualRect(&ps.rcPaint, &part));
    RECT box{};
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_TRUE(EqualRect(&box, &part));
    // The whole client drawn white: only the update rectangle takes it.
    RECT all{0, 0, 200, 100};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EndPaint(w, &ps);
    EXPECT_EQ(PixelAt(w, 50, 30), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(w, 10, 10), kPicture);
    EXPECT_EQ(PixelAt(w, 150, 80), kPicture);
    // A context of GetDC is not clipped, and narrowing one to nothing leaves it drawing nothing.
    dc = GetDC(w);
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_TRUE(EqualRect(&box, &all));
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 30, 30), SIMPLEREGION);
    EXPECT_EQ(IntersectClipRect(dc, 50, 50, 60, 60), NULLREGION);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(w, dc);
    EXPECT_EQ(PixelAt(w, 10, 10), kPicture);
    EXPECT_EQ(PixelAt(w, 150, 80), kPicture);
    DestroyWindow(w);
}

}  // namespace
