/*
 * Passes sounds to the current desktop, stopping the previous one first. The samples are lent, not
 * copied, here: their pointer refers to the caller's WaveSound.
 */
#include "mmsystem/sound_output.h"

#include <winhost/desktop.h>

namespace winhost::mmsystem {

void StopOutput() {
    CurrentDesktop().StopSound();
}

bool StartOutput(const WaveSound& sound, bool loop) {
    StopOutput();
    SoundSamples samples;
    samples.channels = sound.channels;
    samples.samplesPerSecond = sound.samplesPerSecond;
    samples.bitsPerSample = sound.bitsPerSample;
    samples.pcm = sound.pcm.data();
    samples.size = sound.pcm.size();
    return CurrentDesktop().PlaySound(samples, loop);
}

}  // namespace winhost::mmsystem
