// The graphics device interface: device contexts, palettes, device-independent bitmaps,
// brushes, pens, fonts and text. Also the drawing calls that live in USER on Windows but
// only draw (GetDC, FillRect, DrawText, ...). Constants are #defines, so that a header
// that declares the same value again with the same text does not clash.
#pragma once

#include <win/windef.h>

#pragma GCC visibility push(default)  // what libwinhost.so exports (exported_symbols.txt)

// ---- Bitmaps -----------------------------------------------------------------------------

#define BI_RGB 0L
#define BI_RLE8 1L
// The run-length forms go with one bit depth each, BI_RLE8 with 8 bits a pixel and BI_RLE4 with 4.
// Their rows vary in length, so biSizeImage has to hold the real byte count.
#define BI_RLE4 2L
#define BI_BITFIELDS 3L

#define DIB_RGB_COLORS 0
// The table after the header then holds 16-bit indices into the context's logical palette instead
// of RGBQUADs: 256 entries take 512 bytes, not 1024.
#define DIB_PAL_COLORS 1

// Blue comes first here, red first in PALETTEENTRY. Converting a colour table to a palette must go
// field by field, since a block copy would swap red and blue.
typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagRGBTRIPLE {
    BYTE rgbtBlue;
    BYTE rgbtGreen;
    BYTE rgbtRed;
} RGBTRIPLE, *LPRGBTRIPLE;

// The fields add up to 40 bytes and fall on their natural boundaries, so the record matches the
// file layout without packing.
typedef struct tagBITMAPINFOHEADER {
    // Holds 40 for this header and 12 for BITMAPCOREHEADER, so read it first to learn which layout
    // follows. The colour table begins this many bytes in.
    DWORD biSize;
    // In pixels. Uncompressed rows are padded to 4 bytes, (width * bits + 31) / 32 * 4: 101 pixels
    // at 8 bits give 839 / 32 = 26, so 104 bytes a row.
    LONG biWidth;
    LONG biHeight;  // positive: bottom row first; negative: top row first
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    // May be 0 for BI_RGB; the size is then the padded row length times the absolute value of
    // biHeight.
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // 0 stands for the full table of the bit depth, 256 entries at 8 bits. Resolve that before
    // working out where the pixels start.
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER, *PBITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // The first entry of a table whose length varies. Allocate header plus entries, 40 + 256 * 4 =
    // 1064 bytes for 256 colours; sizeof(BITMAPINFO) covers one entry.
    RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO, *PBITMAPINFO;

// The older 12-byte header. Its width and height are unsigned, so it cannot express a top-down
// bitmap, and its colour table is made of 3-byte RGBTRIPLEs.
typedef struct tagBITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
} BITMAPCOREHEADER, *LPBITMAPCOREHEADER, *PBITMAPCOREHEADER;

typedef struct tagBITMAPCOREINFO {
    BITMAPCOREHEADER bmciHeader;
    // Step from the end of the 12-byte header, not from sizeof(BITMAPCOREINFO), which is rounded
    // up from 15 to 16 for alignment. With 256 colours the pixels follow at 12 + 768 = 780.
    RGBTRIPLE bmciColors[1];
} BITMAPCOREINFO, *LPBITMAPCOREINFO, *PBITMAPCOREINFO;

// The file header is packed: 14 bytes, as on disk.
#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
    // Read as a little-endian word this is 0x4D42. The 2-byte packing keeps bfSize at offset 2;
    // natural alignment would move it to 4 and make the record 16 bytes.
    WORD bfType;  // "BM"
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    // Counted from the start of the file, not from the end of this header: 14 + 40 + 1024 = 1078
    // for a 256-colour bitmap with a full table.
    DWORD bfOffBits;
} BITMAPFILEHEADER, *LPBITMAPFILEHEADER, *PBITMAPFILEHEADER;
#pragma pack(pop)

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // Bytes from one row to the next, padding included. Step through rows with this, not with
    // bmWidth.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    // A pointer, so the size of the record depends on the target. It describes a bitmap in memory
    // and is no file format.
    LPVOID bmBits;
} BITMAP, *LPBITMAP, *PBITMAP;

// ---- Palettes ----------------------------------------------------------------------------

#define PC_RESERVED 0x01
// The low word of such an entry is an index into the hardware palette, not a colour, so peRed and
// peGreen must not be read as intensities.
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

#define SYSPAL_ERROR 0
#define SYSPAL_STATIC 1
#define SYSPAL_NOSTATIC 2

typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY, *LPPALETTEENTRY, *PPALETTEENTRY;

typedef struct tagLOGPALETTE {
    WORD palVersion;  // 0x300
    WORD palNumEntries;
    // Allocate by count, as with bmiColors: 4 + 256 * 4 = 1028 bytes for 256 entries.
    // palNumEntries must match what was really filled in.
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE, *PLOGPALETTE, *NPLOGPALETTE;

// A plain RGB colour has a zero top byte, so even white, 0x00FFFFFF, cannot be mistaken for this
// failure value.
#define CLR_INVALID 0xFFFFFFFF

// ---- Device capabilities -----------------------------------------------------------------

#define DRIVERVERSION 0
// GetDeviceCaps answers this index with one of the DT_ device kinds below.
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
// Multiply by PLANES for the colour depth: 8 bits in 1 plane give 256 colours, 1 bit in 4 planes
// gives 16.
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
// Meaningful when RASTERCAPS has the RC_PALETTE bit, so test that first.
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108

#define DT_PLOTTER 0
// The device kinds share the DT_ prefix with the DrawText flags, and their values overlap: this is
// 1, and so is DT_CENTER.
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2

#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

// ---- Raster operations -------------------------------------------------------------------

#define SRCCOPY 0x00CC0020
// Bits 16 to 23 are a truth table, with pattern F0, source CC and destination AA. SRCPAINT is CC |
// AA = EE, SRCAND is CC & AA = 88, and SRCINVERT is CC ^ AA = 66.
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define NOTSRCCOPY 0x00330008
#define PATCOPY 0x00F00021
// F0 ^ AA = 5A, pattern and destination without a source. Drawing it twice with the same brush
// restores the pixels.
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// ---- Stock objects, brushes and pens -----------------------------------------------------

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Its meaning depends on lbStyle; solid and null brushes ignore it. It is pointer-sized
    // because some styles put a handle or pointer here.
    ULONG_PTR lbHatch;
} LOGBRUSH, *LPLOGBRUSH, *PLOGBRUSH;

typedef struct tagLOGPEN {
    UINT lopnStyle;
    // Only x counts as the width; y is unused.
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN, *LPLOGPEN, *PLOGPEN;

// ---- Fonts and text ----------------------------------------------------------------------

#define LF_FACESIZE 32

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7

#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2

#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4

#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2

// The family sits in the high four bits and the pitch in the low ones, so the two are ORed into
// lfPitchAndFamily: FIXED_PITCH | FF_MODERN is 0x31.
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

typedef struct tagLOGFONT {
    LONG lfHeight;  // negative: character height; positive: cell height
    LONG lfWidth;
    // In tenths of a degree, counterclockwise: 900 makes text run upward.
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // Room for 31 characters and the terminating NUL.
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONT, LOGFONTA, *LPLOGFONT, *LPLOGFONTA, *PLOGFONT;

typedef struct tagTEXTMETRIC {
    // Ascent plus descent, the cell height. Subtract tmInternalLeading for the character height
    // that a negative lfHeight asks for; add tmExternalLeading for the distance between lines.
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    // The lowest bit has the opposite sense to FIXED_PITCH in LOGFONT: here a set bit means
    // variable pitch.
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRIC, TEXTMETRICA, *LPTEXTMETRIC, *LPTEXTMETRICA, *PTEXTMETRIC;

#define TRANSPARENT 1
#define OPAQUE 2

// The zero values cannot be tested with &, and TA_CENTER (6) contains the bit of TA_RIGHT (2), as
// TA_BASELINE (24) does that of TA_BOTTOM (8). Mask the group, then compare.
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// This and DT_BOTTOM take effect together with DT_SINGLELINE.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
// Measures instead of drawing: the rectangle passed in is changed to fit the text, so pass a copy
// if the original is still needed.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000

// A mode is a truth table plus 1, with pen 1100 and destination 1010. R2_XORPEN is 0110 = 6, plus
// 1 = 7; R2_COPYPEN is 1100 = 12, plus 1 = 13.
#define R2_BLACK 1
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOP 11
#define R2_COPYPEN 13
#define R2_WHITE 16

// Region kinds that the clipping calls return.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2

// ---- Functions ---------------------------------------------------------------------------

extern "C" {

// Device contexts. A context of a window draws in its client area (GetWindowDC: the whole
// window); a null window gives the whole screen.
HDC WINAPI GetDC(HWND window);
HDC WINAPI GetWindowDC(HWND window);
// Pairs with GetDC and GetWindowDC. A context from CreateCompatibleDC goes to DeleteDC instead.
int WINAPI ReleaseDC(HWND window, HDC dc);
// A new memory context holds a one-pixel monochrome bitmap, so select a real one before drawing. A
// compatible bitmap should be made from the screen's context, or it comes out monochrome.
HDC WINAPI CreateCompatibleDC(HDC dc);
BOOL WINAPI DeleteDC(HDC dc);
int WINAPI GetDeviceCaps(HDC dc, int index);
HWND WINAPI WindowFromDC(HDC dc);
int WINAPI SaveDC(HDC dc);
// A positive number is a level that SaveDC returned; a negative one counts back from the latest,
// so -1 undoes the last save.
BOOL WINAPI RestoreDC(HDC dc, int saved);
// Clipping. A context's clip is one rectangle in its own coordinates, each call narrowing
// it: BeginPaint's context starts clipped to the update rectangle, GetDC's is not clipped.
int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int WINAPI GetClipBox(HDC dc, LPRECT rect);

// Objects.
HGDIOBJ WINAPI GetStockObject(int object);
// Returns the object that was selected before. Keep it and select it back before deleting the new
// object or the context.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
BOOL WINAPI DeleteObject(HGDIOBJ object);
int WINAPI GetObject(HGDIOBJ object, int size, LPVOID buffer);
BOOL WINAPI UnrealizeObject(HGDIOBJ object);
HBRUSH WINAPI CreateSolidBrush(COLORREF colour);
HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush);
HPEN WINAPI CreatePen(int style, int width, COLORREF colour);
HPEN WINAPI CreatePenIndirect(const LOGPEN* pen);
HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);

// Palettes.
HPALETTE WINAPI CreatePalette(const LOGPALETTE* palette);
HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// Selecting a palette does not yet map its colours to the device. Call SelectPalette first, then
// this, then draw.
UINT WINAPI RealizePalette(HDC dc);
// Changes entries flagged PC_RESERVED; give the palette that flag when creating it.
BOOL WINAPI AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
UINT WINAPI GetNearestPaletteIndex(HPALETTE palette, COLORREF colour);
COLORREF WINAPI GetNearestColor(HDC dc, COLORREF colour);
UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries);
UINT WINAPI SetPaletteEntries(HPALETTE palette, UINT start, UINT count,
                              const PALETTEENTRY* entries);
BOOL WINAPI ResizePalette(HPALETTE palette, UINT count);
UINT WINAPI GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY entries);
UINT WINAPI SetSystemPaletteUse(HDC dc, UINT use);
UINT WINAPI GetSystemPaletteUse(HDC dc);

// Device-independent bitmaps. Return the number of scan lines drawn, 0 on failure.
int WINAPI StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                         int ySrc, int srcWidth, int srcHeight, const VOID* bits,
                         const BITMAPINFO* info, UINT colourUse, DWORD rop);
int WINAPI SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc,
                             int ySrc, UINT startScan, UINT scanLines, const VOID* bits,
                             const BITMAPINFO* info, UINT colourUse);

// Pixels, rectangles, lines and blocks.
COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF colour);
COLORREF WINAPI GetPixel(HDC dc, int x, int y);
// The right and bottom edges are left out: 0, 0, 10, 10 fills pixels 0 to 9 each way.
int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int WINAPI FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL WINAPI InvertRect(HDC dc, const RECT* rect);
BOOL WINAPI DrawFocusRect(HDC dc, const RECT* rect);
BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc,
                   DWORD rop);
BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous);
// A packed point, each coordinate a signed 16-bit half: sign-extend a half before using it as an
// int.
DWORD WINAPI MoveTo(HDC dc, int x, int y);  // 16-bit form: previous x low, y high
// Draws from the current position up to, but not including, the end point, then moves the position
// there.
BOOL WINAPI LineTo(HDC dc, int x, int y);
int WINAPI SetROP2(HDC dc, int mode);

// Fonts and text.
HFONT WINAPI CreateFont(int height, int width, int escapement, int orientation, int weight,
                        DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                        DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                        DWORD pitchAndFamily, LPCSTR faceName);
HFONT WINAPI CreateFontIndirect(const LOGFONT* font);
COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour);
COLORREF WINAPI GetTextColor(HDC dc);
COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour);
COLORREF WINAPI GetBkColor(HDC dc);
int WINAPI SetBkMode(HDC dc, int mode);
int WINAPI GetBkMode(HDC dc);
UINT WINAPI SetTextAlign(HDC dc, UINT align);
UINT WINAPI GetTextAlign(HDC dc);
BOOL WINAPI TextOut(HDC dc, int x, int y, LPCSTR text, int length);
BOOL WINAPI ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                       UINT length, const INT* spacing);
// A length of -1 means that the text ends at its NUL. The result is the height of the text.
int WINAPI DrawText(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);
// Text 80 wide and 16 high gives 0x00100050. An extent above 65535 does not fit a half;
// GetTextExtentPoint gives full-width values in a SIZE.
DWORD WINAPI GetTextExtent(HDC dc, LPCSTR text, int length);  // 16-bit: cx low, cy high
BOOL WINAPI GetTextExtentPoint(HDC dc, LPCSTR text, int length, LPSIZE size);
BOOL WINAPI GetTextExtentPoint32(HDC dc, LPCSTR text, int length, LPSIZE size);
BOOL WINAPI GetTextMetrics(HDC dc, LPTEXTMETRIC metrics);
int WINAPI GetTextFace(HDC dc, int size, LPSTR faceName);

}  // extern "C"

// The text calls take 8-bit strings, so the A names are aliases and lead to the same functions.
#define CreateFontA CreateFont
#define CreateFontIndirectA CreateFontIndirect
#define GetObjectA GetObject
#define TextOutA TextOut
#define ExtTextOutA ExtTextOut
#define DrawTextA DrawText
#define GetTextExtentPointA GetTextExtentPoint
#define GetTextExtentPoint32A GetTextExtentPoint32
#define GetTextMetricsA GetTextMetrics
#define GetTextFaceA GetTextFace

#pragma GCC visibility pop
