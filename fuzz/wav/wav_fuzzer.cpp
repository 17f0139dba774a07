// The input is a wave file. A parsed sound holds whole sample frames taken from the input.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "mmsystem/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> copy(data, data + size);  // a read past the input is a read past this
    auto sound = winhost::mmsystem::ParseWave(copy.data(), copy.size());
    if (!sound) return 0;
    size_t frame = size_t(sound->channels) * (sound->bitsPerSample / 8);
    if (frame == 0 || sound->pcm.size() % frame != 0 || sound->pcm.size() > size) std::abort();
    (void)sound->DurationMs();
    return 0;
}
