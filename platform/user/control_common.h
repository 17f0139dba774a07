// What every control class of the dialog manager shares: the notification to the parent,
// the font, the colours and the Windows 3.1 look (raised and sunken frames, text).
#pragma once

#include <string>

#include <win/dialog.h>
#include <win/gdi.h>

namespace winhost::controls {

// The colours of the look: grey faces with white and dark grey edges, white fields.
constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kHighlight = RGB(255, 255, 255);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kGreyText = RGB(128, 128, 128);
constexpr COLORREF kField = RGB(255, 255, 255);
constexpr COLORREF kFrame = RGB(0, 0, 0);
constexpr COLORREF kSelection = RGB(0, 0, 128);
constexpr COLORREF kSelectionText = RGB(255, 255, 255);
constexpr COLORREF kCaption = RGB(0, 0, 128);

// WM_COMMAND to the parent: MAKEWPARAM(id, code), the control as lParam.
void Notify(HWND control, int code);
int ControlId(HWND control);
DWORD Style(HWND control);

// Filled rectangles, lines and frames on a device context.
void Fill(HDC dc, const RECT& rect, COLORREF colour);
void Frame(HDC dc, const RECT& rect, COLORREF colour);
// A raised (or pressed) 3D edge `depth` pixels wide inside `rect`.
void Raised(HDC dc, const RECT& rect, int depth, bool pressed);
// Text in the control's font, in `colour`, with DrawText's format; mnemonics underlined
// unless DT_NOPREFIX.
int Text(HDC dc, HFONT font, const std::string& text, RECT rect, UINT format, COLORREF colour);
SIZE TextSize(HFONT font, const std::string& text);
int LineHeight(HFONT font);

// The control's font (WM_SETFONT), or the system font.
HFONT FontOf(HWND control);

// The text of a window (its WM_GETTEXT).
std::string WindowText(HWND window);

// The mnemonic character of a text ("&Name" -> 'N'), upper case; 0 when none.
char Mnemonic(const std::string& text);

// A paint for a control: BeginPaint/EndPaint around a context that has the font selected.
class Paint {
  public:
    explicit Paint(HWND window);
    ~Paint();
    Paint(const Paint&) = delete;
    Paint& operator=(const Paint&) = delete;
    HDC dc() const { return dc_; }
    RECT client() const { return client_; }

  private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
    RECT client_{};
};

}  // namespace winhost::controls

namespace winhost::controls {
// WM_SETFONT / WM_GETFONT storage shared by the control classes; forgotten at WM_NCDESTROY.
void SetFontOf(HWND control, HFONT font);
void ForgetControl(HWND control);

// A static or list box whose texts are the host's UTF-8 (folder names as the host spells
// them): drawn in full Unicode on one line, shortened in the middle with "…" to fit, where
// other controls' texts are code page 1252.
void ShowHostText(HWND control);
// A control's text as the control shows it: host text, or Text()'s.
int ControlText(HWND control, HDC dc, const std::string& text, RECT rect, UINT format,
                COLORREF colour);
}  // namespace winhost::controls

namespace winhost::controls {
// Draws the one-pixel black border of a WS_BORDER control in its window area (the control
// paints it itself, with its client area, so it shows whatever the non-client code does).
void PaintBorder(HWND control);
}  // namespace winhost::controls
