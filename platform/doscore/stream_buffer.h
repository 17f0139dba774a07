// The buffering of the 16-bit C run time's read streams, shared by winhost and the Win32
// layer: a stream holds a handle and a buffer of bytes read ahead; reads are served from
// the buffer, a large read goes straight into the caller's memory, and a seek within what
// the buffer holds only moves in it. `Io` reads and seeks the handle:
//   static long Read(Handle, void* out, size_t bytes);      // count, 0 at the end, -1
//   static long Seek(Handle, long offset, int origin);      // the new position, or -1
// (origin 0, 1, 2: from the start, the current position, the end).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace winhost::streams {

constexpr int kEof = 1;
constexpr int kError = 2;
constexpr int kStarted = 4;  // a read or seek happened: the buffer can no longer change
constexpr size_t kDefaultBuffer = 512;
constexpr int kFullBuffering = 0, kLineBuffering = 1, kNoBuffering = 2;

template <class Stream>
bool EnsureBuffer(Stream* stream) {
    if (stream->buffer) return true;
    stream->ownedBuffer = std::malloc(stream->bufferSize);
    if (!stream->ownedBuffer) return false;
    stream->buffer = static_cast<unsigned char*>(stream->ownedBuffer);
    stream->next = stream->end = stream->buffer;
    return true;
}

// Bytes already read from the file but not yet handed out.
template <class Stream>
long Unread(const Stream* stream) {
    return static_cast<long>(stream->end - stream->next);
}

template <class Stream>
void Discard(Stream* stream) {
    stream->next = stream->end = stream->buffer;
}

template <class Stream>
int SetBuffer(Stream* stream, char* buffer, int mode, size_t size) {
    if (!stream || (stream->flags & kStarted)) return -1;
    if (mode != kFullBuffering && mode != kLineBuffering && mode != kNoBuffering) return -1;
    if (mode == kNoBuffering) buffer = nullptr, size = 1;
    if (size == 0) return -1;
    std::free(stream->ownedBuffer);
    stream->ownedBuffer = nullptr;
    stream->buffer = reinterpret_cast<unsigned char*>(buffer);
    stream->bufferSize = size;
    stream->next = stream->end = stream->buffer;
    return 0;
}

// Refills the buffer and returns its first byte, or -1 (EOF).
template <class Io, class Stream>
int Fill(Stream* stream) {
    stream->flags |= kStarted;
    if (stream->flags & (kEof | kError)) return -1;
    if (!EnsureBuffer(stream)) {
        stream->flags |= kError;
        return -1;
    }
    long got = Io::Read(stream->handle, stream->buffer, stream->bufferSize);
    if (got <= 0) {
        stream->flags |= got == 0 ? kEof : kError;
        Discard(stream);
        return -1;
    }
    stream->next = stream->buffer + 1;
    stream->end = stream->buffer + got;
    return stream->buffer[0];
}

template <class Io, class Stream>
size_t Read(void* buffer, size_t size, size_t count, Stream* stream) {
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
            long got = Io::Read(stream->handle, out + done, wanted - done);
            if (got <= 0) {
                stream->flags |= got == 0 ? kEof : kError;
                break;
            }
            done += static_cast<size_t>(got);
            continue;
        }
        int first = Fill<Io>(stream);
        if (first < 0) break;
        out[done++] = static_cast<unsigned char>(first);
    }
    return done / size;
}

template <class Io, class Stream>
long Tell(Stream* stream) {
    if (!stream) return -1;
    long position = Io::Seek(stream->handle, 0, 1);
    return position < 0 ? -1 : position - Unread(stream);
}

template <class Io, class Stream>
int Seek(Stream* stream, long offset, int origin) {
    if (!stream) return -1;
    stream->flags |= kStarted;
    long here = Io::Seek(stream->handle, 0, 1);
    if (here < 0) return -1;
    long bufferedFrom = here - static_cast<long>(stream->end - stream->buffer);
    long target;
    switch (origin) {
        case 0:
            target = offset;
            break;
        case 1:
            target = here - Unread(stream) + offset;
            break;
        case 2: {
            long end = Io::Seek(stream->handle, 0, 2);
            Io::Seek(stream->handle, here, 0);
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
    if (Io::Seek(stream->handle, target, 0) < 0) return -1;
    Discard(stream);
    return 0;
}

}  // namespace winhost::streams
