// The 16-bit C run time's buffered read streams over HFILE, as the picture decoders use
// them: duplicate the slide's handle, open a stream "rb" on the duplicate, set a buffer,
// seek, read, close. The duplicate shares the file position with the original, as DOS
// handles did (DuplicateHandle gives the same file object).
#include <win/windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kEof = 1;
constexpr int kError = 2;
constexpr int kStarted = 4;  // a read or seek happened: the buffer can no longer change
constexpr size_t kDefaultBuffer = 512;

HANDLE Handle(HFILE file) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(file));
}

// The file position, or -1.
long Position(HFILE file) {
    return _llseek(file, 0, FILE_CURRENT);
}

// Reads up to `bytes`: the count, 0 at the end of the file, -1 on an error.
long ReadSome(HFILE file, void* out, size_t bytes) {
    DWORD got = 0;
    DWORD asked = bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(bytes);
    if (!ReadFile(Handle(file), out, asked, &got, nullptr)) return -1;
    return static_cast<long>(got);
}

bool EnsureBuffer(CRTFILE* stream) {
    if (stream->buffer) return true;
    stream->ownedBuffer = std::malloc(stream->bufferSize);
    if (!stream->ownedBuffer) return false;
    stream->buffer = static_cast<unsigned char*>(stream->ownedBuffer);
    stream->next = stream->end = stream->buffer;
    return true;
}

long Unread(const CRTFILE* stream) {
    return static_cast<long>(stream->end - stream->next);
}

void Discard(CRTFILE* stream) {
    stream->next = stream->end = stream->buffer;
}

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
    if (handle == HFILE_ERROR || Position(handle) < 0) {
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

int win16_setvbuf(CRTFILE* stream, char* buffer, int mode, size_t size) {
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

int win16_filbuf(CRTFILE* stream) {
    stream->flags |= kStarted;
    if (stream->flags & (kEof | kError)) return EOF;
    if (!EnsureBuffer(stream)) {
        stream->flags |= kError;
        return EOF;
    }
    long got = ReadSome(stream->handle, stream->buffer, stream->bufferSize);
    if (got <= 0) {
        stream->flags |= got == 0 ? kEof : kError;
        Discard(stream);
        return EOF;
    }
    stream->next = stream->buffer + 1;
    stream->end = stream->buffer + got;
    return stream->buffer[0];
}

int win16_fgetc(CRTFILE* stream) {
    return win16_getc(stream);
}

size_t win16_fread(void* buffer, size_t size, size_t count, CRTFILE* stream) {
    if (!stream || size == 0 || count == 0 || count > SIZE_MAX / size) return 0;
    const size_t wanted = size * count;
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
            long got = ReadSome(stream->handle, out + done, wanted - done);
            if (got <= 0) {
                stream->flags |= got == 0 ? kEof : kError;
                break;
            }
            done += static_cast<size_t>(got);
            continue;
        }
        int first = win16_filbuf(stream);
        if (first == EOF) break;
        out[done++] = static_cast<unsigned char>(first);
    }
    return done / size;
}

long win16_ftell(CRTFILE* stream) {
    if (!stream) return -1;
    long position = Position(stream->handle);
    return position < 0 ? -1 : position - Unread(stream);
}

int win16_fseek(CRTFILE* stream, long offset, int origin) {
    if (!stream) return -1;
    stream->flags |= kStarted;
    long here = Position(stream->handle);
    if (here < 0) return -1;
    long bufferedFrom = here - static_cast<long>(stream->end - stream->buffer);
    long target;
    switch (origin) {
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = here - Unread(stream) + offset;
            break;
        case SEEK_END: {
            long end = _llseek(stream->handle, 0, FILE_END);
            _llseek(stream->handle, here, FILE_BEGIN);
            if (end < 0) return -1;
            target = end + offset;
            break;
        }
        default:
            return -1;
    }
    if (target < 0) return -1;
    stream->flags &= ~kEof;
    // Within what the buffer holds: just move in it (the decoders seek often and near).
    if (stream->buffer && target >= bufferedFrom && target <= here) {
        stream->next = stream->buffer + (target - bufferedFrom);
        return 0;
    }
    if (_llseek(stream->handle, target, FILE_BEGIN) < 0) return -1;
    Discard(stream);
    return 0;
}

int win16_feof(CRTFILE* stream) {
    return stream && (stream->flags & kEof) ? 1 : 0;
}

int win16_ferror(CRTFILE* stream) {
    return stream && (stream->flags & kError) ? 1 : 0;
}

int win16_fclose(CRTFILE* stream) {
    if (!stream) return EOF;
    int result = win16_close(stream->handle);
    std::free(stream->ownedBuffer);
    std::free(stream);
    return result == 0 ? 0 : EOF;
}

}  // extern "C"
