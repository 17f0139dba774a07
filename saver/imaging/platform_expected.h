// The winhost declarations the picture loaders use, written here only until the kernel, user
// and gdi headers declare them; each group stands aside as soon as its header defines it.
#pragma once

#include <win/windows.h>

#ifndef BI_RGB
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L

#pragma pack(push, 1)
// Packed to match the 14 bytes at the start of a bitmap file: 2 + 4 + 2 + 2 + 4. With default
// alignment bfSize would move from offset 2 to 4 and the later fields would be misread.
typedef struct tagBITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
} BITMAPFILEHEADER;
#pragma pack(pop)

// 40 bytes without any padding, so the default packing suits it. A positive biHeight means the
// rows are stored bottom-up.
typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER;

// Blue comes first here but red comes first in PALETTEENTRY, so colours are converted field by
// field, not copied as a block.
typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

// bmiColors is declared with one entry but runs on past the struct: a 256-colour picture needs 40
// + 256 * 4 = 1064 bytes.
typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO;

typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY;

// Allocated larger than its declared size when palNumEntries is above 1, as with BITMAPINFO.
typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE;

extern "C" BOOL WINAPI DeleteObject(HGDIOBJ object);
#endif

#ifndef GMEM_MOVEABLE
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_DISCARDABLE 0x0100
#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define OF_READ 0x0000
extern "C" {
HGLOBAL WINAPI GlobalAlloc(UINT flags, DWORD bytes);
// A moveable block has no fixed address until it is locked; the pointer holds until the matching
// GlobalUnlock.
LPVOID WINAPI GlobalLock(HGLOBAL block);
BOOL WINAPI GlobalUnlock(HGLOBAL block);
HGLOBAL WINAPI GlobalFree(HGLOBAL block);
HLOCAL WINAPI LocalAlloc(UINT flags, UINT bytes);
HLOCAL WINAPI LocalFree(HLOCAL block);
HFILE WINAPI _lopen(LPCSTR path, int mode);
UINT WINAPI _lread(HFILE file, LPVOID buffer, UINT bytes);
LONG WINAPI _llseek(HFILE file, LONG offset, int origin);
HFILE WINAPI _lclose(HFILE file);
}
#endif

#ifndef QS_KEY
// Each flag is a separate bit, so they can be combined: all three together are 0x0007.
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
extern "C" DWORD WINAPI GetQueueStatus(UINT flags);
#endif
