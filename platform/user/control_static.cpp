// The STATIC class: text (left, centred, right, with "&" mnemonics unless SS_NOPREFIX),
// icons (SS_ICON, STM_SETICON) and the filled and framed rectangles.
#include <map>

#include "control_classes.h"
#include "control_common.h"
#include "resource_icon.h"

namespace winhost::controls {
namespace {

// Draws labels, icons and plain rectangles, and keeps one icon handle per control in this map.
// StaticProc receives the messages, and DrawStatic chooses what to paint from the control's kind.
// Both ways of giving a control an icon, its text at creation and STM_SETICON, end in SetIcon,
// which also resizes the control. The text itself is kept by the default window procedure and read
// back at each paint.
std::map<HWND, HICON>& Icons() {
    static std::map<HWND, HICON> icons;
    return icons;
}

// The low five bits hold one number, not separate flags, so kinds are compared whole: SS_RIGHT
// with SS_NOPREFIX is 0x82 and gives 2.
DWORD KindOf(HWND control) {
    return Style(control) & 0x1F;
}

void SetIcon(HWND control, HICON icon) {
    // Stored before the resize, so that any painting the resize causes already finds the new icon.
    // A handle without an image leaves the size alone.
    Icons()[control] = icon;
    // An icon control takes the size of its icon.
    if (const IconImage* image = IconFromHandle(icon))
        SetWindowPos(control, nullptr, 0, 0, image->width, image->height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(control, nullptr, TRUE);
}

void DrawStatic(HWND control, HDC dc, const RECT& client) {
    DWORD style = Style(control);
    DWORD kind = KindOf(control);
    switch (kind) {
        case SS_ICON:
            Fill(dc, client, kFace);
            // A control without an icon shows just the grey face.
            if (HICON icon = Icons()[control]) DrawIcon(dc, 0, 0, icon);
            return;
        case SS_BLACKRECT:
            Fill(dc, client, kFrame);
            return;
        case SS_GRAYRECT:
            Fill(dc, client, kShadow);
            return;
        case SS_WHITERECT:
            Fill(dc, client, kHighlight);
            return;
        // The three frame kinds return without filling, so whatever lies inside the frame is left
        // as it was.
        case SS_BLACKFRAME:
            Frame(dc, client, kFrame);
            return;
        case SS_GRAYFRAME:
            Frame(dc, client, kShadow);
            return;
        case SS_WHITEFRAME:
            Frame(dc, client, kHighlight);
            return;
        default:
            break;
    }
    Fill(dc, client, kFace);
    UINT format = DT_EXPANDTABS;
    switch (kind) {
        case SS_CENTER:
            format |= DT_CENTER | DT_WORDBREAK;
            break;
        case SS_RIGHT:
            format |= DT_RIGHT | DT_WORDBREAK;
            break;
        case SS_SIMPLE:
        case SS_LEFTNOWORDWRAP:
            format |= DT_LEFT | DT_SINGLELINE;
            break;
        // SS_LEFT and any kind not named above are drawn as left-aligned, wrapped text.
        default:
            format |= DT_LEFT | DT_WORDBREAK;
            break;
    }
    // Without this flag "&Name" is drawn as "Name" with the N underlined.
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    ControlText(control, dc, WindowText(control), client, format,
                IsWindowEnabled(control) ? kText : kGreyText);
}

LRESULT CALLBACK StaticProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            // An icon control's text names the icon in the module's resources.
            if (KindOf(control) == SS_ICON) {
                // The creation data supplies the module whose resources are searched. If no icon
                // is found, the control stays empty and creation goes on.
                auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
                std::string name = WindowText(control);
                if (!name.empty() && create)
                    if (HICON icon = LoadIconA(create->hInstance, name.c_str()))
                        SetIcon(control, icon);
            }
            break;
        }
        case WM_NCDESTROY:
            Icons().erase(control);
            ForgetControl(control);
            break;
        case WM_SETFONT:
            SetFontOf(control, reinterpret_cast<HFONT>(wParam));
            if (LOWORD(lParam)) InvalidateRect(control, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(FontOf(control));
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case STM_SETICON: {
            // Read before SetIcon overwrites it. The old handle goes back to the caller and is not
            // destroyed here.
            HICON old = Icons()[control];
            SetIcon(control, reinterpret_cast<HICON>(wParam));
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETICON:
            return reinterpret_cast<LRESULT>(Icons()[control]);
        case WM_SETTEXT: {
            // The default procedure has to store the text first, because the repaint reads it from
            // the window.
            LRESULT result = DefWindowProcA(control, message, wParam, lParam);
            InvalidateRect(control, nullptr, TRUE);
            return result;
        }
        case WM_ENABLE:
            InvalidateRect(control, nullptr, TRUE);
            return 0;
        case WM_NCHITTEST:
            // Lets mouse input through to the window beneath, so a label does not swallow clicks.
            return HTTRANSPARENT;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            Paint paint(control);
            DrawStatic(control, paint.dc(), paint.client());
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcA(control, message, wParam, lParam);
}

}  // namespace

WNDPROC StaticClassProc() {
    return StaticProc;
}

}  // namespace winhost::controls
