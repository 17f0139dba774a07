// Where each format keeps a photo's words, and how they become one date, one camera and one
// title: JPEG's APP1 blocks (EXIF, XMP), PNG's chunks (eXIf, tEXt and uncompressed iTXt,
// XMP in iTXt), WebP's RIFF chunks (EXIF, XMP), and a TIFF file, which is itself an EXIF
// block. Every length is checked against the file's end before it is used.
#include <string>
#include <vector>

#include "photo_text.h"

namespace pic {
namespace {

// What the readers gather, kept apart by source, so that Composed can rank the sources whatever
// order the blocks had in the file.
struct Found {
    ExifText exif;
    XmpText xmp;
    std::string pngTitle;
    std::string pngDescription;
};

std::string_view View(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Equality that ignores case for ASCII letters alone; other bytes, those of UTF-8 sequences
// included, must match exactly.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] + 32) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] + 32) : b[i];
        if (x != y) return false;
    }
    return true;
}

// Built byte by byte, so the pointer needs no alignment; the casts come before the shifts so that
// a high top byte does not land in the sign of an int. The caller makes sure that four bytes are
// there.
uint32_t Big32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t Little32(const uint8_t* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Walks the marker segments from just after the two-byte start marker up to the scan. The walk
// also ends at a byte that is not 0xFF or at a length that does not fit; what was found by then is
// kept.
void ReadJpeg(const uint8_t* file, size_t size, Found& found) {
    static constexpr std::string_view kExif("Exif\0\0", 6);
    static constexpr std::string_view kXmp("http://ns.adobe.com/xap/1.0/\0", 29);
    size_t at = 2;
    while (at + 4 <= size && file[at] == 0xFF) {
        uint8_t code = file[at + 1];
        if (code == 0xFF) {  // fill bytes before a marker
            ++at;
            continue;
        }
        if (code == 0xDA || code == 0xD9) break;  // the scan, or the end
        // The length counts its own two bytes but not the marker: a segment with length 16 has a
        // 14-byte body at `at` + 4, and the next marker is at `at` + 18. A length below 2 would
        // make `length - 2` wrap around.
        size_t length = size_t(file[at + 2]) << 8 | file[at + 3];
        if (length < 2 || length > size - at - 2) break;
        std::string_view body = View(file + at + 4, length - 2);
        // The body goes on with its "Exif" prefix, which ReadExifText strips itself; the XMP
        // prefix has to be cut off here. substr clamps to the body's end, so a body shorter than a
        // prefix just compares unequal.
        if (code == 0xE1 && body.substr(0, kExif.size()) == kExif)
            ReadExifText(file + at + 4, length - 2, found.exif);
        else if (code == 0xE1 && body.substr(0, kXmp.size()) == kXmp)
            found.xmp = ReadXmpText(body.substr(kXmp.size()));
        at += 2 + length;
    }
}

// tEXt: keyword, NUL, Latin-1 text. iTXt: keyword, NUL, compression flag and method,
// language, NUL, translated keyword, NUL, UTF-8 text. Compressed text is passed over.
void ReadPngText(std::string_view type, std::string_view data, Found& found) {
    size_t nul = data.find('\0');
    if (nul == std::string_view::npos) return;
    std::string_view keyword = data.substr(0, nul);
    std::string text;
    if (type == "tEXt") {
        text = CleanLatin1Line(data.substr(nul + 1));
    } else {
        // Both the flag and the method byte must be there before the flag is read and `rest` is
        // cut after them.
        if (data.size() < nul + 3 || data[nul + 1] != 0) return;
        std::string_view rest = data.substr(nul + 3);
        size_t language = rest.find('\0');
        if (language == std::string_view::npos) return;
        size_t translated = rest.find('\0', language + 1);
        if (translated == std::string_view::npos) return;
        std::string_view body = rest.substr(translated + 1);
        if (keyword == "XML:com.adobe.xmp") {
            found.xmp = ReadXmpText(body);
            return;
        }
        text = CleanLine(body);
    }
    // The first non-empty text under a keyword wins, unlike XMP, where a later block replaces an
    // earlier one.
    if (SameLetters(keyword, "Title") && found.pngTitle.empty()) found.pngTitle = text;
    if (SameLetters(keyword, "Description") && found.pngDescription.empty())
        found.pngDescription = text;
}

void ReadPng(const uint8_t* file, size_t size, Found& found) {
    // Chunks start after the 8-byte signature. Each has 12 bytes around its data: length, type and
    // a trailing checksum, which is stepped over and not verified. The loop condition keeps `size
    // - at - 12` from wrapping below zero.
    size_t at = 8;
    while (at + 12 <= size) {
        uint32_t length = Big32(file + at);
        if (length > size - at - 12) break;
        std::string_view type = View(file + at + 4, 4);
        const uint8_t* data = file + at + 8;
        if (type == "eXIf")
            ReadExifText(data, length, found.exif);
        else if (type == "tEXt" || type == "iTXt")
            ReadPngText(type, View(data, length), found);
        else if (type == "IEND")
            break;
        at += size_t(12) + length;
    }
}

void ReadWebp(const uint8_t* file, size_t size, Found& found) {
    // The first chunk follows "RIFF", the file's size and "WEBP", 12 bytes together. Unlike PNG,
    // the type comes before the length and the length is little-endian.
    size_t at = 12;
    while (at + 8 <= size) {
        uint32_t length = Little32(file + at + 4);
        if (length > size - at - 8) break;
        std::string_view type = View(file + at, 4);
        if (type == "EXIF") ReadExifText(file + at + 8, length, found.exif);
        if (type == "XMP ") found.xmp = ReadXmpText(View(file + at + 8, length));
        at += size_t(8) + length + (length & 1);  // chunks are padded to an even length
    }
}

bool Starts(const uint8_t* file, size_t size, std::string_view with, size_t at = 0) {
    return size >= at + with.size() && View(file + at, with.size()) == with;
}

// Descriptions a camera writes into every photo it takes say nothing of the photo.
bool CameraBoilerplate(std::string_view description) {
    static const std::string_view kDefaults[] = {"OLYMPUS DIGITAL CAMERA", "SONY DSC",
                                                 "DIGITAL CAMERA", "DCIM", "Default"};
    for (std::string_view d : kDefaults)
        if (SameLetters(description, d)) return true;
    return false;
}

// Sequence length by lead byte, 0 for a byte that cannot lead: 0x80 to 0xBF are continuations,
// 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 upwards would pass 0x10FFFF.
size_t Utf8Length(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The length of the valid UTF-8 sequence at `at`, or 0.
size_t ValidSequence(std::string_view bytes, size_t at) {
    uint8_t lead = uint8_t(bytes[at]);
    size_t length = Utf8Length(lead);
    if (length == 0 || at + length > bytes.size()) return 0;
    // The mask keeps the lead byte's payload bits. For E2 82 AC the length is 3 and the mask 0x0F,
    // giving 2; the next bytes make it 0x82, then 0x20AC, the euro sign.
    uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        uint8_t next = uint8_t(bytes[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (next & 0x3F);
    }
    // The least code point that needs each length, indexed by length. E0 80 80 decodes to 0, below
    // 0x800, and is refused as overlong; surrogate halves are refused too.
    static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

// Blanks for control characters, blanks trimmed, cut at a character's end.
std::string OneLine(std::string text) {
    // Blanks replace control characters one for one; runs inside the text are not collapsed. Bytes
    // from 0x80 up are left alone, so the UTF-8 made by the callers stays whole.
    for (char& c : text)
        if (uint8_t(c) < 0x20 || c == 0x7F) c = ' ';
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return "";
    text = text.substr(start, text.find_last_not_of(' ') - start + 1);
    if (text.size() > kLongestText) {
        // text[cut] is the first byte dropped. While it is a continuation byte the cut moves back,
        // so a character straddling the limit goes entirely instead of leaving half a sequence.
        size_t cut = kLongestText;
        while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    return text;
}

// Latin-1 values equal their code points, so two bytes are enough: 0xE9 becomes C3 A9.
void AppendLatin1(std::string& out, uint8_t c) {
    if (c < 0x80) {
        out += char(c);
    } else {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    }
}

// A title before a description; XMP, where programs keep what the person typed, first.
PhotoText Composed(Found& found) {
    // The XMP packet inside the EXIF block is a fallback, parsed when the file's own XMP gave
    // neither title nor description.
    if (found.xmp.title.empty() && found.xmp.description.empty() && !found.exif.xmp.empty())
        found.xmp = ReadXmpText(found.exif.xmp);

    PhotoText text;
    text.dateTaken = IsoDateTime(found.exif.dateTimeOriginal);
    text.camera = CameraName(found.exif.make, found.exif.model);
    std::string description =
        CameraBoilerplate(found.exif.description) ? "" : found.exif.description;
    // The order of this list is the ranking; the first non-empty candidate is taken. The pointers
    // refer to `found` and the local `description`, which outlive the loop.
    for (const std::string* candidate :
         {&found.xmp.title, &found.exif.title, &found.pngTitle, &found.xmp.description,
          &description, &found.pngDescription})
        if (!candidate->empty()) {
            text.title = *candidate;
            break;
        }
    return text;
}

}  // namespace

// Bytes that are not valid UTF-8 are taken one at a time as Latin-1, so mixed or mislabelled text
// still comes out as valid UTF-8. Conversion stops a little past kLongestText: a huge value costs
// no more work, yet OneLine still sees that the text is too long and finds a character's end to
// cut at.
std::string CleanLine(std::string_view bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size() && out.size() <= kLongestText + 4;) {
        size_t length = ValidSequence(bytes, i);
        if (length == 0) {
            AppendLatin1(out, uint8_t(bytes[i]));
            ++i;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return OneLine(std::move(out));
}

std::string CleanLatin1Line(std::string_view bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size() && out.size() <= kLongestText + 4; ++i)
        AppendLatin1(out, uint8_t(bytes[i]));
    return OneLine(std::move(out));
}

std::string CameraName(std::string_view make, std::string_view model) {
    if (model.empty()) return std::string(make);
    if (make.empty()) return std::string(model);
    // The model names the maker when it starts with any word of the maker's name ("NIKON"
    // of "NIKON CORPORATION", "KODAK" of "EASTMAN KODAK COMPANY").
    size_t at = 0;
    while (at < make.size()) {
        size_t end = make.find(' ', at);
        if (end == std::string_view::npos) end = make.size();
        std::string_view word = make.substr(at, end - at);
        // The match must end at the model's end, a blank or a dash, so "ACME" is found in "ACME-5"
        // but not in "ACMEX". The two-letter minimum also skips the empty words that double blanks
        // produce.
        if (word.size() >= 2 && model.size() >= word.size() &&
            SameLetters(model.substr(0, word.size()), word) &&
            (model.size() == word.size() || model[word.size()] == ' ' || model[word.size()] == '-'))
            return std::string(model);
        at = end + 1;
    }
    // Else the maker's name without the words that say it is a company.
    static const std::string_view kCompanyWords[] = {
        "CORPORATION", "CORP.", "CORP", "CO.,", "LTD.", "LTD", "INC.", "INC", "COMPANY", "IMAGING"};
    std::string maker;
    at = 0;
    while (at < make.size()) {
        size_t end = make.find(' ', at);
        if (end == std::string_view::npos) end = make.size();
        std::string_view word = make.substr(at, end - at);
        bool company = false;
        for (std::string_view w : kCompanyWords) company = company || SameLetters(word, w);
        // A company word is kept while nothing precedes it, so the name cannot be reduced to
        // nothing. "ACME IMAGING CORP." with model "X1" gives "ACME X1".
        if (!word.empty() && (!company || maker.empty())) {
            if (!maker.empty()) maker += ' ';
            maker += word;
        }
        at = end + 1;
    }
    return maker + " " + std::string(model);
}

// Gives "" when the date is malformed or out of range, and the date alone when only the time is.
// "2021:07:04 18:30:05" becomes "2021-07-04 18:30:05"; a blank camera clock's "0000:00:00
// 00:00:00" fails the year check.
std::string IsoDateTime(std::string_view text) {
    // "YYYY:MM:DD", then " HH:MM:SS" when the time is there.
    auto number = [&](size_t at, size_t digits, int& value) {
        if (text.size() < at + digits) return false;
        value = 0;
        for (size_t i = 0; i < digits; ++i) {
            char c = text[at + i];
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day)) return "";
    // The day's digits were read up to index 9, so indexes 4 and 7 exist. Both separators must be
    // the same character.
    if ((text[4] != ':' && text[4] != '-') || text[7] != text[4]) return "";
    if (year < 1800 || month < 1 || month > 12 || day < 1 || day > 31) return "";
    std::string iso(text.substr(0, 10));
    iso[4] = iso[7] = '-';
    // The size check comes first because text[10], text[13] and text[16] are read directly. Second
    // 60 is let through for leap seconds.
    if (text.size() >= 19 && (text[10] == ' ' || text[10] == 'T') && number(11, 2, hour) &&
        text[13] == ':' && number(14, 2, minute) && text[16] == ':' && number(17, 2, second) &&
        hour < 24 && minute < 60 && second < 61)
        iso += " " + std::string(text.substr(11, 8));
    return iso;
}

// The format is chosen by the leading bytes alone; null or an unknown format gives an empty
// result. The TIFF signatures contain a NUL, so they need an explicit length, and "RIFF" is shared
// with other kinds of file, so "WEBP" at offset 8 is checked as well.
PhotoText ReadPhotoText(const uint8_t* file, size_t size) {
    Found found;
    if (file == nullptr) return {};
    if (Starts(file, size, "\xFF\xD8"))
        ReadJpeg(file, size, found);
    else if (Starts(file, size, "\x89PNG\r\n\x1A\n"))
        ReadPng(file, size, found);
    else if (Starts(file, size, "RIFF") && Starts(file, size, "WEBP", 8))
        ReadWebp(file, size, found);
    else if (Starts(file, size, std::string_view("II*\0", 4)) ||
             Starts(file, size, std::string_view("MM\0*", 4)))
        ReadExifText(file, size, found.exif);
    else
        return {};
    return Composed(found);
}

// For blocks already taken out of their container; they go through the same ranking as a whole
// file. The EXIF block may begin with the "Exif" prefix or directly with its TIFF header, since
// ReadExifText accepts both.
PhotoText ReadEmbeddedText(const uint8_t* exif, size_t exifSize, std::string_view xmp) {
    Found found;
    if (exif != nullptr) ReadExifText(exif, exifSize, found.exif);
    found.xmp = ReadXmpText(xmp);
    return Composed(found);
}

}  // namespace pic
