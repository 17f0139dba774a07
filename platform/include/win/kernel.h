// KERNEL: memory, files, profile (INI) functions, strings, the C run time's random numbers,
// buffered streams and clocks, and the error codes. The Win32 forms are declared; the
// programs do their own 16-bit arithmetic where they kept 16-bit values.
#pragma once

#include <cstdarg>
#include <cstddef>

#include <win/windef.h>

#pragma GCC visibility push(default)  // what libwinhost.so exports (exported_symbols.txt)

extern "C" {

// ---------------------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------------------
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_INVALID_DRIVE 15L
#define ERROR_NOT_READY 21L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_LOCK_VIOLATION 33L
#define ERROR_HANDLE_EOF 38L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_NOT_LOCKED 158L

DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD errorCode);

// SetErrorMode: remembered and returned; winhost never shows a critical-error box anyway.
#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOGPFAULTERRORBOX 0x0002
#define SEM_NOALIGNMENTFAULTEXCEPT 0x0004
#define SEM_NOOPENFILEERRORBOX 0x8000
UINT WINAPI SetErrorMode(UINT mode);

// ---------------------------------------------------------------------------------------
// Memory: the near heap (Local*) and global memory (Global*). A fixed block's handle is
// its address; a movable block's handle is an opaque value that GlobalLock turns into the
// address. Blocks never move and are never discarded while they exist. The machine has a
// memory size (machine.ini): an allocation that would pass it fails, and GlobalCompact
// reports what is left.
// ---------------------------------------------------------------------------------------
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GMEM_LOWER GMEM_NOT_BANKED
#define GMEM_DISCARDED 0x4000
#define GMEM_LOCKCOUNT 0x00FF
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

HGLOBAL WINAPI GlobalAlloc(UINT flags, DWORD bytes);
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);
HGLOBAL WINAPI GlobalFree(HGLOBAL mem);  // NULL on success, the handle on failure
LPVOID WINAPI GlobalLock(HGLOBAL mem);
BOOL WINAPI GlobalUnlock(HGLOBAL mem);  // TRUE while the block is still locked
DWORD WINAPI GlobalSize(HGLOBAL mem);   // bytes asked for; 0 for a bad handle
UINT WINAPI GlobalFlags(HGLOBAL mem);   // lock count | GMEM_DISCARDABLE
HGLOBAL WINAPI GlobalHandle(LPCVOID address);
DWORD WINAPI GlobalCompact(DWORD minFree);  // largest free block: machine memory - in use

// Conventional (below 1 MB) memory for real-mode calls. The result holds the protected-mode
// selector in its low word and the real-mode segment in its high word; 0 on failure.
DWORD WINAPI GlobalDosAlloc(DWORD bytes);
WORD WINAPI GlobalDosFree(WORD selector);  // 0 on success, the selector on failure

// A far pointer from a selector and an offset, as the era's macro made one. Here it looks
// the selector up (GlobalDosAlloc's selectors); an unknown selector gives NULL.
LPVOID WINAPI SelectorOffsetToPointer(WORD selector, WORD offset);
#define MAKELP(sel, off) SelectorOffsetToPointer((WORD)(sel), (WORD)(off))

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LMEM_DISCARDABLE 0x0F00
#define LMEM_DISCARDED 0x4000
#define LMEM_LOCKCOUNT 0x00FF
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define NONZEROLHND LMEM_MOVEABLE
#define NONZEROLPTR LMEM_FIXED

HLOCAL WINAPI LocalAlloc(UINT flags, UINT bytes);
HLOCAL WINAPI LocalReAlloc(HLOCAL mem, UINT bytes, UINT flags);
HLOCAL WINAPI LocalFree(HLOCAL mem);  // NULL on success, the handle on failure
LPVOID WINAPI LocalLock(HLOCAL mem);
BOOL WINAPI LocalUnlock(HLOCAL mem);
UINT WINAPI LocalSize(HLOCAL mem);
UINT WINAPI LocalFlags(HLOCAL mem);
UINT WINAPI LocalCompact(UINT minFree);

// ---------------------------------------------------------------------------------------
// Files. An HFILE is a small non-negative number; HFILE_ERROR is -1. Paths are Windows
// paths on the machine's drives. Every call sets GetLastError's code on failure.
// ---------------------------------------------------------------------------------------
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000

#define OFS_MAXPATHNAME 128
typedef struct _OFSTRUCT {
    BYTE cBytes;      // size of this structure
    BYTE fFixedDisk;  // non-zero when the file is on a fixed disk
    WORD nErrCode;    // the error code when the call failed
    WORD Reserved1;
    WORD Reserved2;
    CHAR szPathName[OFS_MAXPATHNAME];  // full Windows path of the file found
} OFSTRUCT, *LPOFSTRUCT, *POFSTRUCT;

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

#define FILE_ATTRIBUTE_READONLY 0x0001
#define FILE_ATTRIBUTE_HIDDEN 0x0002
#define FILE_ATTRIBUTE_SYSTEM 0x0004
#define FILE_ATTRIBUTE_NORMAL 0x0080

// Opens an existing file; OF_SHARE_* modes are honoured between the opens of this process
// (a conflicting open fails with ERROR_SHARING_VIOLATION). OF_SHARE_COMPAT is DENY_NONE.
HFILE WINAPI _lopen(LPCSTR path, int mode);
// Creates or truncates a file for reading and writing; attribute 1 makes it read-only.
HFILE WINAPI _lcreat(LPCSTR path, int attribute);
UINT WINAPI _lread(HFILE file, LPVOID buffer, UINT bytes);   // (UINT)HFILE_ERROR on error
UINT WINAPI _lwrite(HFILE file, LPCSTR buffer, UINT bytes);  // 0 bytes: truncate here
LONG WINAPI _hread(HFILE file, LPVOID buffer, LONG bytes);
LONG WINAPI _hwrite(HFILE file, LPCSTR buffer, LONG bytes);
LONG WINAPI _llseek(HFILE file, LONG offset, int origin);  // new position or HFILE_ERROR
// Closes a handle from _lopen, _lcreat or OpenFile (a duplicate from _dup is closed by
// _close, or by _fclose of its stream).
HFILE WINAPI _lclose(HFILE file);  // 0, or HFILE_ERROR

// OF_READ / OF_WRITE / OF_READWRITE open; OF_EXIST opens and closes again (the result is
// the closed handle's number); OF_CREATE creates; OF_DELETE deletes; OF_PARSE only fills
// szPathName. A bare name (no drive, no backslash) is searched for in the current folder,
// the Windows directory and its SYSTEM folder, in that order, unless OF_CREATE is given.
HFILE WINAPI OpenFile(LPCSTR fileName, LPOFSTRUCT reOpenBuff, UINT style);

// Copies a file whole: the copy is written beside the target and renamed over it. Fails with
// ERROR_SHARING_VIOLATION for a copy onto itself (however spelt), ERROR_LOCK_VIOLATION when
// another process holds a POSIX lock on the target, ERROR_DISK_FULL when the target drive's
// simulated free space is smaller than the file, ERROR_FILE_EXISTS when failIfExists is set
// and the target exists, ERROR_ACCESS_DENIED when the target cannot be written.
BOOL WINAPI CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists);
BOOL WINAPI DeleteFileA(LPCSTR fileName);
#define CopyFile CopyFileA
#define DeleteFile DeleteFileA

// The long form of an existing file's or folder's path: each component as the host names it
// (in the ANSI code page; characters it lacks become "?"), where the path may give 8.3
// aliases. Returns the length without the NUL; when `size` is too small, the size needed
// with the NUL and nothing copied; 0 with the last error set when the path does not exist.
DWORD WINAPI GetLongPathNameA(LPCSTR shortPath, LPSTR longPath, DWORD size);
#define GetLongPathName GetLongPathNameA

}  // extern "C"

#include <win/streams.h>

extern "C" {

// ---------------------------------------------------------------------------------------
// Profile (INI) functions. A bare file name (no drive, no backslash) means the Windows
// directory; any other name is a path on the machine's drives, relative ones from the
// current folder. Every call reads the file afresh; every write replaces it whole (a new
// file written beside it, flushed, renamed over it) and keeps every line it does not change
// byte for byte. Names are matched without regard to case. A NULL key lists the section's key names
// (a NULL section lists the sections), each ended by a NUL, the list ended by an empty name.
// Writing a NULL value deletes the key; a NULL key deletes the section. A name or value that the
// file cannot hold (a line break, "]" in a section name, "=" in a key name) makes the write fail
// with ERROR_INVALID_PARAMETER and leaves the file as it was.
// ---------------------------------------------------------------------------------------
DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue,
                                      LPSTR returned, DWORD size, LPCSTR fileName);
UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// Every key line of a section in file order as "name=value" (names and values as the calls
// above read them), each ended by a NUL, the list ended by an empty one. A list the buffer
// cuts keeps the lines that fit whole and returns size - 2.
DWORD WINAPI GetPrivateProfileSectionA(LPCSTR section, LPSTR returned, DWORD size, LPCSTR fileName);
BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
DWORD WINAPI GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR returned,
                               DWORD size);
UINT WINAPI GetProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue);
BOOL WINAPI WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value);
#define GetPrivateProfileString GetPrivateProfileStringA
#define GetPrivateProfileInt GetPrivateProfileIntA
#define GetPrivateProfileSection GetPrivateProfileSectionA
#define WritePrivateProfileString WritePrivateProfileStringA
#define GetProfileString GetProfileStringA
#define GetProfileInt GetProfileIntA
#define WriteProfileString WriteProfileStringA

// ---------------------------------------------------------------------------------------
// Strings, in Windows code page 1252.
// ---------------------------------------------------------------------------------------
LPSTR WINAPI lstrcpyA(LPSTR dest, LPCSTR src);
LPSTR WINAPI lstrcpynA(LPSTR dest, LPCSTR src, int maxLength);  // maxLength counts the NUL
LPSTR WINAPI lstrcatA(LPSTR dest, LPCSTR src);
int WINAPI lstrlenA(LPCSTR text);  // 0 for NULL
// lstrcmpi orders the texts with letters folded to lower case; lstrcmp orders as lstrcmpi
// does, and of two texts that differ only in case puts first the one whose first differing
// letter is lower case. Both return <0, 0 or >0.
int WINAPI lstrcmpA(LPCSTR a, LPCSTR b);
int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b);
#define lstrcpy lstrcpyA
#define lstrcpyn lstrcpynA
#define lstrcat lstrcatA
#define lstrlen lstrlenA
#define lstrcmp lstrcmpA
#define lstrcmpi lstrcmpiA

// AnsiUpper / AnsiLower convert a text in place and return it; given a pointer whose high
// bits are zero, they convert the single character in its low byte and return it the same
// way (MAKEINTRESOURCE-style), as Windows allowed.
LPSTR WINAPI AnsiUpper(LPSTR text);
LPSTR WINAPI AnsiLower(LPSTR text);
UINT WINAPI AnsiUpperBuff(LPSTR text, UINT length);
UINT WINAPI AnsiLowerBuff(LPSTR text, UINT length);
LPSTR WINAPI AnsiNext(LPCSTR current);                // stays on the terminating NUL
LPSTR WINAPI AnsiPrev(LPCSTR start, LPCSTR current);  // stays on start
#define CharUpperA AnsiUpper
#define CharLowerA AnsiLower
#define CharNextA AnsiNext
#define CharPrevA AnsiPrev
#define CharUpper CharUpperA
#define CharLower CharLowerA
#define CharNext CharNextA
#define CharPrev CharPrevA

// wsprintf: %s %c %d %i %u %x %X and %%, with the flags '-' (left-justify), '0' (zero-pad)
// and '#' (0x prefix for %x), a width, and a precision (.n: at most n characters of %s, at
// least n digits of a number). The output is cut at 1023 characters plus the NUL, as
// Windows' 1024-byte limit. Returns the characters stored, without the NUL.
// Argument widths: every numeric conversion takes a 32-bit value. Pass a LONG or DWORD for
// %ld / %lu / %lx (they are 32 bits here, as on Windows; 'l' changes nothing), an int,
// UINT or WORD for %d / %u / %x, a WORD or short for %hd / %hu (cut to 16 bits). Do not
// pass a C `long` or a pointer-sized value: they are 64 bits on this platform.
int wsprintfA(LPSTR output, LPCSTR format, ...);
int WINAPI wvsprintfA(LPSTR output, LPCSTR format, va_list arguments);
#define wsprintf wsprintfA
#define wvsprintf wvsprintfA

// ---------------------------------------------------------------------------------------
// The C run time's pseudo-random numbers, as 16-bit Windows programs had them: values 0 to
// 32767 from state = state * 214013 + 2531011, result (state >> 16) & 0x7FFF; srand(1) is
// the start. Declared exactly as the C library declares them: winhost's definitions take
// their place in the whole process.
// ---------------------------------------------------------------------------------------
int rand(void) noexcept;
void srand(unsigned int seed) noexcept;

// ---------------------------------------------------------------------------------------
// Clocks: milliseconds of the machine's clock (virtual in tests and scripted runs), 32 bits,
// wrapping. Every read is a program-visible read that moves virtual time by a small step.
// ---------------------------------------------------------------------------------------
DWORD WINAPI GetTickCount(void);
DWORD WINAPI GetCurrentTime(void);
// The 16-bit run time's clock(): elapsed milliseconds since the program started, unsigned
// 32 bits, wrapping. (Named so as not to meet <ctime>'s clock.)
DWORD _clock(void);

// The date and time of day on the computer's clock, local time. The machine's clock moves it:
// in tests and scripted runs it starts at WINHOST_LOCAL_TIME ("YYYY-MM-DD HH:MM:SS") when
// that is set, and goes on with virtual time.
typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;  // 0 is Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;
void WINAPI GetLocalTime(LPSYSTEMTIME time);

}  // extern "C"

#pragma GCC visibility pop
