// PICLIB: the picture library that reads today's photo formats (JPEG, PNG, WebP, TIFF, HEIC
// and AVIF) for the saver. Callers bind its calls by ordinal (GetProcAddress with
// MAKEINTRESOURCE(ordinal) on the module "PICLIB"), as they bind PCDLIB. It hands back one form
// only: an upright 24-bit device-independent bitmap, bottom row first, fitted into a box the caller
// names, so that the same calls can be served by another decoder (the system's own imaging
// component on Windows) without the caller changing.
#pragma once

#include <win/windows.h>

#include <cstdint>

// Ordinals of the calls.
enum PicOrdinal : uint16_t {
    PIC_ORD_OPEN = 1,
    PIC_ORD_CLOSE = 2,
    PIC_ORD_SET_TARGET = 3,
    PIC_ORD_DESCRIBE_BITMAP = 4,
    PIC_ORD_WRITE_ROWS = 5,
    PIC_ORD_SET_ABORT = 6,
    PIC_ORD_GET_TEXT = 7,
};

// The words a photo carries about itself, for PICGETTEXT.
enum PicTextField : uint16_t {
    PIC_TEXT_DATE_TAKEN = 1,  // "YYYY-MM-DD HH:MM:SS" (or "YYYY-MM-DD"), EXIF DateTimeOriginal
    PIC_TEXT_CAMERA = 2,      // maker and model, the maker said once
    PIC_TEXT_TITLE = 3,       // the title, else the description (EXIF, XMP, PNG text)
};

// Results: 0 success; the others tell what went wrong.
enum : int16_t {
    PIC_OK = 0,
    PIC_ERR_BAD_HANDLE = 1,
    PIC_ERR_NOT_A_PICTURE = 2,  // none of the formats the library reads
    PIC_ERR_CANNOT_READ = 3,
    PIC_ERR_NO_MEMORY = 4,
    PIC_ERR_BAD_ARGUMENT = 5,
    PIC_ERR_TOO_MANY_OPEN = 6,
    PIC_ERR_DAMAGED = 7,    // the file is of a known format but cannot be decoded whole
    PIC_ERR_TOO_LARGE = 8,  // more pixels, or a larger file, than the library takes
    PIC_ERR_STOPPED = 9,    // the abort callback asked to stop
    PIC_ERR_NO_TEXT = 10,   // the picture does not say what PICGETTEXT asked for
};

// The abort callback: called while rows are decoded; returning 1 stops the decode.
typedef int16_t(CALLBACK* PICABORTPROC)(int16_t, int16_t);

extern "C" {
// Reads and recognises the file (by its first bytes) and its header.
int16_t WINAPI PICOPEN(LPCSTR fileName, uint16_t* image);
int16_t WINAPI PICCLOSE(uint16_t image);
// The box the upright picture is fitted into, keeping its proportions; a picture that
// already fits keeps its own size (it is never enlarged). 0 x 0 means its own size. A JPEG
// may come out up to an eighth smaller than the box allows, at a size its reduced decoding
// gives directly.
int16_t WINAPI PICSETTARGET(uint16_t image, LONG maxWidth, LONG maxHeight);
// The output bitmap at the target size: 40-byte header, 24 bits, no colour table, biSizeImage
// the bytes of its rows (each padded to 32 bits).
int16_t WINAPI PICDESCRIBEBITMAP(uint16_t image, BITMAPINFOHEADER* header);
// Decodes the picture and writes the rows PICDESCRIBEBITMAP described to `destination`,
// which holds `size` bytes; nothing is written past them. Partly transparent pixels are
// composed on black.
int16_t WINAPI PICWRITEROWS(uint16_t image, BYTE* destination, DWORD size);
int16_t WINAPI PICSETABORTCALLBACK(uint16_t image, PICABORTPROC callback);
// Copies one of the picture's words (PicTextField) into `buffer` as UTF-8 of one line, ended
// by a NUL; a longer text is cut at the end of a character that fits in `size` bytes.
// PIC_ERR_NO_TEXT (and "") when the picture does not say it.
int16_t WINAPI PICGETTEXT(uint16_t image, uint16_t field, LPSTR buffer, uint16_t size);
}
