// The loudspeaker of a desktop a person sees: SDL2 audio, fed from a copy of the samples
// by SDL's audio thread.
#include "desktop/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace winhost {
namespace {

struct Output {
    SDL_AudioDeviceID device = 0;
    std::vector<uint8_t> pcm;
    size_t position = 0;
    bool loop = false;
    bool silence8 = false;  // 8-bit samples are unsigned: silence is 0x80
};

Output& output = *new Output;  // the audio thread may still read it while the process ends

void Fill(void*, Uint8* stream, int length) {
    size_t wanted = size_t(length), written = 0;
    while (written < wanted && !output.pcm.empty()) {
        if (output.position >= output.pcm.size()) {
            if (!output.loop) break;
            output.position = 0;
        }
        size_t n = std::min(wanted - written, output.pcm.size() - output.position);
        std::memcpy(stream + written, output.pcm.data() + output.position, n);
        written += n;
        output.position += n;
    }
    std::memset(stream + written, output.silence8 ? 0x80 : 0, wanted - written);
}

}  // namespace

void StopSdlAudio() {
    if (output.device) {
        SDL_CloseAudioDevice(output.device);
        output.device = 0;
    }
    output.pcm.clear();
    output.position = 0;
}

bool StartSdlAudio(const SoundSamples& sound, bool loop) {
    StopSdlAudio();
    static bool initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!initialised) return false;
    SDL_AudioSpec want{};
    want.freq = sound.samplesPerSecond;
    want.format = sound.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = Uint8(sound.channels);
    want.samples = 2048;
    want.callback = Fill;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) return false;
    SDL_LockAudioDevice(device);
    output.pcm.assign(sound.pcm, sound.pcm + sound.size);
    output.position = 0;
    output.loop = loop;
    output.silence8 = sound.bitsPerSample == 8;
    output.device = device;
    SDL_UnlockAudioDevice(device);
    SDL_PauseAudioDevice(device, 0);
    return true;
}

}  // namespace winhost
