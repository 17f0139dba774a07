// What the programs call of Windows 3.1 and DOS that Win32 does not have, written over
// Win32: the DOS directory search and interrupt calls, far pointers and DOS memory, the
// 16-bit C run time's buffered streams, the drive queries of 16-bit Windows, and the few
// calls whose Win32 form differs (GetModuleHandle of another program, the standard handles,
// FatalExit, the Save As dialog's structure size).
//
// Names that also exist in the C library or in Win32 with another meaning are macros for
// the layer's own functions (win16_...), so that a call can never bind to the other one.
// The system headers that declare those names come first, so the macros cannot reach them.
#pragma once

#include <direct.h>
#include <io.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <commdlg.h>

extern "C" {

// ---- Directory search --------------------------------------------------------------------

#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_VOLID 0x08
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20

#pragma pack(push, 1)
// The find record: the first 43 bytes of the disk transfer area. `reserved` holds the
// search's state, so that any number of searches run interleaved, each in its own record.
struct _find_t {
    char reserved[21];
    char attrib;
    uint16_t wr_time;  // hours << 11 | minutes << 5 | seconds / 2
    uint16_t wr_date;  // (year - 1980) << 9 | month << 5 | day
    uint32_t size;
    char name[13];  // 8.3 name, upper case
};
#pragma pack(pop)
#define find_t _find_t

// 0 when an entry was found; else 2 (no such file), 3 (path not found), 18 (no more files).
unsigned win16_dos_findfirst(const char* path, unsigned attributes, struct _find_t* fileinfo);
unsigned win16_dos_findnext(struct _find_t* fileinfo);
// The last-write date and time of a file opened with _lopen: 0, or 6 (bad handle).
unsigned win16_dos_getftime(int handle, unsigned* date, unsigned* time);
#define _dos_findfirst win16_dos_findfirst
#define _dos_findnext win16_dos_findnext
#define _dos_getftime win16_dos_getftime

// ---- Interrupt calls ---------------------------------------------------------------------

struct WORDREGS {
    uint16_t ax, bx, cx, dx, si, di, cflag;
};
struct BYTEREGS {
    uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
    struct WORDREGS x;
    struct BYTEREGS h;
};
struct SREGS {
    uint16_t es, cs, ss, ds;
};

#pragma pack(push, 1)
// DPMI 0300h's real-mode register record, at ES:DI of the call.
typedef struct tagREALMODEREGS {
    uint32_t edi, esi, ebp, reserved, ebx, edx, ecx, eax;
    uint16_t flags, es, ds, fs, gs, ip, cs, sp, ss;
} REALMODEREGS;
#pragma pack(pop)

// Interrupt 21h (0Eh, 19h, 1Ah, 2Fh, 36h, 3Bh, 4Eh, 4Fh, 52h, 57h), 2Fh (11h and the CD-ROM
// extensions' 1500h, 150Bh, 150Ch, 150Dh) and 31h (0300h, which reaches 2Fh). The AX that
// comes back; cflag set on an error.
int win16_int86(int interruptNumber, union REGS* in, union REGS* out);
int win16_int86x(int interruptNumber, union REGS* in, union REGS* out, struct SREGS* segments);
int win16_intdos(union REGS* in, union REGS* out);
int win16_intdosx(union REGS* in, union REGS* out, struct SREGS* segments);
void win16_segread(struct SREGS* segments);
#define int86 win16_int86
#define int86x win16_int86x
#define intdos win16_intdos
#define intdosx win16_intdosx
#define segread win16_segread

// ---- Far pointers and DOS memory ---------------------------------------------------------

// FP_SEG hands out one selector per 64 KB of address space and FP_OFF the offset in it;
// MK_FP turns a selector (also one of GlobalDosAlloc's) back into a pointer, or NULL.
uint16_t win16_FP_SEG(const volatile void* pointer);
uint16_t win16_FP_OFF(const volatile void* pointer);
void* win16_MK_FP(uint16_t selector, uint16_t offset);
#define FP_SEG(p) win16_FP_SEG(p)
#define FP_OFF(p) win16_FP_OFF(p)
#define MK_FP(s, o) win16_MK_FP((uint16_t)(s), (uint16_t)(o))

// A zeroed block below 64 KB in size: the real-mode segment in the high word and the
// selector in the low word, or 0. GlobalDosFree: 0, or the selector when it is not known.
DWORD WINAPI win16_GlobalDosAlloc(DWORD bytes);
WORD WINAPI win16_GlobalDosFree(WORD selector);
#define GlobalDosAlloc win16_GlobalDosAlloc
#define GlobalDosFree win16_GlobalDosFree

// ---- The 16-bit C run time's streams over HFILE ------------------------------------------

#ifndef EOF
#define EOF (-1)
#endif

struct win16_iobuf {
    unsigned char* next;  // next byte to hand out
    unsigned char* end;   // end of the bytes read into the buffer
    unsigned char* buffer;
    size_t bufferSize;
    HFILE handle;
    int flags;
    long bufferStart;  // file position of buffer[0]
    void* ownedBuffer;
};
typedef struct win16_iobuf CRTFILE;

// A second handle on the same open file, sharing its position (HFILE_ERROR on failure).
HFILE win16_dup(HFILE handle);
int win16_close(HFILE handle);  // 0, or -1
// Only reading ("r", "rb"); NULL for another mode or when memory runs out.
CRTFILE* win16_fdopen(HFILE handle, const char* mode);
int win16_setvbuf(CRTFILE* stream, char* buffer, int mode, size_t size);
int win16_fseek(CRTFILE* stream, long offset, int origin);
long win16_ftell(CRTFILE* stream);
size_t win16_fread(void* buffer, size_t size, size_t count, CRTFILE* stream);
int win16_filbuf(CRTFILE* stream);  // refills the buffer and returns its first byte, or EOF
int win16_fgetc(CRTFILE* stream);
int win16_feof(CRTFILE* stream);
int win16_ferror(CRTFILE* stream);
int win16_fclose(CRTFILE* stream);  // closes the handle too
#define _dup win16_dup
#define _close win16_close
#define _fdopen win16_fdopen
#define _setvbuf win16_setvbuf
#define _fseek win16_fseek
#define _ftell win16_ftell
#define _fread win16_fread
#define _filbuf win16_filbuf
#define _fgetc win16_fgetc
#define _feof win16_feof
#define _ferror win16_ferror
#define _fclose win16_fclose

}  // extern "C"

inline int win16_getc(CRTFILE* stream) {
    return stream->next < stream->end ? *stream->next++ : win16_filbuf(stream);
}
#define _getc win16_getc

extern "C" {

// ---- Drives, clocks ----------------------------------------------------------------------

// The drive of the temporary folder: its letter in the low byte (the argument is ignored).
BYTE WINAPI win16_GetTempDrive(BYTE driveLetter);
// The 16-bit form: drive 0 = A. A CD-ROM drive answers DRIVE_REMOTE, as Windows 3.1 with
// the CD-ROM extensions did; 0 when the drive does not exist.
UINT WINAPI win16_GetDriveType(int drive);
// Milliseconds since the program started.
DWORD win16_clock(void);
#define GetTempDrive win16_GetTempDrive
#undef GetDriveType
#define GetDriveType win16_GetDriveType
#define _clock win16_clock

// ---- Calls whose Win32 form differs ------------------------------------------------------

// A module of this process, or else a running program of that file name ("ZIVU.EXE"):
// Win32 modules are per process, Windows 3.1 saw every program's. Such a program answers
// with a handle that only says that it runs (non-NULL), and that nothing else may use.
HMODULE WINAPI win16_GetModuleHandle(LPCSTR moduleName);
#undef GetModuleHandle
#define GetModuleHandle win16_GetModuleHandle

// Handles 0, 1 and 2 are standard input, output and error, as DOS gave them to programs.
UINT WINAPI win16_lread(HFILE file, LPVOID buffer, UINT bytes);
UINT WINAPI win16_lwrite(HFILE file, LPCSTR buffer, UINT bytes);
#define _lread win16_lread
#define _lwrite win16_lwrite

// Ends the program: FatalExit returns under a debugger, this one never does.
[[noreturn]] void WINAPI win16_FatalExit(int code);
#define FatalExit win16_FatalExit

// A structure size given as the 32-bit system's 76 bytes (every field up to lpTemplateName)
// is that same set of fields in this platform's size, so that the dialog opens on 64-bit
// systems too instead of failing as if cancelled.
BOOL WINAPI win16_GetSaveFileName(LPOPENFILENAMEA ofn);
BOOL WINAPI win16_GetOpenFileName(LPOPENFILENAMEA ofn);
#undef GetSaveFileName
#undef GetOpenFileName
#define GetSaveFileName win16_GetSaveFileName
#define GetOpenFileName win16_GetOpenFileName

}  // extern "C"

// Win32 needs no instance thunks: a procedure is its own instance. Functions rather than
// the system's macros, so that both arguments count as used, as they were in Windows 3.1.
#undef MakeProcInstance
#undef FreeProcInstance
inline FARPROC win16_MakeProcInstance(FARPROC procedure, HINSTANCE) {
    return procedure;
}
inline void win16_FreeProcInstance(FARPROC) {}
#define MakeProcInstance win16_MakeProcInstance
#define FreeProcInstance win16_FreeProcInstance
