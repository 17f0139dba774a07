// The C run time's handle duplication and buffered streams, under the underscore names of
// the era's run time so that they never meet the C library's FILE functions:
//
//   era's name        here
//   dup               _dup(HFILE) -> HFILE, a second handle on the same open file (the two
//                     share one file position, as DOS handles did)
//   FILE              CRTFILE
//   fdopen            _fdopen(handle, "rb") -> CRTFILE*; only read streams ("r", "rb")
//   setvbuf           _setvbuf(stream, buffer or NULL, _IOFBF, size); before the first read
//   fseek / ftell     _fseek(stream, offset, SEEK_SET/SEEK_CUR/SEEK_END) / _ftell(stream)
//   fread             _fread(buffer, size, count, stream)
//   fgetc / getc      _fgetc(stream) / _getc(stream), EOF at the end; _getc is inline
//   feof / ferror     _feof(stream) / _ferror(stream)
//   fclose            _fclose(stream): closes the stream and its handle
//   close             _close(handle)
//
// The stream's default buffer holds 512 bytes. The one set of these declarations for both
// targets: winhost's, and the Win32 build's, which includes it after the system's headers.
#pragma once

#include <stddef.h>

#include <win/windef.h>

#ifdef _WIN32
// The Win32 C library has most of these names for its own FILE streams and descriptors:
// here they are the layer's, under other names, so that a call can never bind to those.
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
#define _getc win16_getc
#endif

#ifndef EOF
#define EOF (-1)
#endif
#ifndef SEEK_SET
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#endif
#ifndef _IOFBF
#define _IOFBF 0
#define _IOLBF 1
#define _IONBF 2
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CRTFILE {
    unsigned char* next;  // next byte to hand out
    unsigned char* end;   // end of the bytes read into the buffer
    // The rest belongs to the run time.
    unsigned char* buffer;
    size_t bufferSize;
    HFILE handle;
    int flags;
    long bufferStart;  // file position of buffer[0]
    void* ownedBuffer;
} CRTFILE;

HFILE _dup(HFILE handle);  // HFILE_ERROR on failure
int _close(HFILE handle);  // 0, or -1
// Only reading ("r", "rb"); NULL for another mode, a handle that is not open, or when memory
// runs out.
CRTFILE* _fdopen(HFILE handle, const char* mode);
int _setvbuf(CRTFILE* stream, char* buffer, int mode, size_t size);
int _fseek(CRTFILE* stream, long offset, int origin);
long _ftell(CRTFILE* stream);
size_t _fread(void* buffer, size_t size, size_t count, CRTFILE* stream);
int _filbuf(CRTFILE* stream);  // refills the buffer and returns its first byte, or EOF
int _fgetc(CRTFILE* stream);
int _feof(CRTFILE* stream);
int _ferror(CRTFILE* stream);
int _fclose(CRTFILE* stream);  // closes the handle too

#ifdef __cplusplus
}  // extern "C"
#endif

inline int _getc(CRTFILE* stream) {
    return stream->next < stream->end ? *stream->next++ : _filbuf(stream);
}
