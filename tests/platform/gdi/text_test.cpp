// Fonts and text: the sizes Windows gives a height, extents, and how text lands on the
// screen (solid palette indices on a palette device, smoothed on true colour).
#include <gtest/gtest.h>

#include <set>

#include <winhost/host_text.h>

#include "gdi_test_machine.h"

using namespace gdi_test;

namespace {

class TextTest : public ::testing::Test {
  protected:
    winhost::testing::TestMachine machine{ScreenIni(200, 60, 32)};
    HDC dc = GetDC(nullptr);
    void TearDown() override { ReleaseDC(nullptr, dc); }

    HFONT Font(int height, const char* face, int weight = FW_NORMAL) {
        return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH, face);
    }
    void Clear(COLORREF colour) {
        RECT all{0, 0, 200, 60};
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    // The rectangle of pixels that differ from `background`.
    RECT Ink(uint32_t background) {
        RECT r{200, 60, -1, -1};
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x)
                if (ScreenPixel(x, y) != background) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }
};

// A positive height is the cell (ascent + descent), a negative one the character height
// (the cell without the internal leading). The widths are those of the serif face that
// stands in for "Times New Roman" (Liberation Serif from fonts-liberation).
TEST_F(TextTest, HeightsAndTheExtentOfAgo) {
    struct Case {
        int height;
        LONG cx, cy;
    };
    for (Case c : {Case{36, 55, 36}, Case{-36, 62, 40}, Case{-12, 21, 14}, Case{16, 24, 16}}) {
        SCOPED_TRACE(c.height);
        HFONT font = Font(c.height, "Times New Roman");
        HGDIOBJ previous = SelectObject(dc, font);
        TEXTMETRIC tm{};
        ASSERT_TRUE(GetTextMetrics(dc, &tm));
        if (c.height > 0)
            EXPECT_EQ(tm.tmHeight, c.height);
        else
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -c.height);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint(dc, "Ago", 3, &size));
        EXPECT_EQ(size.cx, c.cx);
        EXPECT_EQ(size.cy, c.cy);
        // The extent is the sum of the characters' widths, and the 16-bit form packs it.
        LONG sum = 0;
        for (const char* ch : {"A", "g", "o"}) sum += LOWORD(GetTextExtent(dc, ch, 1));
        EXPECT_EQ(sum, size.cx);
        DWORD packed = GetTextExtent(dc, "Ago", 3);
        EXPECT_EQ(LOWORD(packed), size.cx);
        EXPECT_EQ(HIWORD(packed), size.cy);
        SelectObject(dc, previous);
        DeleteObject(font);
    }
}

TEST_F(TextTest, FacesStandForDifferentFamilies) {
    auto width = [&](const char* face) {
        HFONT font = Font(-36, face);
        HGDIOBJ previous = SelectObject(dc, font);
        SIZE size{};
        GetTextExtentPoint(dc, "Windows", 7, &size);
        SelectObject(dc, previous);
        DeleteObject(font);
        return size.cx;
    };
    EXPECT_NE(width("Times New Roman"), width("MS Sans Serif"));
    EXPECT_EQ(width("MS Sans Serif"), width("Helv"));
    EXPECT_EQ(width("System"), width("MS Sans Serif"));
    // Bold is wider.
    HFONT bold = Font(-36, "Times New Roman", FW_BOLD);
    HGDIOBJ previous = SelectObject(dc, bold);
    SIZE size{};
    GetTextExtentPoint(dc, "Windows", 7, &size);
    EXPECT_GT(size.cx, width("Times New Roman"));
    SelectObject(dc, previous);
    DeleteObject(bold);
}

TEST_F(TextTest, TransparentKeepsTheBackgroundOpaquePaintsTheCell) {
    HFONT font = Font(-20, "Times New Roman");
    SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 0));
    SetBkColor(dc, RGB(0, 0, 255));
    SIZE size{};
    GetTextExtentPoint(dc, "Ago", 3, &size);

    Clear(RGB(0, 0, 0));
    SetBkMode(dc, OPAQUE);
    TextOut(dc, 10, 5, "Ago", 3);
    EXPECT_EQ(ScreenPixel(10, 5), 0x0000FFu);  // the cell's corner is background
    EXPECT_EQ(ScreenPixel(10 + size.cx - 1, 5 + size.cy - 1), 0x0000FFu);
    EXPECT_EQ(ScreenPixel(10 + size.cx, 5), 0u);
    RECT ink = Ink(0);
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.right, 10 + size.cx);

    Clear(RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 10, 5, "Ago", 3);
    EXPECT_EQ(ScreenPixel(10, 5), 0u);
    ink = Ink(0);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 10 + size.cx + 1);
    EXPECT_GT(ink.bottom - ink.top, 10);
    // Smoothed edges: colours between the text and the background appear.
    std::vector<uint32_t> pixels = winhost::ScreenRgb();
    std::set<uint32_t> colours(pixels.begin(), pixels.end());
    EXPECT_GT(colours.size(), 3u);
    EXPECT_TRUE(colours.count(0xFFFF00u));
    DeleteObject(font);
}

TEST(TextOnPalette, GlyphsKeepTheChosenIndex) {
    winhost::testing::TestMachine machine{ScreenIni(120, 40, 8)};
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFont(36, 0, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 2, "Times New Roman");
    SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 2, 2, "Ago", 3);
    std::set<uint8_t> used;
    for (uint8_t index : ScreenIndices()) used.insert(index);
    EXPECT_EQ(used, (std::set<uint8_t>{0, 251}));  // black and the static yellow only
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
}

TEST_F(TextTest, DrawTextWrapsCentresAndCalculates) {
    HFONT font = Font(-12, "MS Sans Serif");
    SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    const char* text = "No pictures were found on this disc.";
    RECT box{0, 0, 90, 0};
    int height = DrawText(dc, text, -1, &box, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    EXPECT_GT(height, tm.tmHeight);  // more than one line
    EXPECT_EQ(height % tm.tmHeight, 0);
    EXPECT_EQ(box.bottom, height);
    EXPECT_LE(box.right, 90);
    RECT single{0, 0, 90, 0};
    EXPECT_EQ(DrawText(dc, text, -1, &single, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
    EXPECT_GT(single.right, 90);

    // Centred in the screen's width: the ink's margins match to a pixel or two.
    Clear(RGB(0, 0, 0));
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    RECT screen{0, 0, 200, 60};
    DrawText(dc, "centre", -1, &screen, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    RECT ink = Ink(0);
    EXPECT_LE(std::abs((ink.left - 0) - (200 - ink.right)), 3);
    EXPECT_LE(std::abs((ink.top - 0) - (60 - ink.bottom)), tm.tmHeight / 2);
    DeleteObject(font);
}

TEST_F(TextTest, AmpersandUnderlinesUnlessNoPrefix) {
    HFONT font = Font(-12, "MS Sans Serif");
    SelectObject(dc, font);
    RECT a{0, 0, 200, 0}, b{0, 0, 200, 0}, c{0, 0, 200, 0};
    DrawText(dc, "&File", -1, &a, DT_CALCRECT | DT_SINGLELINE);
    DrawText(dc, "File", -1, &b, DT_CALCRECT | DT_SINGLELINE);
    DrawText(dc, "&File", -1, &c, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(a.right, b.right);
    EXPECT_GT(c.right, b.right);
    RECT e{0, 0, 200, 0};
    DrawText(dc, "A&&B", -1, &e, DT_CALCRECT | DT_SINGLELINE);
    RECT f{0, 0, 200, 0};
    DrawText(dc, "A&B", -1, &f, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(e.right, f.right);

    // The prefixed letter gets a line under it: one more row of ink below the letters.
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    Clear(RGB(0, 0, 0));
    RECT box{0, 0, 200, 60};
    DrawText(dc, "File", -1, &box, DT_SINGLELINE);
    RECT plain = Ink(0);
    Clear(RGB(0, 0, 0));
    DrawText(dc, "&File", -1, &box, DT_SINGLELINE);
    RECT marked = Ink(0);
    EXPECT_GT(marked.bottom, plain.bottom);
    DeleteObject(font);
}

TEST_F(TextTest, DefaultAndStockFontsMeasure) {
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint(dc, "Ago", 3, &size));
    EXPECT_GT(size.cx, 0);
    EXPECT_GT(size.cy, 0);
    SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    char face[LF_FACESIZE];
    EXPECT_GT(GetTextFace(dc, sizeof face, face), 0);
    EXPECT_STREQ(face, "MS Sans Serif");
    EXPECT_FALSE(GetTextExtentPoint(nullptr, "Ago", 3, &size));
}

// Text the host gives in UTF-8 draws in full Unicode: Cyrillic is not the "?" the ANSI calls
// make of it, and text wider than its room is shortened in the middle with "…" to fit.
TEST_F(TextTest, HostTextInFullUnicodeShortenedInTheMiddle) {
    HFONT font = Font(16, "Arial");
    HGDIOBJ previous = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    auto drawn = [&](const char* utf8, int maxWidth) {
        Clear(RGB(0, 0, 0));
        EXPECT_TRUE(winhost::DrawHostText(dc, 2, 2, utf8, maxWidth));
        return winhost::ScreenRgb();
    };
    const auto cyrillic = drawn("\xD0\x9C\xD0\xBE\xD1\x80\xD0\xB5", 0);  // "Море"
    const auto asked = drawn("????", 0);
    EXPECT_NE(cyrillic, asked);
    EXPECT_EQ(winhost::HostTextWidth(dc, "\xD0\x9C\xD0\xBE\xD1\x80\xD0\xB5"),
              winhost::HostTextWidth(dc, "\xD0\x9C") + winhost::HostTextWidth(dc, "\xD0\xBE") +
                  winhost::HostTextWidth(dc, "\xD1\x80") + winhost::HostTextWidth(dc, "\xD0\xB5"));

    const char* longName = "Urlaub am See mit Freunden/Strand bei Nacht.jpg";
    ASSERT_GT(winhost::HostTextWidth(dc, longName), 150);
    drawn(longName, 150);
    RECT ink = Ink(0);
    EXPECT_LE(ink.right, 2 + 150);
    EXPECT_GT(ink.right, 2 + 120);  // the room is used
    // The start is the text's own start: the left part matches the start drawn alone.
    const auto shortened = winhost::ScreenRgb();
    drawn("Urlaub", 0);
    const auto start = winhost::ScreenRgb();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(shortened[size_t(y) * 200 + x], start[size_t(y) * 200 + x]) << x << "," << y;
    EXPECT_FALSE(winhost::DrawHostText(nullptr, 0, 0, "x", 0));
    SelectObject(dc, previous);
    DeleteObject(font);
}

}  // namespace
