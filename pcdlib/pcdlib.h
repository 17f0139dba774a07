// PCDLIB: the Photo CD imaging library. Callers bind its calls by ordinal (GetProcAddress
// with MAKEINTRESOURCE(ordinal) on the module "PCDLIB"); the exports carry upper-case
// names, as 16-bit libraries exported them.
#pragma once

#include <win/windows.h>

#include <cstdint>

// Ordinals of the calls.
enum PcdOrdinal : uint16_t {
    PCD_ORD_WRITE_ROWS = 2,
    PCD_ORD_DESCRIBE_BITMAP = 3,
    PCD_ORD_OPEN = 5,
    PCD_ORD_CLOSE = 6,
    PCD_ORD_GET_EXTENT = 16,
    PCD_ORD_SET_RESOLUTION = 28,
    PCD_ORD_SET_OUTPUT_KIND = 30,
    PCD_ORD_FREE_BITMAP_BLOCK = 61,
    PCD_ORD_SET_ABORT = 73,
    PCD_ORD_GET_ORIENTATION = 79,
};

// Output kinds.
enum : uint16_t { PCD_OUTPUT_GREY = 0, PCD_OUTPUT_RGB24 = 2, PCD_OUTPUT_PALETTE8 = 3 };

// Resolutions: Base/16 (192 x 128), Base/4 (384 x 256), Base (768 x 512).
enum : uint16_t { PCD_RES_BASE16 = 1, PCD_RES_BASE4 = 2, PCD_RES_BASE = 3 };

// Orientation codes: a landscape picture reports 0 (stored upright) or 3 (stored upside
// down); a portrait picture reports 4 (stored turned a quarter clockwise, so it is turned
// back anticlockwise) or 7 (stored turned a quarter anticlockwise, turned back clockwise).
enum : uint16_t {
    PCD_ORIENT_LANDSCAPE = 0,
    PCD_ORIENT_LANDSCAPE_UPSIDE_DOWN = 3,
    PCD_ORIENT_PORTRAIT_TURN_LEFT = 4,
    PCD_ORIENT_PORTRAIT_TURN_RIGHT = 7,
};

// Results: 0 success; the others tell what went wrong.
enum : int16_t {
    PCD_OK = 0,
    PCD_ERR_BAD_HANDLE = 1,
    PCD_ERR_NOT_A_PACK = 2,
    PCD_ERR_CANNOT_READ = 3,
    PCD_ERR_NO_MEMORY = 4,
    PCD_ERR_BAD_ARGUMENT = 5,
    PCD_ERR_TOO_MANY_OPEN = 6,
};

// The abort callback: called while rows are written; returning 1 stops the write.
typedef int16_t(CALLBACK* PCDABORTPROC)(int16_t, int16_t);

extern "C" {
int16_t WINAPI PCDWRITEROWS(uint16_t image, int16_t, int16_t, BYTE* destination, DWORD stride);
int16_t WINAPI PCDDESCRIBEBITMAP(uint16_t image, int16_t* rectangle, HGLOBAL* description);
int16_t WINAPI PCDOPEN(LPCSTR fileName, uint16_t* image);
int16_t WINAPI PCDCLOSE(uint16_t image);
int16_t WINAPI PCDGETEXTENT(uint16_t image, int16_t* rectangle);
int16_t WINAPI PCDSETRESOLUTION(uint16_t image, uint16_t resolution);
int16_t WINAPI PCDSETOUTPUTKIND(uint16_t image, uint16_t kind);
int16_t WINAPI PCDFREEBITMAPBLOCK(HGLOBAL description);
int16_t WINAPI PCDSETABORTCALLBACK(uint16_t image, PCDABORTPROC callback, int16_t, int16_t);
int16_t WINAPI PCDGETORIENTATION(uint16_t image, uint16_t* orientation);
}
