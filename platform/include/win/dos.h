// DOS services as the C run time of 16-bit Windows programs named them: directory search,
// disk facts, drives and folders, file times, and the software interrupts (DOS 21h, the
// multiplex 2Fh, DPMI 31h) with their register records. Also GetTempDrive and GetDriveType.
// The one set of these declarations for both targets: winhost's, and the Win32 build's,
// which includes it after the system's headers.
#pragma once

#include <win/windef.h>

#ifdef _WIN32
// Win32 has a GetDriveType of its own that takes a root path: the 16-bit form is the
// layer's, under another name, so that a call can never bind to the system's.
#undef GetDriveType
#define GetDriveType win16_GetDriveType
#define GetTempDrive win16_GetTempDrive
#endif

#ifndef _WIN32
#pragma GCC visibility push(default)  // what libwinhost.so exports (exported_symbols.txt)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Attribute bits of a directory entry.
#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_VOLID 0x08
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20
// winhost's own bit of a search's mask (DOS never sets it on an entry and ignores it in a
// mask): the caller reads only the entries' names and their folder bit, so the search hands
// out what the folder's listing knows and reads no entry's own facts. Such a record's size,
// date and time are 0 unless the medium already had them (an image's), and its read-only
// bit is not set; a search without this bit gives the true ones.
#define _A_NAMESONLY 0x80

#pragma pack(push, 1)
// The find record (the first 43 bytes of the disk transfer area). `reserved` holds the
// search state that find-next continues from; the record is the caller's.
struct _find_t {
    char reserved[21];
    char attrib;
    uint16_t wr_time;  // DOS time: hours << 11 | minutes << 5 | seconds / 2
    uint16_t wr_date;  // DOS date: (year - 1980) << 9 | month << 5 | day
    uint32_t size;
    char name[13];  // 8.3 name, upper case, NUL-terminated
};
#pragma pack(pop)
#define find_t _find_t

// The Win32 C library declares the same record.
#ifndef _DISKFREE_T_DEFINED
#define _DISKFREE_T_DEFINED
struct _diskfree_t {
    unsigned total_clusters;
    unsigned avail_clusters;
    unsigned sectors_per_cluster;
    unsigned bytes_per_sector;
};
#endif
#define diskfree_t _diskfree_t

// 0 when an entry was found; otherwise the DOS error: 2 (no such file), 3 (path not found),
// 18 (no more files).
unsigned _dos_findfirst(const char* path, unsigned attributes, struct _find_t* fileinfo);
unsigned _dos_findnext(struct _find_t* fileinfo);
// drive: 0 = current, 1 = A. 0, or 15 (invalid drive).
unsigned _dos_getdiskfree(unsigned drive, struct _diskfree_t* diskspace);
// The last-write date and time of an open file (DOS 57h, subfunction 0). 0, or 6 (bad handle).
unsigned _dos_getftime(int handle, unsigned* date, unsigned* time);
// drive: 1 = A. *drives receives the number of drives (LASTDRIVE).
void _dos_setdrive(unsigned drive, unsigned* drives);
void _dos_getdrive(unsigned* drive);

#ifndef _WIN32                 // the Win32 C library has these, with the same meaning
int _chdir(const char* path);  // 0, or -1
int _chdrive(int drive);       // drive: 1 = A; 0, or -1
int _getdrive(void);           // 1 = A
#endif

// Register records of the interrupt calls (the x view of words, the h view of bytes).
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

// The real-mode register record of DPMI function 0300h (simulate a real-mode interrupt):
// 50 bytes, at ES:DI of the call.
#pragma pack(push, 1)
typedef struct tagREALMODEREGS {
    uint32_t edi, esi, ebp, reserved, ebx, edx, ecx, eax;
    uint16_t flags, es, ds, fs, gs, ip, cs, sp, ss;
} REALMODEREGS;
#pragma pack(pop)

// The interrupts answered: 21h (0Eh select drive, 19h current drive, 1Ah and 2Fh the disk
// transfer area, 36h free space, 3Bh change folder, 3Dh open, 3Eh close, 47h current
// folder, 4Eh find first, 4Fh find next, 52h list of lists, 57h file time), 2Fh (11h and
// the CD-ROM extensions' 1500h, 150Bh, 150Ch, 150Dh), 31h (0300h, which reaches 2Fh).
// Return the AX that comes back; cflag is set on an error. Pointers in registers are far
// pointers: a segment register (from FP_SEG) and an offset (FP_OFF).
int int86(int interruptNumber, union REGS* in, union REGS* out);
int int86x(int interruptNumber, union REGS* in, union REGS* out, struct SREGS* segments);
int intdos(union REGS* in, union REGS* out);
int intdosx(union REGS* in, union REGS* out, struct SREGS* segments);
void segread(struct SREGS* segments);

// Far pointers. FP_SEG gives a selector for the memory a pointer is in, FP_OFF its offset
// there, MK_FP the pointer back (also for GlobalDosAlloc's selectors and the selectors that
// interrupts hand back in ES). NULL for an unknown selector.
uint16_t _FP_SEG(const volatile void* pointer);
uint16_t _FP_OFF(const volatile void* pointer);
void* _MK_FP(uint16_t selector, uint16_t offset);
#define FP_SEG(p) _FP_SEG(p)
#define FP_OFF(p) _FP_OFF(p)
#define MK_FP(s, o) _MK_FP((uint16_t)(s), (uint16_t)(o))

// The drive Windows names for temporary files: its letter in the low byte, as 16-bit
// Windows gives it (the argument is ignored).
BYTE WINAPI GetTempDrive(BYTE driveLetter);

// Drive types of GetDriveType (drive number: 0 = A). 0 when the drive does not exist. A
// CD-ROM drive answers DRIVE_REMOTE, as Windows 3.1 with the CD-ROM extensions did.
#ifndef DRIVE_REMOVABLE
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#endif
UINT WINAPI GetDriveType(int drive);

#ifdef __cplusplus
}  // extern "C"

static_assert(sizeof(struct _find_t) == 43, "the find record is 43 bytes");
static_assert(sizeof(REALMODEREGS) == 50, "the real-mode register record is 50 bytes");
#endif

#ifndef _WIN32
#pragma GCC visibility pop
#endif
