// DOS services as the C run time of 16-bit Windows programs named them: directory search,
// disk facts, drives and folders, file times, and the software interrupts (DOS 21h, the
// multiplex 2Fh, DPMI 31h) with their register records. Also GetTempDrive and GetDriveType.
#pragma once

#include <win/windef.h>

#pragma GCC visibility push(default)  // what libwinhost.so exports (exported_symbols.txt)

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

struct _diskfree_t {
    unsigned total_clusters;
    unsigned avail_clusters;
    unsigned sectors_per_cluster;
    unsigned bytes_per_sector;
};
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

int _chdir(const char* path);  // 0, or -1
int _chdrive(int drive);       // drive: 1 = A; 0, or -1
int _getdrive(void);           // 1 = A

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

// The interrupts winhost answers: 21h (1Ah, 2Fh, 36h, 3Bh, 4Eh, 4Fh, 52h), 2Fh (11h and the
// CD-ROM extensions' 15h functions), 31h (0300h). Return the AX that comes back; cflag is
// set on an error. Pointers in registers are far pointers: a segment register (from
// FP_SEG) and an offset (FP_OFF).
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

// Drive types of GetDriveType (drive number: 0 = A). 0 when the drive does not exist.
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
UINT WINAPI GetDriveType(int drive);

#ifdef __cplusplus
}  // extern "C"

static_assert(sizeof(struct _find_t) == 43, "the find record is 43 bytes");
static_assert(sizeof(REALMODEREGS) == 50, "the real-mode register record is 50 bytes");
#endif

#pragma GCC visibility pop
