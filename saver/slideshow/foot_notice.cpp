/*
 * Paints a line of yellow text on a black band along the window's foot, and with it tells a
 * front-end run that its folders gave nothing to show.
 */
#include "slideshow/foot_notice.h"

#include <winhost/host_run.h>

#include <string>

#include "common/saver_globals.h"

namespace {

constexpr int kNoticeHeight = 22;  // the font's height; the band is half as high again

}  // namespace

void DrawFootNotice(HWND window, const char* text) {
    if (window == nullptr || text == nullptr || *text == '\0') return;
    RECT client;
    GetClientRect(window, &client);
    RECT band = client;
    // Multiplied before dividing: 22 * 3 / 2 is 33 pixels, where 3 / 2 first would leave 22.
    band.top = client.bottom - kNoticeHeight * 3 / 2;
    HDC dc = GetDC(window);
    HFONT font = CreateFont(kNoticeHeight, 0, 0, 0, 400, FALSE, FALSE, FALSE, ANSI_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            VARIABLE_PITCH, "Arial");
    HGDIOBJ previousFont = SelectObject(dc, font);
    FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetTextColor(dc, RGB(255, 255, 0));
    SetBkColor(dc, RGB(0, 0, 0));
    // DT_NOPREFIX keeps an ampersand in a folder name from turning into an underline.
    DrawText(dc, text, -1, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // A font still selected into a context cannot be deleted.
    SelectObject(dc, previousFont);
    ReleaseDC(window, dc);
    DeleteObject(font);
}

void SayNothingToShow(HWND window) {
    if (frontEndFolders == nullptr) return;
    // Kept between calls, so standard error hears it once while the band is redrawn every time.
    static std::string line;
    if (line.empty()) {
        line = std::string("No pictures lumisca can show in ") + frontEndFolders;
        winhost::SayOnStandardError("lumisca: " + line);
    }
    DrawFootNotice(window, line.c_str());
}
