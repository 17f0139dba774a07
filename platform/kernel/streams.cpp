// The C run time's handle duplication and buffered read streams, as the picture decoders use
// them: dup the slide's handle, open a stream "rb" on the duplicate, set a buffer, seek,
// read bytes, close the stream. The duplicate shares the file position with the original,
// as DOS handles did.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <win/kernel.h>

#include "host_errors.h"
#include "open_files.h"

namespace {

constexpr int kEof = 1;
constexpr int kError = 2;
constexpr int kStarted = 4;  // a read or seek happened: the buffer can no longer change
constexpr size_t kDefaultBuffer = 512;

bool EnsureBuffer(CRTFILE* stream) {
    if (stream->buffer) return true;
    stream->ownedBuffer = std::malloc(stream->bufferSize);
    if (!stream->ownedBuffer) return false;
    stream->buffer = static_cast<unsigned char*>(stream->ownedBuffer);
    stream->next = stream->end = stream->buffer;
    return true;
}

// Bytes already read from the file but not yet handed out.
long Unread(const CRTFILE* stream) {
    return static_cast<long>(stream->end - stream->next);
}

void Discard(CRTFILE* stream) {
    stream->next = stream->end = stream->buffer;
}

}  // namespace

using namespace winhost;

extern "C" {

HFILE _dup(HFILE handle) {
    int copy = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        SetLastError(WindowsErrorFromErrno(errno));
        return HFILE_ERROR;
    }
    return copy;
}

int _close(HFILE handle) {
    if (IsRegistered(handle)) ForgetOpen(handle);
    if (::close(handle) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    return 0;
}

CRTFILE* _fdopen(HFILE handle, const char* mode) {
    // Only read streams: the decoders never write through one.
    if (!mode || mode[0] != 'r' || std::strpbrk(mode, "+wa")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (handle < 0 || ::fcntl(handle, F_GETFD) < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto* stream = static_cast<CRTFILE*>(std::calloc(1, sizeof(CRTFILE)));
    if (!stream) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    stream->handle = handle;
    stream->bufferSize = kDefaultBuffer;
    return stream;
}

int _setvbuf(CRTFILE* stream, char* buffer, int mode, size_t size) {
    if (!stream || (stream->flags & kStarted)) return -1;
    if (mode != _IOFBF && mode != _IOLBF && mode != _IONBF) return -1;
    if (mode == _IONBF) buffer = nullptr, size = 1;
    if (size == 0) return -1;
    std::free(stream->ownedBuffer);
    stream->ownedBuffer = nullptr;
    stream->buffer = reinterpret_cast<unsigned char*>(buffer);
    stream->bufferSize = size;
    stream->next = stream->end = stream->buffer;
    return 0;
}

int _filbuf(CRTFILE* stream) {
    stream->flags |= kStarted;
    if (stream->flags & (kEof | kError)) return EOF;
    if (!EnsureBuffer(stream)) {
        stream->flags |= kError;
        return EOF;
    }
    ssize_t got;
    do {
        got = ::read(stream->handle, stream->buffer, stream->bufferSize);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        stream->flags |= got == 0 ? kEof : kError;
        Discard(stream);
        return EOF;
    }
    stream->next = stream->buffer + 1;
    stream->end = stream->buffer + got;
    return stream->buffer[0];
}

int _fgetc(CRTFILE* stream) {
    return _getc(stream);
}

size_t _fread(void* buffer, size_t size, size_t count, CRTFILE* stream) {
    if (!stream || size == 0 || count == 0) return 0;
    if (count > SIZE_MAX / size) return 0;
    size_t wanted = size * count;
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    stream->flags |= kStarted;
    while (done < wanted) {
        size_t buffered = static_cast<size_t>(stream->end - stream->next);
        if (buffered > 0) {
            size_t take = buffered < wanted - done ? buffered : wanted - done;
            std::memcpy(out + done, stream->next, take);
            stream->next += take;
            done += take;
            continue;
        }
        if (stream->flags & (kEof | kError)) break;
        if (wanted - done >= stream->bufferSize) {
            // A large read goes straight into the caller's memory.
            ssize_t got = ::read(stream->handle, out + done, wanted - done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                stream->flags |= got == 0 ? kEof : kError;
                break;
            }
            done += static_cast<size_t>(got);
            continue;
        }
        int first = _filbuf(stream);
        if (first == EOF) break;
        out[done++] = static_cast<unsigned char>(first);
    }
    return done / size;
}

long _ftell(CRTFILE* stream) {
    if (!stream) return -1;
    off_t position = ::lseek(stream->handle, 0, SEEK_CUR);
    if (position < 0) return -1;
    return static_cast<long>(position) - Unread(stream);
}

int _fseek(CRTFILE* stream, long offset, int origin) {
    if (!stream) return -1;
    stream->flags |= kStarted;
    off_t here = ::lseek(stream->handle, 0, SEEK_CUR);
    if (here < 0) return -1;
    long bufferedFrom = static_cast<long>(here) - static_cast<long>(stream->end - stream->buffer);
    long target;
    switch (origin) {
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = static_cast<long>(here) - Unread(stream) + offset;
            break;
        case SEEK_END: {
            off_t end = ::lseek(stream->handle, 0, SEEK_END);
            ::lseek(stream->handle, here, SEEK_SET);
            if (end < 0) return -1;
            target = static_cast<long>(end) + offset;
            break;
        }
        default:
            return -1;
    }
    if (target < 0) return -1;
    stream->flags &= ~kEof;
    // Within what the buffer holds: just move in it (the decoders seek often and near).
    if (stream->buffer && target >= bufferedFrom && target <= static_cast<long>(here)) {
        stream->next = stream->buffer + (target - bufferedFrom);
        return 0;
    }
    if (::lseek(stream->handle, target, SEEK_SET) < 0) return -1;
    Discard(stream);
    return 0;
}

int _feof(CRTFILE* stream) {
    return stream && (stream->flags & kEof) ? 1 : 0;
}

int _ferror(CRTFILE* stream) {
    return stream && (stream->flags & kError) ? 1 : 0;
}

int _fclose(CRTFILE* stream) {
    if (!stream) return EOF;
    int result = _close(stream->handle) == 0 ? 0 : EOF;
    std::free(stream->ownedBuffer);
    std::free(stream);
    return result;
}

}  // extern "C"
