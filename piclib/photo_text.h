// The words a photo carries about itself, as its camera and its owner's programs wrote them:
// when it was taken, with which camera, and its title or description. They are read straight
// from the file's bytes (EXIF in a TIFF-headed block, XMP packets, PNG text chunks), the same
// way in every build, and come out as clean UTF-8 of one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pic {

// What an EXIF block says (a TIFF header and its directories; "Exif\0\0" before it is
// allowed). Fields it lacks stay empty.
struct ExifText {
    std::string dateTimeOriginal;  // as stored: "YYYY:MM:DD HH:MM:SS"
    std::string make;
    std::string model;
    std::string description;  // ImageDescription
    std::string title;        // XPTitle (UTF-16 in the file)
    std::string xmp;          // an XMP packet kept in the block (TIFF files keep it there)
};
void ReadExifText(const uint8_t* block, size_t size, ExifText& text);

// The title and description of an XMP packet (dc:title, dc:description; the first entry of
// their language alternatives).
struct XmpText {
    std::string title;
    std::string description;
};
XmpText ReadXmpText(std::string_view packet);

// The photo's words, ready to show; empty where the file has none.
struct PhotoText {
    std::string dateTaken;  // "YYYY-MM-DD HH:MM:SS", or "YYYY-MM-DD" when the time is unknown
    std::string camera;     // maker and model, the maker's name said once
    std::string title;      // the title, else the description
};
// Reads JPEG, PNG, WebP and TIFF files, told apart by their first bytes; any other file has
// no words.
PhotoText ReadPhotoText(const uint8_t* file, size_t size);
// The same from an EXIF block and an XMP packet found by a format's own library.
PhotoText ReadEmbeddedText(const uint8_t* exif, size_t exifSize, std::string_view xmp);

// Helpers the readers share, exposed for their tests.
// Bytes as one line of valid UTF-8: bytes that are no UTF-8 taken as Latin-1, control
// characters as blanks, blanks trimmed, at most kLongestText bytes.
constexpr size_t kLongestText = 1000;
std::string CleanLine(std::string_view bytes);
std::string CleanLatin1Line(std::string_view bytes);
// "Canon" + "Canon EOS 5D" -> "Canon EOS 5D"; "NIKON CORPORATION" + "NIKON D750" ->
// "NIKON D750"; "Apple" + "iPhone 12" -> "Apple iPhone 12".
std::string CameraName(std::string_view make, std::string_view model);
// "2026:07:14 18:03:09" -> "2026-07-14 18:03:09"; "" for a date that is no date (a camera
// whose clock was never set writes zeros or blanks).
std::string IsoDateTime(std::string_view exifDateTime);

}  // namespace pic
