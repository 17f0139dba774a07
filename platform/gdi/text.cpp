// Fonts in device contexts and text output: TextOut, ExtTextOut, DrawText and the extents
// and metrics of the selected font. Glyphs are blended over the screen on true colour and
// drawn solid (coverage of one half or more) on a palette device, so that text keeps the
// palette index it was given.
#include <win/gdi.h>
#include <winhost/host_text.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "gdi/font_face.h"
#include "gdi/objects.h"
#include "gdi/screen_state.h"

namespace winhost::gdi {
namespace {

// A context whose font handle finds no font object draws with the stock system font, so callers
// get a usable font without a check of their own. That stock object must exist: the second lookup
// is used at once.
FontInstance& SelectedFont(DeviceContext& dc) {
    GdiObject* font = FindObject(dc.font, GdiObject::Kind::Font);
    if (!font) font = FindObject(StockObject(SYSTEM_FONT));
    return FontFor(font->font);
}

// A negative length means the text ends at its NUL; otherwise exactly that many bytes are taken,
// NULs included. Null text gives an empty string whatever the length.
std::string TextOf(LPCSTR text, int length) {
    if (!text) return {};
    if (length < 0) return std::string(text);
    return std::string(text, size_t(length));
}

// Sums the pen advances, one per byte. The loop variable is unsigned char so that bytes from 0x80
// up reach the font as 128 to 255 and not as negative numbers.
int Width(FontInstance& font, const std::string& text) {
    int width = 0;
    for (unsigned char c : text) width += font.Advance(c);
    return width;
}

// Mixes each 8-bit channel on its own; coverage runs from 0 (all `under`) to 255 (all `over`). The
// +127 rounds to nearest: 200 under, 100 over, coverage 64 gives (38200 + 6400 + 127) / 255 = 175,
// where plain division would give 174.
uint32_t Blend(uint32_t under, uint32_t over, unsigned coverage) {
    auto mix = [&](int shift) {
        unsigned a = (under >> shift) & 0xFF, b = (over >> shift) & 0xFF;
        return ((a * (255 - coverage) + b * coverage + 127) / 255) << shift;
    };
    return mix(16) | mix(8) | mix(0);
}

// Draws one line of text with its top-left corner at (x, y) in the context's coordinates,
// limited to `limit` (context coordinates) when given. `underlineAt` marks the character
// drawn underlined (the "&" prefix), or -1.
void DrawGlyphs(DeviceContext& dc, int x, int y, const std::vector<const Glyph*>& glyphs,
                const RECT* limit, int underlineAt) {
    Target target;
    if (!TargetOf(dc, &target)) return;
    FontInstance& font = SelectedFont(dc);
    const TEXTMETRIC& m = font.Metrics();
    Surface& s = *target.surface;
    // The clip is in surface coordinates, so the limit is moved by the target's origin before the
    // two are intersected. If they do not meet, the clip ends up empty and `visible` refuses every
    // pixel.
    RECT clip = target.clip;
    if (limit) {
        clip.left = std::max<LONG>(clip.left, limit->left + target.originX);
        clip.top = std::max<LONG>(clip.top, limit->top + target.originY);
        clip.right = std::min<LONG>(clip.right, limit->right + target.originX);
        clip.bottom = std::min<LONG>(clip.bottom, limit->bottom + target.originY);
    }
    // Each write below goes through this test, which is also what keeps the unchecked Surface::Put
    // in bounds, given a clip inside the surface. Right and bottom edges are exclusive.
    // Coordinates are 64-bit so that adding the origin to a large x or y cannot overflow.
    auto visible = [&](int64_t px, int64_t py) {
        return px >= clip.left && px < clip.right && py >= clip.top && py < clip.bottom &&
               (target.covered.empty() || !target.Covered(px, py));
    };
    int64_t left = int64_t(x) + target.originX, top = int64_t(y) + target.originY;
    int width = 0;
    for (const Glyph* glyph : glyphs) width += glyph->advance;
    bool changed = false;
    // The background has to go down before the glyphs: it would erase them otherwise, and smooth
    // edges must blend with the new background rather than with what was there before. It fills
    // the full line height over the summed advances.
    if (dc.bkMode == OPAQUE) {
        uint32_t background = DevicePixel(dc, dc.bkColour);
        for (int64_t py = top; py < top + m.tmHeight; ++py)
            for (int64_t px = left; px < left + width; ++px)
                if (visible(px, py)) {
                    s.Put(int(px), int(py), background);
                    changed = true;
                }
    }
    // `ink` is what is stored in the surface, an index on palette devices; `inkRgb` is the same
    // colour as RGB, which blending needs.
    uint32_t ink = DevicePixel(dc, dc.textColour);
    uint32_t inkRgb = PixelRgb(s, ink);
    // The quality setting is read from the font object itself. If the handle finds none, text on
    // true colour is smooth.
    GdiObject* fontObject = FindObject(dc.font, GdiObject::Kind::Font);
    bool smooth =
        !s.indexed && !(fontObject && fontObject->font.lfQuality == NONANTIALIASED_QUALITY);
    // Glyph rows hang from the baseline: with top 100 and ascent 12 it is 112, and a glyph whose
    // `top` is 9 starts at row 103.
    int64_t baseline = top + m.tmAscent;
    int64_t penX = left;
    // Draws one row of ink from `from` up to but not including `to`, clipped like the glyphs.
    auto solid = [&](int64_t from, int64_t to, int64_t py) {
        for (int64_t px = from; px < to; ++px)
            if (visible(px, py)) {
                s.Put(int(px), int(py), ink);
                changed = true;
            }
    };
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& glyph = *glyphs[i];
        for (int gy = 0; gy < glyph.rows; ++gy) {
            int64_t py = baseline - glyph.top + gy;
            for (int gx = 0; gx < glyph.width; ++gx) {
                int64_t px = penX + glyph.left + gx;
                unsigned coverage = glyph.coverage[size_t(gy) * glyph.width + gx];
                // Uncovered pixels are left alone, so in transparent mode the old picture shows
                // through between the strokes.
                if (!coverage || !visible(px, py)) continue;
                // Blending reads the pixel back first, so where neighbouring glyphs overlap, the
                // later one mixes with the earlier one's edge. Full coverage skips the mixing and
                // stores the ink as it is.
                if (smooth) {
                    uint32_t under = s.Get(int(px), int(py));
                    s.Put(int(px), int(py),
                          coverage >= 255 ? ink : TrueColourPixel(Blend(under, inkRgb, coverage)));
                } else if (coverage >= 128) {
                    s.Put(int(px), int(py), ink);
                }
                changed = true;
            }
        }
        // The prefix underline is one row just below the baseline, as wide as the character's
        // advance.
        if (int(i) == underlineAt) solid(penX, penX + glyph.advance, baseline + 1);
        penX += glyph.advance;
    }
    // Line thickness grows with the font but is at least one pixel: height 16 gives 1, height 48
    // gives 2.
    int thickness = std::max<LONG>(1, m.tmHeight / 20);
    for (int t = 0; t < thickness; ++t) {
        // Underlines grow downwards from the row below the baseline. Strike-out starts a third of
        // the ascent above it: ascent 12 puts it 4 rows up.
        if (m.tmUnderlined) solid(left, left + width, baseline + 1 + t);
        if (m.tmStruckOut) solid(left, left + width, baseline - m.tmAscent / 3 + t);
    }
    // Compared by address: drawing into a memory bitmap reports nothing, and the screen is
    // reported once per call, after all pixels are written.
    if (changed && &s == &TheScreen().surface) ScreenChanged();
}

// Turns each byte into one glyph, so a byte index such as `underlineAt` is also the glyph index.
// The pointers are kept while further glyphs are looked up, so GlyphOf must return references that
// stay valid.
void DrawLine(DeviceContext& dc, int x, int y, const std::string& text, const RECT* limit,
              int underlineAt = -1) {
    FontInstance& font = SelectedFont(dc);
    std::vector<const Glyph*> glyphs;
    glyphs.reserve(text.size());
    for (unsigned char c : text) glyphs.push_back(&font.GlyphOf(c));
    DrawGlyphs(dc, x, y, glyphs, limit, underlineAt);
}

// The code points of UTF-8 text; a byte that starts no valid sequence stands for itself as
// U+FFFD.
std::vector<uint32_t> CodePoints(std::string_view text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the number of continuation bytes: 110 one, 1110 two,
        // 11110 three. Anything else, a stray continuation byte included, gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        uint32_t cp = extra == 0   ? c
                      : extra == 1 ? (c & 0x1F)
                      : extra == 2 ? (c & 0x0F)
                                   : (c & 0x07);
        // The last continuation byte must lie inside the text, which keeps the loop below from
        // reading past the end.
        bool valid = extra >= 0 && i + size_t(extra) < text.size();
        // Each continuation byte adds six bits: E2 80 A6 starts with 2, becomes 0x80 and then
        // 0x2026.
        for (int k = 1; valid && k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((next & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // After a bad sequence only one byte is skipped, so decoding picks up again at the next
        // good lead byte. A text cut off after E2 80 gives two U+FFFD.
        if (!valid || cp > 0x10FFFF) {
            out.push_back(0xFFFD);
            ++i;
        } else {
            out.push_back(cp);
            i += size_t(extra) + 1;
        }
    }
    return out;
}

// The "&" prefix: "&&" is one "&", "&x" underlines x.
std::string StripPrefix(const std::string& text, int* underlineAt) {
    std::string out;
    *underlineAt = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        // Steps over the "&" and lets the next character through unexamined, which is how "&&"
        // yields one "&". The index is taken before the append, so it is the character's place in
        // the result: "Save &As" becomes "Save As" with 5. With several prefixes the last one
        // counts.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&') *underlineAt = int(out.size());
        } else if (text[i] == '&') {
            // An "&" at the very end has nothing to mark and is dropped.
            continue;
        }
        out += text[i];
    }
    return out;
}

// A line ready to draw: prefixes are already removed, and `underlineAt` is a byte index into
// `text`, or -1 for none.
struct Line {
    std::string text;
    int underlineAt = -1;
};

// Splits text into lines at line breaks and, with DT_WORDBREAK, between words so that no
// line is wider than `width` (a word wider than that keeps a line of its own).
std::vector<Line> Lines(FontInstance& font, const std::string& text, UINT format, int width) {
    std::vector<std::string> paragraphs;
    if (format & DT_SINGLELINE) {
        std::string one;
        // Breaks turn into spaces one by one, so "\r\n" becomes two.
        for (char c : text) one += (c == '\r' || c == '\n') ? ' ' : c;
        paragraphs.push_back(one);
    } else {
        std::string current;
        for (size_t i = 0; i < text.size(); ++i) {
            // A "\r\n" pair is one break, and a lone "\r" or "\n" is one too. Text that ends in a
            // break gets an empty last line, and empty text gives one empty line.
            if (text[i] == '\r' || text[i] == '\n') {
                paragraphs.push_back(current);
                current.clear();
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            } else {
                current += text[i];
            }
        }
        paragraphs.push_back(current);
    }
    std::vector<Line> lines;
    for (std::string& paragraph : paragraphs) {
        if (format & DT_EXPANDTABS) {
            std::string expanded;
            for (char c : paragraph) {
                // Tab stops are every 8 characters, not pixels, counted from the paragraph's
                // start: after "ab" a tab adds 6 spaces, after 8 characters it adds 8.
                if (c == '\t')
                    expanded.append(8 - expanded.size() % 8, ' ');
                else
                    expanded += c;
            }
            paragraph = expanded;
        }
        auto add = [&](const std::string& raw) {
            Line line;
            line.text = (format & DT_NOPREFIX) ? raw : StripPrefix(raw, &line.underlineAt);
            lines.push_back(line);
        };
        // Measures the text as it will appear, so that "&" prefixes do not make a line wrap early.
        auto shown = [&](const std::string& raw) {
            int ignored;
            return Width(font, (format & DT_NOPREFIX) ? raw : StripPrefix(raw, &ignored));
        };
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
            add(paragraph);
            continue;
        }
        size_t start = 0;
        while (true) {
            // Take words while the line fits.
            size_t end = start, best = std::string::npos;
            // `best` is the end of the longest run of words accepted so far. The first word is
            // accepted without a width test, which makes every round progress even when the word
            // is too wide. With room for five equal characters, "aa bb cc" accepts "aa", then "aa
            // bb", and rejects the third candidate.
            while (end <= paragraph.size()) {
                size_t next = paragraph.find(' ', end);
                if (next == std::string::npos) next = paragraph.size();
                std::string candidate = paragraph.substr(start, next - start);
                if (best != std::string::npos && shown(candidate) > width) break;
                best = next;
                if (next >= paragraph.size()) break;
                end = next + 1;
            }
            add(paragraph.substr(start, best - start));
            if (best >= paragraph.size()) break;
            // The spaces at a wrap belong to neither line. If only spaces were left, the paragraph
            // ends here without an extra empty line.
            start = best;
            while (start < paragraph.size() && paragraph[start] == ' ') ++start;
            if (start >= paragraph.size()) break;
        }
    }
    return lines;
}

}  // namespace
}  // namespace winhost::gdi

using namespace winhost::gdi;

extern "C" {

// Stores a copy of the description and hands the object over to the object table; the caller gets
// just the handle. The font itself is looked up when a context uses it.
HFONT WINAPI CreateFontIndirect(const LOGFONT* font) {
    if (!font) return nullptr;
    auto object = std::make_unique<GdiObject>();
    object->kind = GdiObject::Kind::Font;
    object->font = *font;
    // The caller's name may fill the whole array, so the terminator is forced.
    object->font.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(AddObject(std::move(object)));
}

HFONT WINAPI CreateFont(int height, int width, int escapement, int orientation, int weight,
                        DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                        DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                        DWORD pitchAndFamily, LPCSTR faceName) {
    LOGFONT font{};
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfEscapement = escapement;
    font.lfOrientation = orientation;
    font.lfWeight = weight;
    // Reduced to 0 or 1 before narrowing, since a nonzero value such as 0x100 would become 0 as a
    // BYTE.
    font.lfItalic = BYTE(italic ? 1 : 0);
    font.lfUnderline = BYTE(underline ? 1 : 0);
    font.lfStrikeOut = BYTE(strikeOut ? 1 : 0);
    font.lfCharSet = BYTE(charSet);
    font.lfOutPrecision = BYTE(outPrecision);
    font.lfClipPrecision = BYTE(clipPrecision);
    font.lfQuality = BYTE(quality);
    font.lfPitchAndFamily = BYTE(pitchAndFamily);
    // The structure starts zeroed and the copy stops one short of the end, so the name stays
    // terminated.
    if (faceName) std::strncpy(font.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&font);
}

BOOL WINAPI ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                       UINT length, const INT*) {
    DeviceContext* context = FindDc(dc);
    // Null text is accepted with length 0, which lets a caller use ETO_OPAQUE just to fill the
    // rectangle.
    if (!context || (!text && length)) return FALSE;
    if ((options & ETO_OPAQUE) && rect) {
        HBRUSH background = CreateSolidBrush(context->bkColour);
        FillRect(dc, rect, background);
        DeleteObject(background);
    }
    std::string line = TextOf(text, int(length));
    FontInstance& font = SelectedFont(*context);
    int width = Width(font, line);
    const TEXTMETRIC& m = font.Metrics();
    // With TA_UPDATECP the context's current position replaces the x and y passed in.
    if (context->textAlign & TA_UPDATECP) {
        x = context->position.x;
        y = context->position.y;
    }
    int left = x, top = y;
    // TA_CENTER contains the TA_RIGHT bit, so the full pattern has to be compared first; testing
    // TA_RIGHT first would treat centred text as right-aligned.
    if ((context->textAlign & TA_CENTER) == TA_CENTER)
        left = x - width / 2;
    else if (context->textAlign & TA_RIGHT)
        left = x - width;
    // The same overlap vertically: TA_BASELINE contains the TA_BOTTOM bit.
    if ((context->textAlign & TA_BASELINE) == TA_BASELINE)
        top = y - m.tmAscent;
    else if (context->textAlign & TA_BOTTOM)
        top = y - m.tmHeight;
    DrawLine(*context, left, top, line, (options & ETO_CLIPPED) ? rect : nullptr);
    // Moves the position past the text, so that left-aligned calls in a row continue on one line.
    if (context->textAlign & TA_UPDATECP) context->position.x = x + width;
    return TRUE;
}

// A negative length is refused before the conversion to UINT, which would turn it into a huge
// count.
BOOL WINAPI TextOut(HDC dc, int x, int y, LPCSTR text, int length) {
    if (length < 0) return FALSE;
    return ExtTextOut(dc, x, y, 0, nullptr, text, UINT(length), nullptr);
}

int WINAPI DrawText(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format) {
    DeviceContext* context = FindDc(dc);
    if (!context || !rect || !text) return 0;
    std::string all = TextOf(text, length);
    FontInstance& font = SelectedFont(*context);
    const TEXTMETRIC& m = font.Metrics();
    int lineHeight = m.tmHeight + ((format & DT_EXTERNALLEADING) ? m.tmExternalLeading : 0);
    int boxWidth = rect->right - rect->left;
    std::vector<Line> lines = Lines(font, all, format, boxWidth);
    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, Width(font, line.text));
    int height = lineHeight * int(lines.size());
    // Measuring only: the top-left corner stays, the other two edges are moved to fit, and nothing
    // is drawn. Wrapping has already used the width the rectangle came in with.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    int top = rect->top;
    // Vertical placement applies to single lines. A box from 10 to 50 with line height 16 starts
    // the text at 10 + 24 / 2 = 22.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    // Text is cut at the rectangle unless DT_NOCLIP is given; the context's own clip applies
    // either way.
    const RECT* limit = (format & DT_NOCLIP) ? nullptr : rect;
    for (const Line& line : lines) {
        int width = Width(font, line.text);
        int left = rect->left;
        // A line wider than the box gets a negative offset and sticks out evenly: width 80 in a
        // box of 50 starts 15 to the left.
        if (format & DT_CENTER)
            left = rect->left + (boxWidth - width) / 2;
        else if (format & DT_RIGHT)
            left = rect->right - width;
        DrawLine(*context, left, top, line.text, limit, line.underlineAt);
        top += lineHeight;
    }
    return height;
}

// Measures the bytes as one line: "&" counts as a character and line breaks do not add height.
// Length 0 succeeds with width 0 and the full font height.
BOOL WINAPI GetTextExtentPoint32(HDC dc, LPCSTR text, int length, LPSIZE size) {
    DeviceContext* context = FindDc(dc);
    if (!context || !size || length < 0 || (!text && length)) return FALSE;
    FontInstance& font = SelectedFont(*context);
    size->cx = Width(font, TextOf(text, length));
    size->cy = font.Metrics().tmHeight;
    return TRUE;
}

BOOL WINAPI GetTextExtentPoint(HDC dc, LPCSTR text, int length, LPSIZE size) {
    return GetTextExtentPoint32(dc, text, length, size);
}

// Packs width into the low word and height into the high word, 16 bits each: 100 by 16 gives
// 0x00100064. Failure gives 0.
DWORD WINAPI GetTextExtent(HDC dc, LPCSTR text, int length) {
    SIZE size{0, 0};
    if (!GetTextExtentPoint32(dc, text, length, &size)) return 0;
    return DWORD(MAKELONG(size.cx, size.cy));
}

BOOL WINAPI GetTextMetrics(HDC dc, LPTEXTMETRIC metrics) {
    DeviceContext* context = FindDc(dc);
    if (!context || !metrics) return FALSE;
    *metrics = SelectedFont(*context).Metrics();
    return TRUE;
}

// Reports the name stored in the font's description. A null buffer asks for the size needed,
// terminator included, whereas a copy returns the characters written without it.
int WINAPI GetTextFace(HDC dc, int size, LPSTR faceName) {
    DeviceContext* context = FindDc(dc);
    if (!context) return 0;
    GdiObject* font = FindObject(context->font, GdiObject::Kind::Font);
    if (!font) font = FindObject(StockObject(SYSTEM_FONT));
    const char* face = font->font.lfFaceName;
    int length = int(strnlen(face, LF_FACESIZE));
    if (!faceName) return length + 1;
    if (size <= 0) return 0;
    // Leaves room for the terminator: size 5 cuts "Arial" to "Aria" and returns 4.
    int n = std::min(length, size - 1);
    std::memcpy(faceName, face, size_t(n));
    faceName[n] = 0;
    return n;
}

}  // extern "C"

namespace winhost {

// Adds up the same code point advances as DrawHostText, so a width measured here can be used to
// place or limit text drawn there.
int HostTextWidth(HDC dc, std::string_view utf8) {
    gdi::DeviceContext* context = gdi::FindDc(dc);
    if (!context) return 0;
    gdi::FontInstance& font = gdi::SelectedFont(*context);
    int width = 0;
    for (uint32_t cp : gdi::CodePoints(utf8)) width += font.GlyphOfCodePoint(cp).advance;
    return width;
}

// Draws UTF-8 text on one line. A `maxWidth` of 0 or less means no limit; an unknown context
// returns false.
bool DrawHostText(HDC dc, int x, int y, std::string_view utf8, int maxWidth) {
    gdi::DeviceContext* context = gdi::FindDc(dc);
    if (!context) return false;
    gdi::FontInstance& font = gdi::SelectedFont(*context);
    std::vector<uint32_t> text = gdi::CodePoints(utf8);
    auto widthOf = [&](size_t from, size_t to) {
        int width = 0;
        for (size_t i = from; i < to; ++i) width += font.GlyphOfCodePoint(text[i]).advance;
        return width;
    };
    std::vector<const gdi::Glyph*> glyphs;
    if (maxWidth > 0 && widthOf(0, text.size()) > maxWidth) {
        // Shortened in the middle: as much of the start and of the end as fits beside "…".
        const gdi::Glyph& ellipsis = font.GlyphOfCodePoint(0x2026);
        // Can be negative when the limit is narrower than the ellipsis; the loop then takes
        // nothing and the ellipsis is drawn alone.
        int room = maxWidth - ellipsis.advance;
        size_t head = 0, tail = text.size();
        int used = 0;
        bool takeHead = true;
        // Takes characters from the two ends in turn, starting at the front, and stops at the
        // first that does not fit. Ten characters of width 10 with a limit of 70 and an ellipsis
        // of 10 leave room for 60: three from each end, with `head` 3 and `tail` 7.
        while (head < tail) {
            size_t next = takeHead ? head : tail - 1;
            int w = font.GlyphOfCodePoint(text[next]).advance;
            if (used + w > room) break;
            used += w;
            if (takeHead)
                ++head;
            else
                --tail;
            takeHead = !takeHead;
        }
        for (size_t i = 0; i < head; ++i) glyphs.push_back(&font.GlyphOfCodePoint(text[i]));
        glyphs.push_back(&ellipsis);
        for (size_t i = tail; i < text.size(); ++i)
            glyphs.push_back(&font.GlyphOfCodePoint(text[i]));
    } else {
        for (uint32_t cp : text) glyphs.push_back(&font.GlyphOfCodePoint(cp));
    }
    gdi::DrawGlyphs(*context, x, y, glyphs, nullptr, -1);
    return true;
}

}  // namespace winhost
