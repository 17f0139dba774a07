/*
 * Gives control procedures their drawing, measuring and text helpers, and remembers two things for
 * each window handle: its font and whether its text is host UTF-8. Painting goes through
 * ControlText, which looks up both and either passes the text to DrawText or draws one host line
 * itself. The two tables outlive the windows, so ForgetControl has to run when a control goes
 * away. Fonts are kept as handles only and are not deleted here.
 */
#include "control_common.h"

#include <cctype>
#include <map>
#include <set>

#include <winhost/host_text.h>

namespace winhost::controls {
namespace {

std::map<HWND, HFONT>& Fonts() {
    static std::map<HWND, HFONT> fonts;
    return fonts;
}

std::set<HWND>& HostTextControls() {
    static std::set<HWND> controls;
    return controls;
}

}  // namespace

void Notify(HWND control, int code) {
    HWND parent = GetParent(control);
    if (!parent) return;
    // The parent's handler runs before this returns and may destroy the control, so a caller
    // should check its window before using it again.
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(ControlId(control), code),
                 reinterpret_cast<LPARAM>(control));
}

int ControlId(HWND control) {
    return GetDlgCtrlID(control);
}

DWORD Style(HWND control) {
    return static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
}

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void Frame(HDC dc, const RECT& rect, COLORREF colour) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &rect, brush);
    DeleteObject(brush);
}

void Raised(HDC dc, const RECT& rect, int depth, bool pressed) {
    RECT r = rect;
    for (int i = 0; i < depth; ++i) {
        COLORREF light = pressed ? kShadow : kHighlight;
        COLORREF dark = pressed ? kFace : kShadow;
        // For a rect 0,0,10,10 the light strips stop at 9 and the dark ones run to 10, so the dark
        // edges own the top right and bottom left corners. The next ring is 1,1,9,9.
        Fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, light);
        Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, light);
        Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, dark);
        Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, dark);
        InflateRect(&r, -1, -1);
    }
}

int Text(HDC dc, HFONT font, const std::string& text, RECT rect, UINT format, COLORREF colour) {
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    int height = DrawText(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
    // Only the font is put back; the text colour and transparent mode stay set on dc.
    SelectObject(dc, old);
    return height;
}

SIZE TextSize(HFONT font, const std::string& text) {
    SIZE size{0, 0};
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    // An '&' is measured as an ordinary character, so "&Name" counts five.
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size;
}

int LineHeight(HFONT font) {
    TEXTMETRIC metrics{};
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    GetTextMetrics(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // The metrics start zeroed, so a failed query also gives 16 and callers get a height above
    // zero.
    return metrics.tmHeight > 0 ? metrics.tmHeight : 16;
}

HFONT FontOf(HWND control) {
    auto found = Fonts().find(control);
    return found == Fonts().end() ? nullptr : found->second;
}

void SetFontOf(HWND control, HFONT font) {
    Fonts()[control] = font;
}

void ForgetControl(HWND control) {
    // An entry left behind would pass its font and host text mark to a later window given the same
    // handle value.
    Fonts().erase(control);
    HostTextControls().erase(control);
}

void ShowHostText(HWND control) {
    HostTextControls().insert(control);
    InvalidateRect(control, nullptr, TRUE);
}

}  // namespace winhost::controls

namespace winhost {

LRESULT AddHostListItem(HWND list, std::string_view utf8) {
    controls::ShowHostText(list);
    // A string_view need not end in a zero, which LB_ADDSTRING relies on; the copy lives until the
    // send returns.
    const std::string text(utf8);
    return SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

}  // namespace winhost

namespace winhost::controls {

int ControlText(HWND control, HDC dc, const std::string& text, RECT rect, UINT format,
                COLORREF colour) {
    HFONT font = FontOf(control);
    if (HostTextControls().count(control) == 0) return Text(dc, font, text, rect, format, colour);
    // A line that does not fit whole is left out, where DrawText would clip it.
    int height = LineHeight(font);
    // With a line height of 16, a rect 15 high draws nothing and returns 0. On this path format
    // has no effect: the line starts at the rect's top left.
    if (rect.bottom - rect.top < height) return 0;
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    DrawHostText(dc, rect.left, rect.top, text, rect.right - rect.left);
    SelectObject(dc, old);
    return height;
}

std::string WindowText(HWND window) {
    int length = static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int got = static_cast<int>(
        SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    // For "Name" the buffer holds five bytes with the terminating zero; the resize keeps the four
    // reported as copied.
    text.resize(got < 0 ? 0 : static_cast<size_t>(got));
    return text;
}

char Mnemonic(const std::string& text) {
    // The first single '&' decides. In "R&&D &Go" the doubled pair is stepped over and the result
    // is 'G'; an '&' at the very end has no character after it and is ignored.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

// BeginPaint needs its matching EndPaint, which the destructor supplies on early returns too.
Paint::Paint(HWND window) : window_(window) {
    dc_ = BeginPaint(window, &paint_);
    GetClientRect(window, &client_);
}

Paint::~Paint() {
    EndPaint(window_, &paint_);
}

}  // namespace winhost::controls

namespace winhost::controls {

void PaintBorder(HWND control) {
    if (!(Style(control) & WS_BORDER)) return;
    RECT window;
    GetWindowRect(control, &window);
    // A window context has its origin at the window's own corner, so screen position is taken out:
    // 100,50,180,70 becomes 0,0,80,20.
    RECT frame{0, 0, window.right - window.left, window.bottom - window.top};
    HDC dc = GetWindowDC(control);
    if (!dc) return;
    Frame(dc, frame, kFrame);
    ReleaseDC(control, dc);
}

}  // namespace winhost::controls
