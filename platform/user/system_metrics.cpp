// System metrics and colours of a Windows 3.1 VGA desktop, and the rectangle helpers.
#include <algorithm>

#include <winhost/machine.h>

#include "user/window_table.h"

extern "C" {

// Answers queries for desktop sizes and colours, and does arithmetic on rectangles. The metrics
// are constants except for those derived from the configured screen size. The rectangle functions
// treat right and bottom as lying just outside the area, and those that combine two rectangles
// rely on IsRectEmpty to decide what has no area. None of the functions here keeps state between
// calls.
int WINAPI GetSystemMetrics(int index) {
    const winhost::ScreenConfig& screen = winhost::Config().screen;
    switch (index) {
        case SM_CXSCREEN:
            return screen.width;
        case SM_CYSCREEN:
            return screen.height;
        case SM_CXVSCROLL:
            return 17;
        case SM_CYHSCROLL:
            return 17;
        case SM_CYCAPTION:
            return 20;
        case SM_CXBORDER:
            return 1;
        case SM_CYBORDER:
            return 1;
        case SM_CXDLGFRAME:
            return 4;
        case SM_CYDLGFRAME:
            return 4;
        case SM_CYVTHUMB:
            return 17;
        case SM_CXHTHUMB:
            return 17;
        case SM_CXICON:
            return 32;
        case SM_CYICON:
            return 32;
        case SM_CXCURSOR:
            return 32;
        case SM_CYCURSOR:
            return 32;
        case SM_CYMENU:
            return 18;
        case SM_CXFULLSCREEN:
            return screen.width;
        case SM_CYFULLSCREEN:
            // The height is less than the screen's because the caption takes its share: a screen
            // 480 high gives 461.
            return screen.height - 19;
        case SM_CYKANJIWINDOW:
            return 0;
        case SM_MOUSEPRESENT:
            return 1;
        case SM_CYVSCROLL:
            return 17;
        case SM_CXHSCROLL:
            return 17;
        case SM_DEBUG:
            return 0;
        case SM_SWAPBUTTON:
            return 0;
        case SM_CXMIN:
            return 100;
        case SM_CYMIN:
            return 27;
        case SM_CXSIZE:
            return 18;
        case SM_CYSIZE:
            return 18;
        case SM_CXFRAME:
            return 4;
        case SM_CYFRAME:
            return 4;
        case SM_CXMINTRACK:
            return 100;
        case SM_CYMINTRACK:
            return 27;
        case SM_CXDOUBLECLK:
            return 4;
        case SM_CYDOUBLECLK:
            return 4;
        case SM_CXICONSPACING:
            return 68;
        case SM_CYICONSPACING:
            return 72;
        case SM_MENUDROPALIGNMENT:
            return 0;
        // The pen extension is not installed: no module handle.
        case SM_PENWINDOWS:
            return 0;
        case SM_DBCSENABLED:
            return 0;
        case SM_CMOUSEBUTTONS:
            return 3;
        // An unknown index gives the same 0 as several valid ones, so the caller cannot tell the
        // two apart.
        default:
            return 0;
    }
}

// The default colour scheme of Windows 3.1.
DWORD WINAPI GetSysColor(int index) {
    // The index is the position in this table, so the rows must stay in the order of the COLOR_
    // constants; a row put in the middle would shift every colour after it.
    static const COLORREF colours[] = {
        RGB(192, 192, 192),  // COLOR_SCROLLBAR
        RGB(192, 192, 192),  // COLOR_BACKGROUND
        RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
        RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
        RGB(255, 255, 255),  // COLOR_MENU
        RGB(255, 255, 255),  // COLOR_WINDOW
        RGB(0, 0, 0),        // COLOR_WINDOWFRAME
        RGB(0, 0, 0),        // COLOR_MENUTEXT
        RGB(0, 0, 0),        // COLOR_WINDOWTEXT
        RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
        RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
        RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
        RGB(255, 255, 255),  // COLOR_APPWORKSPACE
        RGB(0, 0, 128),      // COLOR_HIGHLIGHT
        RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
        RGB(192, 192, 192),  // COLOR_BTNFACE
        RGB(128, 128, 128),  // COLOR_BTNSHADOW
        RGB(128, 128, 128),  // COLOR_GRAYTEXT
        RGB(0, 0, 0),        // COLOR_BTNTEXT
        RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    };
    // The bound follows the table's own length. The 0 returned outside it is also the value of
    // black.
    if (index < 0 || index >= static_cast<int>(sizeof colours / sizeof colours[0])) return 0;
    return colours[index];
}

// The edges are stored as given, without sorting; a rectangle whose right is left of its left edge
// stays that way and counts as empty.
BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

// A null pointer is turned away by SetRect.
BOOL WINAPI SetRectEmpty(LPRECT rect) {
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL WINAPI CopyRect(LPRECT dest, const RECT* source) {
    if (!dest || !source) return FALSE;
    *dest = *source;
    return TRUE;
}

// A null pointer counts as empty, and so does a rectangle with reversed edges or one with no width
// or no height, such as left 10 and right 10.
BOOL WINAPI IsRectEmpty(const RECT* rect) {
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

// The left and top edges belong to the rectangle, the right and bottom do not: 0, 0, 10, 10 holds
// the point 9, 9 but not 10, 10. Neighbours that share an edge therefore never both claim a point.
BOOL WINAPI PtInRect(const RECT* rect, POINT point) {
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
           point.y < rect->bottom;
}

// Opposite edges move by the same amount, so the size is kept.
BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

// Each side moves, so the width changes by twice dx: 10 to 20 inflated by 3 becomes 7 to 23.
// Negative amounts shrink, and too large a one reverses the edges: by -6 it becomes 16 to 14,
// which IsRectEmpty reports as empty.
BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL WINAPI IntersectRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    // The overlap is built in a local first, so dest may be the same rectangle as a or b. Spans 0
    // to 10 and 5 to 15 give 5 to 10; 0 to 10 and 10 to 20 only touch and give nothing.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        // Without an overlap dest is cleared to zeros, so it does not keep its old contents.
        SetRectEmpty(dest);
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

// Gives the smallest rectangle around both, including any gap between them: 0 to 10 and 20 to 30
// give 0 to 30.
BOOL WINAPI UnionRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    // An empty rectangle must not stretch the result: joining an all-zero one with 50 to 60 gives
    // 50 to 60, not 0 to 60.
    bool emptyA = IsRectEmpty(a), emptyB = IsRectEmpty(b);
    if (emptyA && emptyB) {
        SetRectEmpty(dest);
        return FALSE;
    }
    if (emptyA) {
        *dest = *b;
        return TRUE;
    }
    if (emptyB) {
        *dest = *a;
        return TRUE;
    }
    *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
    return TRUE;
}

// Compares coordinates, not areas: two empty rectangles at different places differ. A null on
// either side gives FALSE, even when both are null.
BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

}  // extern "C"
