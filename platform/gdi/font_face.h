// Fonts as the gdi area uses them: a LOGFONT resolved through fontconfig to a font file,
// opened with FreeType at the pixel size Windows would choose, with its metrics and a cache
// of rendered glyphs.
#pragma once

#include <win/gdi.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace winhost::gdi {

struct Glyph {
    int advance = 0;        // whole pixels
    int left = 0, top = 0;  // bitmap offset from the pen position on the baseline
    int width = 0, rows = 0;
    std::vector<uint8_t> coverage;  // rows * width, 0..255
};

class FontInstance {
  public:
    virtual ~FontInstance() = default;
    const TEXTMETRIC& Metrics() const { return metrics_; }
    const std::string& File() const { return file_; }
    // The glyph of a character of the ANSI code page.
    virtual const Glyph& GlyphOf(uint8_t character) = 0;
    // The glyph of any Unicode character ("?" where the font has none).
    virtual const Glyph& GlyphOfCodePoint(uint32_t codePoint) = 0;
    int Advance(uint8_t character) { return GlyphOf(character).advance; }

  protected:
    TEXTMETRIC metrics_{};
    std::string file_;
};

// The font for a LOGFONT; never null (without any font file, a font of empty glyphs).
FontInstance& FontFor(const LOGFONT& font);

// The family the Windows face name stands for on this machine ("Liberation Serif" for
// "Times New Roman", ...).
std::string FamilyFor(const LOGFONT& font);

}  // namespace winhost::gdi
