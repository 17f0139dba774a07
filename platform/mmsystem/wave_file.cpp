/*
 * Turns a RIFF block into PCM sound in one walk over its chunks. The first format chunk and the
 * first data chunk are taken, in either order, and the samples are copied only after both are
 * found. An unsupported format ends the walk at once.
 */
#include "mmsystem/wave_file.h"

#include <cstring>

namespace winhost::mmsystem {
namespace {

uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

constexpr uint16_t kFormatPcm = 1;

}  // namespace

std::optional<WaveSound> ParseWave(const uint8_t* data, size_t size) {
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 ||
        std::memcmp(data + 8, "WAVE", 4) != 0)
        return std::nullopt;
    // The RIFF size may promise more than the file holds; the block is the limit.
    size_t end = size;
    // Added in 64 bits because a size near 4 GiB would wrap in 32. The 8 covers the tag and size
    // field, which the RIFF size leaves out.
    uint64_t riffEnd = uint64_t(U32(data + 4)) + 8;
    if (riffEnd < end) end = size_t(riffEnd);
    WaveSound sound;
    bool haveFormat = false, haveData = false;
    const uint8_t* samples = nullptr;
    size_t sampleBytes = 0;
    size_t at = 12;
    // A whole chunk header must fit, which also keeps end - bodyStart from going below zero.
    while (at + 8 <= end) {
        const uint8_t* chunk = data + at;
        uint64_t length = U32(chunk + 4);
        size_t bodyStart = at + 8;
        size_t available = end - bodyStart;
        size_t body = length < available ? size_t(length) : available;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !haveFormat) {
            if (body < 16) return std::nullopt;
            const uint8_t* f = data + bodyStart;
            if (U16(f) != kFormatPcm) return std::nullopt;
            sound.channels = U16(f + 2);
            // A rate too large for int turns negative and fails the range check below.
            sound.samplesPerSecond = int(U32(f + 4));
            sound.bitsPerSample = U16(f + 14);
            if (sound.channels < 1 || sound.channels > 8) return std::nullopt;
            if (sound.samplesPerSecond < 1000 || sound.samplesPerSecond > 192000)
                return std::nullopt;
            if (sound.bitsPerSample != 8 && sound.bitsPerSample != 16) return std::nullopt;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && !haveData) {
            samples = data + bodyStart;
            sampleBytes = body;
            haveData = true;
        }
        // Steps by the declared length, not the clamped one: a body at 20 with length 5 puts the
        // next chunk at 26.
        uint64_t next = uint64_t(bodyStart) + length + (length & 1);  // chunks are word aligned
        if (next > end) break;
        at = size_t(next);
    }
    if (!haveFormat || !haveData) return std::nullopt;
    size_t frame = size_t(sound.channels) * size_t(sound.bitsPerSample / 8);
    // Drops a partial last frame: with 16-bit stereo a frame is 4 bytes, so 10 bytes keep 8. The
    // format checks above rule out a zero frame.
    sampleBytes -= sampleBytes % frame;
    sound.pcm.assign(samples, samples + sampleBytes);
    return sound;
}

}  // namespace winhost::mmsystem
