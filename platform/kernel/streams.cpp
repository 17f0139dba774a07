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
#include "machine/look_pace.h"

#include "drive/file_handles.h"
#include "host_errors.h"
#include "open_files.h"
#include "stream_buffer.h"

namespace {

namespace streams = winhost::streams;

// Reads and seeks of a descriptor for the shared buffering.
struct DescriptorIo {
    static long Read(int handle, void* out, size_t bytes) {
        winhost::NoteWork();  // the program's next look at the clock or the queue does not wait
        ssize_t got;
        do {
            got = winhost::drive::ReadHandle(handle, out, bytes);
        } while (got < 0 && errno == EINTR);
        return static_cast<long>(got);
    }
    static long Seek(int handle, long offset, int origin) {
        return static_cast<long>(winhost::drive::SeekHandle(handle, offset, origin));
    }
};

}  // namespace

using namespace winhost;

extern "C" {

HFILE _dup(HFILE handle) {
    int copy = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        SetLastError(WindowsErrorFromErrno(errno));
        return HFILE_ERROR;
    }
    drive::HandleDuplicated(handle, copy);
    return copy;
}

int _close(HFILE handle) {
    if (IsRegistered(handle)) ForgetOpen(handle);
    if (drive::CloseHandle(handle) != 0) {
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
    stream->bufferSize = streams::kDefaultBuffer;
    return stream;
}

int _setvbuf(CRTFILE* stream, char* buffer, int mode, size_t size) {
    return streams::SetBuffer(stream, buffer, mode, size);
}

int _filbuf(CRTFILE* stream) {
    return streams::Fill<DescriptorIo>(stream);
}

int _fgetc(CRTFILE* stream) {
    return _getc(stream);
}

size_t _fread(void* buffer, size_t size, size_t count, CRTFILE* stream) {
    NoteWork();  // even from the buffer: the program's next look follows work
    return streams::Read<DescriptorIo>(buffer, size, count, stream);
}

long _ftell(CRTFILE* stream) {
    return streams::Tell<DescriptorIo>(stream);
}

int _fseek(CRTFILE* stream, long offset, int origin) {
    return streams::Seek<DescriptorIo>(stream, offset, origin);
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
