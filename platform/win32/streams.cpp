// The 16-bit C run time's buffered read streams over HFILE, as the picture decoders use
// them: duplicate the slide's handle, open a stream "rb" on the duplicate, set a buffer,
// seek, read, close. The duplicate shares the file position with the original, as DOS
// handles did (DuplicateHandle gives the same file object).
#include <win/windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "doscore/stream_buffer.h"

namespace {

namespace streams = winhost::streams;

HANDLE Handle(HFILE file) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(file));
}

// Reads and seeks of an HFILE for the shared buffering.
struct HandleIo {
    static long Read(HFILE file, void* out, size_t bytes) {
        DWORD got = 0;
        DWORD asked = bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(bytes);
        if (!ReadFile(Handle(file), out, asked, &got, nullptr)) return -1;
        return static_cast<long>(got);
    }
    static long Seek(HFILE file, long offset, int origin) { return _llseek(file, offset, origin); }
};

}  // namespace

extern "C" {

HFILE win16_dup(HFILE handle) {
    HANDLE copy;
    HANDLE self = GetCurrentProcess();
    if (!DuplicateHandle(self, Handle(handle), self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return HFILE_ERROR;
    return static_cast<HFILE>(reinterpret_cast<intptr_t>(copy));
}

int win16_close(HFILE handle) {
    return _lclose(handle) == HFILE_ERROR ? -1 : 0;
}

CRTFILE* win16_fdopen(HFILE handle, const char* mode) {
    // Only read streams: the decoders never write through one.
    if (!mode || mode[0] != 'r' || std::strpbrk(mode, "+wa")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (handle == HFILE_ERROR || HandleIo::Seek(handle, 0, FILE_CURRENT) < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto* stream = static_cast<CRTFILE*>(std::calloc(1, sizeof(CRTFILE)));
    if (!stream) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    stream->handle = handle;
    stream->bufferSize = streams::kDefaultBuffer;
    return stream;
}

// The modes as this C library numbers them.
int win16_setvbuf(CRTFILE* stream, char* buffer, int mode, size_t size) {
    int shared = mode == _IOFBF   ? streams::kFullBuffering
                 : mode == _IOLBF ? streams::kLineBuffering
                 : mode == _IONBF ? streams::kNoBuffering
                                  : -1;
    return streams::SetBuffer(stream, buffer, shared, size);
}

int win16_filbuf(CRTFILE* stream) {
    return streams::Fill<HandleIo>(stream);
}

int win16_fgetc(CRTFILE* stream) {
    return win16_getc(stream);
}

size_t win16_fread(void* buffer, size_t size, size_t count, CRTFILE* stream) {
    return streams::Read<HandleIo>(buffer, size, count, stream);
}

long win16_ftell(CRTFILE* stream) {
    return streams::Tell<HandleIo>(stream);
}

int win16_fseek(CRTFILE* stream, long offset, int origin) {
    return streams::Seek<HandleIo>(stream, offset, origin);
}

int win16_feof(CRTFILE* stream) {
    return stream && (stream->flags & streams::kEof) ? 1 : 0;
}

int win16_ferror(CRTFILE* stream) {
    return stream && (stream->flags & streams::kError) ? 1 : 0;
}

int win16_fclose(CRTFILE* stream) {
    if (!stream) return EOF;
    int result = win16_close(stream->handle);
    std::free(stream->ownedBuffer);
    std::free(stream);
    return result == 0 ? 0 : EOF;
}

}  // extern "C"
