// The machine's wave output device as sndPlaySound and MCI use it: the desktop plays the
// sound aloud when it can (a desktop a person sees), otherwise nothing is heard; the caller
// keeps the logical state either way.
#pragma once

#include "mmsystem/wave_file.h"

namespace winhost::mmsystem {

// Starts playing (replacing what plays); false when nothing is heard.
bool StartOutput(const WaveSound& sound, bool loop);
void StopOutput();

}  // namespace winhost::mmsystem
