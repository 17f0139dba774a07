// RIFF wave files: the PCM sound sndPlaySound plays. Every read is bounded by the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <winhost/visibility.h>

namespace winhost::mmsystem {

struct WaveSound {
    int channels = 1;
    int samplesPerSecond = 11025;
    int bitsPerSample = 8;     // 8 (unsigned) or 16 (signed, little-endian)
    std::vector<uint8_t> pcm;  // whole sample frames only
    uint64_t DurationMs() const {
        uint64_t frame = uint64_t(channels) * (bitsPerSample / 8);
        return frame && samplesPerSecond ? pcm.size() / frame * 1000 / uint64_t(samplesPerSecond)
                                         : 0;
    }
};

// Parses a RIFF WAVE block with a PCM "fmt " chunk of 8 or 16 bits and 1 to 8 channels.
// A "data" chunk longer than the block keeps the samples the block holds. Nullopt for
// anything else.
WINHOST_TREE_CALL std::optional<WaveSound> ParseWave(const uint8_t* data, size_t size);

}  // namespace winhost::mmsystem
