#include "mmsystem/sound_output.h"

#include <winhost/desktop.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace winhost::mmsystem {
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

// A headless run (scripted, or with no display) makes no noise: only a machine shown in a
// real window plays aloud.
bool AudioWanted() {
    return !CurrentDesktop().IsHeadless();
}

}  // namespace

void StopOutput() {
    if (output.device) {
        SDL_CloseAudioDevice(output.device);
        output.device = 0;
    }
    output.pcm.clear();
    output.position = 0;
}

bool StartOutput(const WaveSound& sound, bool loop) {
    StopOutput();
    if (!AudioWanted()) return false;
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
    output.pcm = sound.pcm;
    output.position = 0;
    output.loop = loop;
    output.silence8 = sound.bitsPerSample == 8;
    output.device = device;
    SDL_UnlockAudioDevice(device);
    SDL_PauseAudioDevice(device, 0);
    return true;
}

}  // namespace winhost::mmsystem
