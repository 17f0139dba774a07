// The C run time's buffered read streams, as the picture decoders use them: dup the slide's
// handle, open a stream "rb" on the duplicate, set a buffer, seek, read bytes, close the
// stream. The handle's reads and seeks are the target's (doscore/services.h), the buffering
// is stream_buffer.h's; _dup and _close are the target's own.
#include <cstdlib>
#include <cstring>

#include <win/windows.h>

#include "doscore/services.h"
#include "doscore/stream_buffer.h"

namespace {

namespace streams = winhost::streams;
namespace services = winhost::dos::services;

struct HandleIo {
    static long Read(HFILE handle, void* out, size_t bytes) {
        return services::ReadHandle(handle, out, bytes);
    }
    static long Seek(HFILE handle, long offset, int origin) {
        return services::SeekHandle(handle, offset, origin);
    }
};

}  // namespace

extern "C" {

CRTFILE* _fdopen(HFILE handle, const char* mode) {
    // Only read streams: the decoders never write through one.
    if (!mode || mode[0] != 'r' || std::strpbrk(mode, "+wa")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (handle == HFILE_ERROR || !services::HandleIsOpen(handle)) {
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

// The modes as the C library's headers number them.
int _setvbuf(CRTFILE* stream, char* buffer, int mode, size_t size) {
    int shared = mode == _IOFBF   ? streams::kFullBuffering
                 : mode == _IOLBF ? streams::kLineBuffering
                 : mode == _IONBF ? streams::kNoBuffering
                                  : -1;
    return streams::SetBuffer(stream, buffer, shared, size);
}

int _filbuf(CRTFILE* stream) {
    return streams::Fill<HandleIo>(stream);
}

int _fgetc(CRTFILE* stream) {
    return _getc(stream);
}

size_t _fread(void* buffer, size_t size, size_t count, CRTFILE* stream) {
    return streams::Read<HandleIo>(buffer, size, count, stream);
}

long _ftell(CRTFILE* stream) {
    return streams::Tell<HandleIo>(stream);
}

int _fseek(CRTFILE* stream, long offset, int origin) {
    return streams::Seek<HandleIo>(stream, offset, origin);
}

int _feof(CRTFILE* stream) {
    return stream && (stream->flags & streams::kEof) ? 1 : 0;
}

int _ferror(CRTFILE* stream) {
    return stream && (stream->flags & streams::kError) ? 1 : 0;
}

int _fclose(CRTFILE* stream) {
    if (!stream) return EOF;
    int result = _close(stream->handle) == 0 ? 0 : EOF;
    std::free(stream->ownedBuffer);
    std::free(stream);
    return result;
}

}  // extern "C"
