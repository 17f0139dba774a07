// The machine's loudspeaker: SDL2 audio when the machine has a wave device and an audio
// device opens, otherwise nothing (the caller keeps the logical state either way).
#pragma once

#include "mmsystem/wave_file.h"

namespace winhost::mmsystem {

// Starts playing (replacing what plays); false when there is no audio output.
bool StartOutput(const WaveSound& sound, bool loop);
void StopOutput();

}  // namespace winhost::mmsystem
