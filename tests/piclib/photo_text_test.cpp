// A photo's words read from its own bytes: EXIF in both byte orders (the date taken in its
// own directory, XPTitle in UTF-16), XMP packets, PNG text, WebP chunks and TIFF files, and
// bytes that point past their end, loop or lie about their counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "photo_text.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One directory entry before it is laid out. `type` is written as given and never checked against
// `value`, so a test can pair them as it likes.
struct Entry {
    uint16_t tag;
    uint16_t type;
    std::string value;   // the value's bytes (ASCII with its NUL, or raw)
    uint32_t count = 0;  // 0: the value's length
};

// A TIFF block of a first directory and, when `exif` has entries, the EXIF directory it points
// to; values longer than four bytes follow the directories.
Bytes Tiff(bool little, const std::vector<Entry>& first, const std::vector<Entry>& exif = {}) {
    // The block is built by index into a buffer sized beforehand; only values too long for their
    // entry are appended later.
    Bytes b = little ? Bytes{'I', 'I'} : Bytes{'M', 'M'};
    auto put16 = [&](Bytes& to, size_t at, uint16_t v) {
        to[at] = little ? uint8_t(v) : uint8_t(v >> 8);
        to[at + 1] = little ? uint8_t(v >> 8) : uint8_t(v);
    };
    // A 32-bit number is two 16-bit halves, each already in the right byte order, so only the
    // halves' places differ. For 8, little-endian gives 08 00 00 00 and big-endian 00 00 00 08.
    auto put32 = [&](Bytes& to, size_t at, uint32_t v) {
        put16(to, at + (little ? 0 : 2), uint16_t(v));
        put16(to, at + (little ? 2 : 0), uint16_t(v >> 16));
    };
    std::vector<Entry> top = first;
    // The pointer to the EXIF directory counts as one more entry of the first directory, so it
    // must be added before the sizes below are worked out. Its four zero bytes are replaced by the
    // real offset when the entry is written.
    if (!exif.empty()) top.push_back({34665, 4, std::string(4, '\0'), 1});
    // A directory takes 2 bytes for its count, 12 for each entry and 4 for the offset of the next
    // one. With the camera's two entries and the pointer, the EXIF directory begins at 8 + 2 + 36
    // + 4 = 50; with one entry of its own, the long values begin at 68.
    size_t firstAt = 8, exifAt = firstAt + 2 + top.size() * 12 + 4;
    size_t dataAt = exifAt + (exif.empty() ? 0 : 2 + exif.size() * 12 + 4);
    // The resize must come before the first put16, which writes in place. It also zero-fills,
    // which leaves each next-directory offset at 0, meaning no further directory, and pads values
    // shorter than four bytes.
    b.resize(dataAt);
    put16(b, 2, 42);
    put32(b, 4, uint32_t(firstAt));
    auto directory = [&](size_t at, const std::vector<Entry>& entries) {
        put16(b, at, uint16_t(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            size_t entry = at + 2 + i * 12;
            put16(b, entry, e.tag);
            put16(b, entry + 2, e.type);
            put32(b, entry + 4, e.count ? e.count : uint32_t(e.value.size()));
            // This goes by the tag in either directory, so a 34665 entry placed inside `exif`
            // points back at the directory that holds it. The loop case below relies on that.
            if (e.tag == 34665) {
                put32(b, entry + 8, uint32_t(exifAt));
            } else if (e.value.size() <= 4) {
                // A value of up to four bytes sits in the entry itself, from the field's first
                // byte in both byte orders.
                for (size_t k = 0; k < e.value.size(); ++k) b[entry + 8 + k] = uint8_t(e.value[k]);
            } else {
                // The offset is taken before the insert, while the block's size is still the place
                // where the value will start. Values are packed without padding, so an offset may
                // be odd.
                put32(b, entry + 8, uint32_t(b.size()));
                b.insert(b.end(), e.value.begin(), e.value.end());
            }
        }
    };
    directory(firstAt, top);
    if (!exif.empty()) directory(exifAt, exif);
    return b;
}

std::string Ascii(const std::string& text) {
    return text + std::string(1, '\0');
}

// The low byte comes first whatever the byte order of the block around it, and two zero bytes end
// the text.
std::string Utf16(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += {char(c & 0xFF), char(c >> 8)};
    return out + std::string(2, '\0');
}

// The length counts its own two bytes but not the marker: the body "JFIF" gives 00 06. It has only
// 16 bits, so a body must not exceed 65,533 bytes.
Bytes Segment(uint8_t code, const std::string& body) {
    size_t length = body.size() + 2;
    Bytes b = {0xFF, code, uint8_t(length >> 8), uint8_t(length)};
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// The start-of-scan marker closes the list of segments; no picture data follows it.
Bytes Jpeg(const std::vector<Bytes>& segments) {
    Bytes b = {0xFF, 0xD8};
    for (const Bytes& s : segments) b.insert(b.end(), s.begin(), s.end());
    b.insert(b.end(), {0xFF, 0xDA, 0x00, 0x02});
    return b;
}

std::string Text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

Bytes ExifSegment(const Bytes& tiff) {
    // The explicit length keeps the two NULs, which a plain literal would drop. EXIF and XMP share
    // the marker 0xE1, so only these opening bytes tell them apart.
    return Segment(0xE1, std::string("Exif\0\0", 6) + Text(tiff));
}

Bytes XmpSegment(const std::string& packet) {
    // 28 characters and the NUL that ends the signature.
    return Segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29) + packet);
}

Bytes PngChunk(const std::string& type, const std::string& data) {
    // The length is big-endian and counts the data alone, not the type or the CRC.
    uint32_t n = uint32_t(data.size());
    Bytes b = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    b.insert(b.end(), type.begin(), type.end());
    b.insert(b.end(), data.begin(), data.end());
    b.insert(b.end(), 4, 0);  // the CRC, which the reader does not check
    return b;
}

Bytes Png(const std::vector<Bytes>& chunks) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    b.insert(b.end(), 25, 0);  // where IHDR stands: a chunk of length 0 and type 0000
    b.resize(8);
    // The header chunk takes 4 + 4 + 13 + 4 = 25 bytes after the 8-byte signature, so the first
    // chunk a test passes in starts at offset 33.
    Bytes ihdr = PngChunk("IHDR", std::string(13, '\0'));
    b.insert(b.end(), ihdr.begin(), ihdr.end());
    for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
    Bytes end = PngChunk("IEND", "");
    b.insert(b.end(), end.begin(), end.end());
    return b;
}

Bytes Webp(const std::vector<std::pair<std::string, std::string>>& chunks) {
    // The RIFF size stays 0, so the cases below pass only if the reader finds the chunks without
    // relying on it.
    Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    for (const auto& [type, data] : chunks) {
        uint32_t n = uint32_t(data.size());
        b.insert(b.end(), type.begin(), type.end());
        b.insert(b.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
        b.insert(b.end(), data.begin(), data.end());
        // Chunks start at even offsets, and the padding byte is not counted in the size. The
        // one-byte "VP8 " chunk below needs it, or the EXIF chunk after it would be looked for one
        // byte off.
        if (n & 1) b.push_back(0);
    }
    return b;
}

const std::vector<Entry> kCamera = {{271, 2, Ascii("NIKON CORPORATION")},
                                    {272, 2, Ascii("NIKON D750")}};
const std::vector<Entry> kTaken = {{36867, 2, Ascii("2026:07:14 18:03:09")}};

// The title carries a named and a numeric entity; U+1F30A becomes the four bytes F0 9F 8C 8A. The
// description is there to be passed over, and the two language attributes use different quotes.
const std::string kXmp =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF><rdf:Description>"
    "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Abend am See &amp; Boote &#x1F30A;"
    "</rdf:li></rdf:Alt></dc:title>"
    "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>Lang</rdf:li></rdf:Alt>"
    "</dc:description></rdf:Description></rdf:RDF></x:xmpmeta>";

pic::PhotoText Read(const Bytes& file) {
    return pic::ReadPhotoText(file.data(), file.size());
}

}  // namespace

TEST(PhotoText, EachFormatGivesItsDateCameraAndTitle) {
    std::vector<Entry> described = kCamera;
    described.push_back({270, 2, Ascii("Sunset at the lagoon")});
    struct Case {
        const char* what;
        Bytes file;
        const char* date;
        const char* camera;
        const char* title;
    };
    // An empty string means that the field must come out empty. Literals with NULs inside carry
    // their length, which must change with the text: the 22 of the UTF-8 iTXt case is 11 letters,
    // a NUL, two compression bytes, "de", two NULs and four bytes of text.
    const std::vector<Case> cases = {
        {"a JPEG's EXIF, big-endian", Jpeg({ExifSegment(Tiff(false, described, kTaken))}),
         "2026-07-14 18:03:09", "NIKON D750", "Sunset at the lagoon"},
        {"a JPEG's EXIF, little-endian, after a JFIF block",
         Jpeg({Segment(0xE0, "JFIF"), ExifSegment(Tiff(true, described, kTaken))}),
         "2026-07-14 18:03:09", "NIKON D750", "Sunset at the lagoon"},
        {"XPTitle in UTF-16 over the description",
         Jpeg({ExifSegment(
             Tiff(true, {{270, 2, Ascii("plain")},
                         {0x9C9B, 1, Utf16(u"M\u00F6we \u041C\u043E\u0440\u0435")}}))}),
         "", "", "M\xC3\xB6we \xD0\x9C\xD0\xBE\xD1\x80\xD0\xB5"},
        {"an XMP title over EXIF's description, entities expanded",
         Jpeg({ExifSegment(Tiff(false, described)), XmpSegment(kXmp)}), "", "NIKON D750",
         "Abend am See & Boote \xF0\x9F\x8C\x8A"},
        {"a camera's own boilerplate description is no title",
         Jpeg({ExifSegment(Tiff(true, {{270, 2, Ascii("OLYMPUS DIGITAL CAMERA         ")}}))}), "",
         "", ""},
        {"PNG text: tEXt in Latin-1, the title before the description",
         Png({PngChunk("tEXt", std::string("Description\0Lang", 16)),
              PngChunk("tEXt", std::string("Title\0Str\xE4nde", 13))}),
         "", "", "Str\xC3\xA4nde"},
        {"PNG iTXt in UTF-8 and an eXIf chunk",
         Png({PngChunk("eXIf", Text(Tiff(false, kCamera, kTaken))),
              PngChunk("iTXt", std::string("Description\0\0\0de\0\0\xD0\x9C\xD0\xBE", 22))}),
         "2026-07-14 18:03:09", "NIKON D750", "\xD0\x9C\xD0\xBE"},
        {"PNG compressed iTXt is passed over",
         Png({PngChunk("iTXt", std::string("Title\0\1\0\0\0x\x9c", 12))}), "", "", ""},
        {"PNG XMP in iTXt",
         Png({PngChunk("iTXt", std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) + kXmp)}), "", "",
         "Abend am See & Boote \xF0\x9F\x8C\x8A"},
        {"WebP EXIF (with its header) and XMP chunks",
         Webp({{"VP8 ", "x"},
               {"EXIF", "Exif" + std::string(2, '\0') + Text(Tiff(true, kCamera))},
               {"XMP ", kXmp}}),
         "", "NIKON D750", "Abend am See & Boote \xF0\x9F\x8C\x8A"},
        {"a TIFF file with XMP in tag 700",
         Tiff(true, {{271, 2, Ascii("Canon")}, {272, 2, Ascii("Canon EOS 5D")}, {700, 7, kXmp}},
              kTaken),
         "2026-07-14 18:03:09", "Canon EOS 5D", "Abend am See & Boote \xF0\x9F\x8C\x8A"},
        {"a GIF has no words", Bytes{'G', 'I', 'F', '8', '9', 'a'}, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pic::PhotoText text = Read(c.file);
        EXPECT_EQ(text.dateTaken, c.date);
        EXPECT_EQ(text.camera, c.camera);
        EXPECT_EQ(text.title, c.title);
    }
}

// Damaged bytes end in no words (or the words before the damage), never a read past the end.
TEST(PhotoText, DamagedBytesGiveNoWordsAndReadNothingPastTheirEnd) {
    Bytes good = Tiff(false, kCamera, kTaken);
    struct Case {
        const char* what;
        Bytes tiff;
        const char* make;  // null: the make or nothing
    };
    std::vector<Case> cases;
    // Every cut of the block, so that each offset and count points past the end in turn.
    for (size_t cut = 0; cut < good.size(); cut += 3)
        cases.push_back({"a cut block", Bytes(good.begin(), good.begin() + long(cut)), nullptr});
    Bytes huge = Tiff(true, {{271, 2, Ascii("Canon")}});
    // The entry starts after the directory's 2-byte count, and its own count lies 4 bytes in. The
    // bytes FF FF FF 7F read little-endian are 2,147,483,647, far more than the block holds, and
    // the make must then be empty, not clipped to what is there.
    huge[8 + 2 + 4] = 0xFF, huge[8 + 2 + 5] = 0xFF, huge[8 + 2 + 6] = 0xFF, huge[8 + 2 + 7] = 0x7F;
    cases.push_back({"a count of two thousand million", huge, ""});
    // The first directory is sound, so its make must still be read, and the reader must come back
    // from the loop.
    Bytes loop = Tiff(true, {{271, 2, Ascii("Canon")}}, {{34665, 4, std::string(4, '\0'), 1}});
    cases.push_back({"an EXIF directory that points at itself", loop, "Canon"});
    Bytes many = Tiff(true, {});
    many[8] = 0xFF, many[9] = 0xFF;
    cases.push_back({"a directory of 65,535 entries in 14 bytes", many, ""});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pic::ExifText text;
        // Here the buffer ends where the block does. Inside the JPEG below, four more bytes
        // follow, so a small overread could go unnoticed there.
        pic::ReadExifText(c.tiff.data(), c.tiff.size(), text);  // sanitizers catch overreads
        // For a cut block the make is whole or absent. It occupies bytes 68 to 85, so the cut at
        // 84 has lost its end and the cut at 87 has all of it; a shortened name fails.
        if (c.make)
            EXPECT_EQ(text.make, c.make);
        else
            EXPECT_TRUE(text.make.empty() || text.make == "NIKON CORPORATION") << text.make;
        pic::PhotoText inJpeg = Read(Jpeg({ExifSegment(c.tiff)}));
        EXPECT_TRUE(inJpeg.dateTaken.empty() || inJpeg.dateTaken == "2026-07-14 18:03:09");
    }
    // A JPEG segment longer than the file, a PNG chunk past its end, a WebP chunk likewise.
    Bytes jpeg = Jpeg({ExifSegment(good)});
    // The high byte of the segment's length: 125 becomes 65,405 in a file of 133 bytes.
    jpeg[4] = 0xFF;
    EXPECT_EQ(Read(jpeg).camera, "");
    Bytes png = Png({PngChunk("tEXt", std::string("Title\0Long", 10))});
    // The high byte of the tEXt chunk's big-endian length, which was 10.
    png[33] = 0x7F;
    EXPECT_EQ(Read(png).title, "");
    Bytes webp = Webp({{"EXIF", Text(good)}});
    // The low byte of the chunk's size, after the 12-byte header and the 4-byte type: 117 becomes
    // 255, with only 118 bytes left.
    webp[16] = 0xFF;
    EXPECT_EQ(Read(webp).camera, "");
    EXPECT_EQ(pic::ReadXmpText("<dc:title><rdf:Alt><rdf:li>no end").title, "");
    // References that cannot be expanded stay as written: a number beyond Unicode's range, an
    // unknown name, and one with neither digits nor semicolon.
    EXPECT_EQ(pic::ReadXmpText("<dc:title>&#xFFFFFFFF; &bogus; &#</dc:title>").title,
              "&#xFFFFFFFF; &bogus; &#");
}

TEST(PhotoText, CameraNamesSayTheMakerOnce) {
    // Each row is make, model and the name wanted. KODAK is the second word of its make, so
    // matching the first word alone would miss it. An empty part leaves the other without a stray
    // space.
    const char* const cases[][3] = {
        {"Canon", "Canon EOS 5D Mark IV", "Canon EOS 5D Mark IV"},
        {"NIKON CORPORATION", "NIKON D750", "NIKON D750"},
        {"EASTMAN KODAK COMPANY", "KODAK EASYSHARE C813", "KODAK EASYSHARE C813"},
        {"Apple", "iPhone 12", "Apple iPhone 12"},
        {"OLYMPUS IMAGING CORP.", "E-M5", "OLYMPUS E-M5"},
        {"samsung", "SM-G991B", "samsung SM-G991B"},
        {"Sony", "", "Sony"},
        {"", "DMC-FZ200", "DMC-FZ200"},
        // "Leica" is a word of the model, not its start.
        {"Leica", "Leicaflex", "Leica Leicaflex"},
    };
    for (const auto& c : cases) EXPECT_EQ(pic::CameraName(c[0], c[1]), c[2]) << c[0] << c[1];
}

TEST(PhotoText, DatesAndLinesAreCleaned) {
    EXPECT_EQ(pic::IsoDateTime("2026:07:14 18:03:09"), "2026-07-14 18:03:09");
    EXPECT_EQ(pic::IsoDateTime("2026:07:14"), "2026-07-14");
    // An impossible hour costs only the time; the date is kept.
    EXPECT_EQ(pic::IsoDateTime("2026:07:14 25:03:09"), "2026-07-14");
    // An unusable date gives nothing at all: zeros, blanks, a month of 13, mixed separators, no
    // text.
    for (const char* bad :
         {"0000:00:00 00:00:00", "    :  :     :  :  ", "2026:13:01", "2026-07:14", ""})
        EXPECT_EQ(pic::IsoDateTime(bad), "") << bad;
    EXPECT_EQ(pic::CleanLine("  two\nlines\t "), "two lines");
    EXPECT_EQ(pic::CleanLine("Str\xE4nde"), "Str\xC3\xA4nde");  // no UTF-8: Latin-1
    EXPECT_EQ(pic::CleanLine(std::string(3000, 'a')).size(), pic::kLongestText);
    // Cut at a character's end, not inside it.
    std::string cut = pic::CleanLine(std::string(999, 'a') + "\xC3\xA4");
    // The two-byte letter would end at byte 1,001, so it is dropped whole. The result holds only
    // while kLongestText is 999 or 1,000.
    EXPECT_EQ(cut, std::string(999, 'a'));
}
