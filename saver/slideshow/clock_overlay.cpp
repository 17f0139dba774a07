#include "slideshow/clock_overlay.h"

#include "settings/settings.h"
#include "slideshow/slide_scheduler.h"

namespace {

const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// What the clock last drew: its box, and the screen's pixels beneath it.
struct Drawn {
    bool shown = false;
    int32_t minute = -1;
    RECT box = {0, 0, 0, 0};
    HDC keptDc = nullptr;
    HBITMAP kept = nullptr;
    HGDIOBJ keptPrevious = nullptr;
} drawn;

void FreeKept() {
    if (drawn.keptDc != nullptr) {
        SelectObject(drawn.keptDc, drawn.keptPrevious);
        DeleteDC(drawn.keptDc);
    }
    if (drawn.kept != nullptr) DeleteObject(drawn.kept);
    drawn.keptDc = nullptr;
    drawn.kept = nullptr;
}

// A small step of the clock's place for each minute, the same for the same minute.
int32_t Drift(int32_t minute, int32_t salt, int32_t range) {
    if (range <= 0) return 0;
    uint32_t value = static_cast<uint32_t>(minute) * 0x9E3779B1u ^ static_cast<uint32_t>(salt);
    value ^= value >> 15;
    value *= 0x2C1B3C6Du;
    value ^= value >> 12;
    return static_cast<int32_t>(value % static_cast<uint32_t>(range));
}

HFONT ClockFont(int height) {
    return CreateFont(height, 0, 0, 0, 600, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH, "Arial");
}

}  // namespace

void ForgetClock() {
    FreeKept();
    drawn = Drawn();
}

void DrawClock(HWND window, bool screenChanged) {
    Settings* settings = theSettings;
    if (settings == nullptr || settings->more.clock == ClockOff || theScheduler == nullptr) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    int32_t minute = ((static_cast<int32_t>(now.wYear) * 12 + now.wMonth) * 31 + now.wDay) * 1440 +
                     now.wHour * 60 + now.wMinute;
    if (drawn.shown && !screenChanged && minute == drawn.minute) return;

    HDC dc = GetDC(window);
    // The old place gets its pixels back, unless the screen beneath was painted since.
    if (drawn.shown && !screenChanged && drawn.keptDc != nullptr)
        BitBlt(dc, drawn.box.left, drawn.box.top, drawn.box.right - drawn.box.left,
               drawn.box.bottom - drawn.box.top, drawn.keptDc, 0, 0, SRCCOPY);
    FreeKept();

    char time[8];
    wsprintf(time, "%02d:%02d", static_cast<int>(now.wHour), static_cast<int>(now.wMinute));
    char date[32] = "";
    if (settings->more.clock == ClockTimeAndDate)
        wsprintf(date, "%s %d %s", kDays[now.wDayOfWeek % 7], static_cast<int>(now.wDay),
                 kMonths[(now.wMonth + 11) % 12]);

    // Sized to the screen: the time a tenth of its height, the date half as tall.
    const int screenWidth = theScheduler->screenWidth;
    const int screenHeight = theScheduler->screenHeight;
    const int timeHeight = screenHeight / 10 > 8 ? screenHeight / 10 : 8;
    const int dateHeight = timeHeight / 2 > 6 ? timeHeight / 2 : 6;
    const int shadow = timeHeight / 24 + 1;
    HFONT timeFont = ClockFont(timeHeight);
    HFONT dateFont = date[0] ? ClockFont(dateHeight) : nullptr;
    HGDIOBJ previousFont = SelectObject(dc, timeFont);
    SIZE timeSize = {0, 0}, dateSize = {0, 0};
    GetTextExtentPoint(dc, time, lstrlen(time), &timeSize);
    if (dateFont != nullptr) {
        SelectObject(dc, dateFont);
        GetTextExtentPoint(dc, date, lstrlen(date), &dateSize);
    }
    const int width = (timeSize.cx > dateSize.cx ? timeSize.cx : dateSize.cx) + shadow;
    const int height = timeSize.cy + dateSize.cy + shadow;

    // The lower right corner, a margin in, drifting within a box a twentieth of the screen.
    const int margin = screenHeight / 30;
    const int range = screenHeight / 20;
    RECT box;
    box.right = screenWidth - margin - Drift(minute, 1, range);
    box.bottom = screenHeight - margin - Drift(minute, 2, range);
    box.left = box.right - width;
    box.top = box.bottom - height;

    // The pixels beneath, kept for the next minute.
    drawn.keptDc = CreateCompatibleDC(dc);
    drawn.kept = drawn.keptDc != nullptr ? CreateCompatibleBitmap(dc, width, height) : nullptr;
    if (drawn.kept != nullptr) {
        drawn.keptPrevious = SelectObject(drawn.keptDc, drawn.kept);
        BitBlt(drawn.keptDc, 0, 0, width, height, dc, box.left, box.top, SRCCOPY);
    } else {
        FreeKept();
    }

    // A dark shadow, then the text, right-aligned: it reads on any picture.
    SetBkMode(dc, TRANSPARENT);
    for (int pass = 0; pass < 2; ++pass) {
        const int offset = pass == 0 ? shadow : 0;
        SetTextColor(dc, pass == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255));
        SelectObject(dc, timeFont);
        TextOut(dc, box.right - shadow - timeSize.cx + offset, box.top + offset, time,
                lstrlen(time));
        if (dateFont != nullptr) {
            SelectObject(dc, dateFont);
            TextOut(dc, box.right - shadow - dateSize.cx + offset, box.top + timeSize.cy + offset,
                    date, lstrlen(date));
        }
    }
    SelectObject(dc, previousFont);
    ReleaseDC(window, dc);
    DeleteObject(timeFont);
    if (dateFont != nullptr) DeleteObject(dateFont);

    drawn.shown = true;
    drawn.minute = minute;
    drawn.box = box;
}
