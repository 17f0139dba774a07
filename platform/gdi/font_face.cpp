// Finding and opening fonts: Windows face names become families of the Debian font
// packages, fontconfig picks the file, FreeType sizes it as Windows sizes a TrueType font
// (a negative height is the character height, a positive one the cell height).
#include "gdi/font_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace winhost::gdi {
namespace {

// The characters 0x80 to 0x9F of the ANSI code page (1252); the rest is Latin-1.
constexpr uint16_t kAnsiHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// 0x80 becomes 0x20AC and 0x9F becomes 0x0178 through the table, while 0xE9 passes unchanged
// because Latin-1 codes equal their code points.
uint32_t Unicode(uint8_t c) {
    return (c >= 0x80 && c < 0xA0) ? kAnsiHigh[c - 0x80] : c;
}

std::string Lower(const char* text) {
    std::string out;
    // The cast matters: std::tolower is undefined for negative values, which a signed char holds
    // from 0x80 up. The text must end in a zero.
    for (; *text; ++text) out += char(std::tolower(static_cast<unsigned char>(*text)));
    return out;
}

FT_Library Library() {
    // Initialised once, on first use. A failure is remembered as null, and FontFor then falls back
    // to EmptyFont.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) made = nullptr;
        return made;
    }();
    return library;
}

// An empty file name means nothing was found. The two flags describe the file rather than the
// request, so that the font can tell which styles it must imitate.
struct Match {
    std::string file;
    int index = 0;
    bool bold = false;    // the file itself is bold
    bool italic = false;  // the file itself is italic or oblique
};

// fontconfig returns the nearest font rather than an exact one, so a bold italic request may come
// back with a regular file. Weight and slant are therefore read back from the pattern found.
Match FindFile(const std::string& family, bool bold, bool italic, bool fixed) {
    Match match;
    // fontconfig keeps its configuration until FcFini; give it back when the process ends.
    static bool ready = FcInit() && std::atexit(FcFini) == 0;
    if (!ready) return match;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Without this element the pattern expresses no wish about spacing, so a proportional request
    // does not rule out a monospaced file.
    if (fixed) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions to have been applied first: the configured aliases,
    // then defaults for whatever is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    if (found) {
        FcChar8* file = nullptr;
        int index = 0, weight = 0, slant = 0;
        // The string belongs to the found pattern, so it is copied into the match before that
        // pattern is destroyed.
        if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
            match.file = reinterpret_cast<const char*>(file);
            if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch)
                match.index = index;
            if (FcPatternGetInteger(found, FC_WEIGHT, 0, &weight) == FcResultMatch)
                match.bold = weight >= FC_WEIGHT_DEMIBOLD;
            if (FcPatternGetInteger(found, FC_SLANT, 0, &slant) == FcResultMatch)
                match.italic = slant != FC_SLANT_ROMAN;
        }
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
    return match;
}

// Owns the face and fills its glyph caches on demand. The face has one glyph slot that each load
// overwrites, so Render copies the pixels out before returning.
class FreeTypeFont : public FontInstance {
  public:
    FreeTypeFont(const LOGFONT& request, const Match& match, FT_Face face) : face_(face) {
        file_ = match.file;
        // A weight of 700 with a regular file sets this; with a file that is bold already it stays
        // false, or the strokes would be thickened twice.
        emboldenSynthetic_ = request.lfWeight >= FW_SEMIBOLD && !match.bold;
        slantSynthetic_ = request.lfItalic && !match.italic;
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        const TT_HoriHeader* hhea =
            static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        double units = face->units_per_EM ? face->units_per_EM : 2048;
        // Both values are in font units and positive downwards for the descent; FreeType's own
        // descender is negative below the baseline, hence the sign change. A font without an OS/2
        // table takes this second route.
        double ascent = os2 ? os2->usWinAscent : face->ascender;
        double descent = os2 ? os2->usWinDescent : -face->descender;
        // The sum divides the requested height below, so it must be positive.
        if (ascent + descent <= 0) {
            ascent = units * 0.9;
            descent = units * 0.2;
        }
        // Pixels per em: |height| for a character height, height scaled by the cell for a
        // cell height, and 12 points at 96 dots per inch when 0.
        double em;
        // With 2048 units per em and ascent plus descent of 2288, a height of -16 gives an em of
        // 16, while 16 gives 16 * 2048 / 2288, about 14.32. A height of 0 gives the same as 16.
        if (request.lfHeight < 0)
            em = -double(request.lfHeight);
        else if (request.lfHeight > 0)
            em = request.lfHeight * units / (ascent + descent);
        else
            em = 16 * units / (ascent + descent);
        // Clamped before the scale is derived, so that the metrics and the rendered glyphs shrink
        // together when a huge height is asked for.
        em = std::clamp(em, 1.0, 2048.0);
        scale_ = em / units;
        int emPixels = int(std::lround(em));
        // The char size that follows counts in 64ths of a point, and at 72 dots per inch a point
        // is a pixel: an em of 14.32 is passed as 917.
        FT_Set_Pixel_Sizes(face_, 0, FT_UInt(std::max(1, emPixels)));
        // FT_Set_Pixel_Sizes works in whole pixels; a fractional em is set through the char size.
        FT_Set_Char_Size(face_, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72);

        TEXTMETRIC& m = metrics_;
        // The height is the sum of the rounded parts, so the three always agree. For ascent 1854
        // and descent 434 at an em of 14.32 they are 13, 3 and 16, which leaves an internal
        // leading of 2.
        m.tmAscent = LONG(std::lround(ascent * scale_));
        m.tmDescent = LONG(std::lround(descent * scale_));
        m.tmHeight = m.tmAscent + m.tmDescent;
        m.tmInternalLeading = std::max<LONG>(0, m.tmHeight - LONG(std::lround(em)));
        double lineGap = hhea ? hhea->Line_Gap : 0;
        // The hhea descender is negative, so subtracting it adds. Whatever the OS/2 cell has
        // beyond the hhea height is taken off the line gap, and a negative rest counts as no
        // leading.
        double hheaHeight = hhea ? (hhea->Ascender - hhea->Descender) : (ascent + descent);
        m.tmExternalLeading =
            LONG(std::lround(std::max(0.0, lineGap - ((ascent + descent) - hheaHeight)) * scale_));
        m.tmWeight = request.lfWeight ? request.lfWeight : FW_NORMAL;
        m.tmItalic = request.lfItalic ? 1 : 0;
        m.tmUnderlined = request.lfUnderline ? 1 : 0;
        m.tmStruckOut = request.lfStrikeOut ? 1 : 0;
        m.tmFirstChar = 0x20;
        m.tmLastChar = 0xFF;
        m.tmDefaultChar = 0x1F;
        m.tmBreakChar = 0x20;
        m.tmCharSet = request.lfCharSet;
        // The family nibble is copied from the request, but the pitch bit comes from the face: a
        // request of 0x20 reports 0x27 for a variable face and 0x26 for a fixed one.
        bool fixed = FT_IS_FIXED_WIDTH(face_);
        // TrueType fonts report the pitch bit set for variable pitch (Windows' odd sense).
        m.tmPitchAndFamily =
            BYTE((request.lfPitchAndFamily & 0xF0) | (fixed ? 0 : 1) | 0x04 | 0x02);
        m.tmDigitizedAspectX = m.tmDigitizedAspectY = 96;
        m.tmOverhang = 0;
        // Average width: of the lower-case letters and space, weighted as Windows 3.1 did
        // when OS/2 gives none; the OS/2 average otherwise.
        if (os2 && os2->xAvgCharWidth > 0)
            m.tmAveCharWidth = LONG(std::lround(os2->xAvgCharWidth * scale_));
        else
            m.tmAveCharWidth = Advance('x');
        // Measured over 0x20 to 0x7E; accented letters and symbols above that do not enter into
        // it.
        int widest = 0;
        for (int c = 0x20; c < 0x7F; ++c) widest = std::max(widest, Advance(uint8_t(c)));
        m.tmMaxCharWidth = widest;
        if (emboldenSynthetic_) m.tmOverhang = 0;
    }

    ~FreeTypeFont() override { FT_Done_Face(face_); }

    const Glyph& GlyphOf(uint8_t character) override {
        Glyph& glyph = glyphs_[character];
        if (loaded_[character]) return glyph;
        // Marked before rendering, so a glyph that fails to load is not tried again on every call.
        loaded_[character] = true;
        Render(Unicode(character), glyph);
        return glyph;
    }

    const Glyph& GlyphOfCodePoint(uint32_t codePoint) override {
        // Map nodes do not move when others are added, so references handed out earlier stay
        // valid. This cache is separate from the byte-indexed one.
        auto [it, added] = unicodeGlyphs_.try_emplace(codePoint);
        if (added) Render(codePoint, it->second);
        return it->second;
    }

  private:
    // Each early return leaves the remaining fields as they were. The advance is stored before
    // rasterising, so a glyph whose rendering fails still moves the pen.
    void Render(uint32_t codePoint, Glyph& glyph) {
        FT_UInt index = FT_Get_Char_Index(face_, codePoint);
        // If the font lacks '?' as well, the index stays 0 and the font's own missing-glyph shape
        // is drawn.
        if (index == 0 && codePoint >= 0x20) index = FT_Get_Char_Index(face_, '?');
        if (codePoint < 0x20) return;  // control characters draw nothing
        // The transform takes effect while a glyph loads, so it is set first. The factor 0x366A /
        // 65536 is about 0.213: a point 10 pixels above the baseline moves right by about 2.
        if (slantSynthetic_) {
            FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
            FT_Set_Transform(face_, &shear, nullptr);
        } else {
            FT_Set_Transform(face_, nullptr, nullptr);
        }
        if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return;
        // The advance comes from the unhinted outline, rounded: the same font file gives
        // the same widths whatever the hinting.
        double advance = double(face_->glyph->linearHoriAdvance) / 65536.0;
        // Emboldening works on the outline and so must precede rendering. The strength is a 24th
        // of the em in 64ths of a pixel: an em of 14.32 gives about 38, or 0.6 pixel. The advance
        // grows by one whole pixel at any size.
        if (face_->glyph->format == FT_GLYPH_FORMAT_OUTLINE && emboldenSynthetic_) {
            FT_Pos strength = FT_MulFix(face_->units_per_EM, face_->size->metrics.y_scale) / 24;
            FT_Outline_Embolden(&face_->glyph->outline, strength);
            advance += 1;
        }
        glyph.advance = int(std::lround(advance));
        if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0) return;
        const FT_Bitmap& bitmap = face_->glyph->bitmap;
        glyph.left = face_->glyph->bitmap_left;
        glyph.top = face_->glyph->bitmap_top;
        glyph.width = int(bitmap.width);
        glyph.rows = int(bitmap.rows);
        // Coverage is packed at exactly width bytes per row. A blank such as the space ends up
        // with an empty array and keeps its advance.
        glyph.coverage.assign(size_t(glyph.width) * glyph.rows, 0);
        for (int y = 0; y < glyph.rows; ++y) {
            // Source rows are stepped by pitch, since they may be padded beyond the width; the
            // signed type keeps a negative pitch intact.
            const unsigned char* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
            for (int x = 0; x < glyph.width; ++x) {
                // Monochrome rows hold eight pixels a byte, highest bit first: x = 10 reads byte 1
                // shifted right by 5. The bit becomes 0 or 255 to match the grey case.
                uint8_t value = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                    ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255
                                    : row[x];
                glyph.coverage[size_t(y) * glyph.width + x] = value;
            }
        }
    }

    FT_Face face_;
    double scale_ = 1;
    bool emboldenSynthetic_ = false;
    bool slantSynthetic_ = false;
    std::array<Glyph, 256> glyphs_{};
    std::array<bool, 256> loaded_{};
    std::map<uint32_t, Glyph> unicodeGlyphs_;
};

// Without any font file: the metrics of the request and glyphs that only advance.
class EmptyFont : public FontInstance {
  public:
    explicit EmptyFont(const LOGFONT& request) {
        // A character height is enlarged to a cell height: -14 becomes 16, the same as a request
        // for 16. That splits into an ascent of 12 and a descent of 4, with an average width of 8.
        LONG height = request.lfHeight < 0 ? -request.lfHeight * 8 / 7
                      : request.lfHeight   ? request.lfHeight
                                           : 16;
        metrics_.tmHeight = height;
        metrics_.tmAscent = height * 4 / 5;
        metrics_.tmDescent = height - metrics_.tmAscent;
        metrics_.tmAveCharWidth = std::max<LONG>(1, height / 2);
        metrics_.tmMaxCharWidth = std::max<LONG>(1, height);
        metrics_.tmWeight = request.lfWeight ? request.lfWeight : FW_NORMAL;
        glyph_.advance = int(metrics_.tmAveCharWidth);
    }
    const Glyph& GlyphOf(uint8_t character) override { return character < 0x20 ? none_ : glyph_; }
    const Glyph& GlyphOfCodePoint(uint32_t codePoint) override {
        return codePoint < 0x20 ? none_ : glyph_;
    }

  private:
    Glyph glyph_, none_;
};

}  // namespace

// A face name decides first; pitch and family count only when it is empty. Names outside the lists
// pass on in their original case for fontconfig to resolve.
std::string FamilyFor(const LOGFONT& font) {
    // The extra zero byte ends the string even when the name fills all LF_FACESIZE characters.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, font.lfFaceName, LF_FACESIZE);
    std::string name = Lower(face);
    if (name == "times new roman" || name == "times" || name == "tms rmn" || name == "roman")
        return "Liberation Serif";
    if (name == "ms sans serif" || name == "system" || name == "helv" || name == "helvetica" ||
        name == "arial" || name == "ms shell dlg" || name == "small fonts")
        return "Liberation Sans";
    if (name == "courier" || name == "courier new" || name == "terminal" || name == "fixedsys")
        return "Liberation Mono";
    if (!name.empty()) return std::string(face);
    switch (font.lfPitchAndFamily & 0xF0) {
        case FF_ROMAN:
            return "Liberation Serif";
        case FF_MODERN:
            return "Liberation Mono";
        default:
            // A fixed pitch matters only here: a roman family stays serif even when fixed pitch is
            // requested.
            return (font.lfPitchAndFamily & 3) == FIXED_PITCH ? "Liberation Mono"
                                                              : "Liberation Sans";
    }
}

// The reference stays valid for the life of the process, because entries are neither removed nor
// replaced and the cache is not destroyed.
FontInstance& FontFor(const LOGFONT& font) {
    static std::mutex lock;
    static auto& cache =
        *new std::map<std::string, std::unique_ptr<FontInstance>>;  // never destroyed
    // Held while the font is opened too, so two threads asking for the same new font cannot both
    // build it.
    std::lock_guard<std::mutex> guard(lock);
    LOGFONT key = font;
    key.lfFaceName[LF_FACESIZE - 1] = 0;
    // The key is the raw structure, so requests share an instance only if all bytes agree,
    // including underline, character set and whatever follows the name's terminator.
    std::string bytes(reinterpret_cast<const char*>(&key), sizeof key);
    auto& slot = cache[bytes];
    if (slot) return *slot;
    std::string family = FamilyFor(key);
    // A name that maps to the monospaced family asks for fixed spacing even if the request's pitch
    // bits do not.
    bool fixed = (key.lfPitchAndFamily & 3) == FIXED_PITCH || family == "Liberation Mono";
    Match match = FindFile(family, key.lfWeight >= FW_SEMIBOLD, key.lfItalic != 0, fixed);
    FT_Face face = nullptr;
    // The order matters: the face is opened only with a file and a library, and tested only once
    // opened. On success the new font takes it over; a face that opened but cannot scale is
    // released in the other branch.
    if (!match.file.empty() && Library() &&
        FT_New_Face(Library(), match.file.c_str(), match.index, &face) == 0 &&
        FT_IS_SCALABLE(face)) {
        slot = std::make_unique<FreeTypeFont>(key, match, face);
    } else {
        if (face) FT_Done_Face(face);
        slot = std::make_unique<EmptyFont>(key);
    }
    return *slot;
}

}  // namespace winhost::gdi
