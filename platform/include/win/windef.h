// Basic types, handles and macros shared by every winhost header. The Win32 forms are
// declared; programs that kept 16-bit values do their own 16-bit arithmetic.
#pragma once

// The C forms of the standard headers, so that a C program's header (zebinfo.h) can
// include this one too.
#include <stddef.h>
#include <stdint.h>

#pragma GCC visibility push(default)  // what libwinhost.so exports (exported_symbols.txt)

#define WINAPI
#define CALLBACK
#define APIENTRY
#define PASCAL
#define FAR
#define NEAR
#define far
#define near
#define _far
#define _near
#define __far
#define __near
#define _export
#define __export
#define _loadds
#define __loadds
#define CONST const
#define VOID void

#ifndef NULL
#define NULL nullptr
#endif
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef int INT;
// Fixed at 32 bits because the compiler's own long is 64 bits on 64-bit Linux, which would change
// the layout of POINT, SIZE and RECT.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
// Message parameters are as wide as a pointer, so a cast pointer passes through a window procedure
// whole.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;

typedef char* LPSTR;
typedef char* PSTR;
typedef char* NPSTR;
typedef const char* LPCSTR;
typedef const char* PCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef BYTE* PBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef int* LPINT;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;

// Gives each handle name a pointer to its own struct type, so the compiler rejects an HPEN passed
// where an HBRUSH is expected.
#define DECLARE_WINHOST_HANDLE(name) \
    struct name##__ {                \
        int unused;                  \
    };                               \
    typedef struct name##__* name

// Being void*, it takes any of the typed handles below without a cast; in C++ the way back needs
// one.
typedef void* HANDLE;
DECLARE_WINHOST_HANDLE(HWND);
DECLARE_WINHOST_HANDLE(HINSTANCE);
DECLARE_WINHOST_HANDLE(HDC);
DECLARE_WINHOST_HANDLE(HBRUSH);
DECLARE_WINHOST_HANDLE(HPEN);
DECLARE_WINHOST_HANDLE(HFONT);
DECLARE_WINHOST_HANDLE(HPALETTE);
DECLARE_WINHOST_HANDLE(HBITMAP);
DECLARE_WINHOST_HANDLE(HRGN);
DECLARE_WINHOST_HANDLE(HICON);
DECLARE_WINHOST_HANDLE(HMENU);
DECLARE_WINHOST_HANDLE(HHOOK);
DECLARE_WINHOST_HANDLE(HRSRC);
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE HGDIOBJ;
typedef HANDLE HTASK;
typedef int HFILE;
#define HFILE_ERROR ((HFILE)-1)
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

// In C++ the empty parentheses mean no arguments, so cast to the real signature before calling a
// function that takes some.
typedef intptr_t(WINAPI* FARPROC)();
typedef intptr_t(WINAPI* PROC)();
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *PSIZE, *LPSIZE;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

#define MAKEWORD(lo, hi) ((WORD)(((BYTE)((lo)&0xff)) | ((WORD)((BYTE)((hi)&0xff))) << 8))
// The high half is shifted as an unsigned DWORD, so a set top bit cannot overflow a signed int;
// the result may still be negative.
#define MAKELONG(lo, hi) ((LONG)(((WORD)((lo)&0xffff)) | ((DWORD)((WORD)((hi)&0xffff))) << 16))
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
// Reads bits 16 to 31 only; anything above them in a 64-bit value is dropped.
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
// The step through DWORD stops sign extension: MAKELPARAM(0, 0x8000) is 0x80000000, not
// 0xFFFFFFFF80000000.
#define MAKELPARAM(lo, hi) ((LPARAM)(DWORD)MAKELONG(lo, hi))
#define MAKEWPARAM(lo, hi) ((WPARAM)(DWORD)MAKELONG(lo, hi))
#define MAKELRESULT(lo, hi) ((LRESULT)(DWORD)MAKELONG(lo, hi))

// Red is the lowest byte: RGB(1, 2, 3) is 0x030201. Each part is cut to a byte, so 256 becomes 0.
#define RGB(r, g, b) \
    ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
// The mark sits in the top byte, which the Get macros below ignore, so they read the same parts
// from either form.
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

// Carries a 16-bit number in a pointer that must not be dereferenced; test with IS_INTRESOURCE
// first, which is also true for null.
#define MAKEINTRESOURCE(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEA(i) MAKEINTRESOURCE(i)
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)
#define MAKEINTATOM(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))

#define MAX_PATH 260

#pragma GCC visibility pop
