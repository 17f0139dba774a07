// SDL2 audio output, for the desktops a person sees.
#pragma once

#include <winhost/desktop.h>

namespace winhost {

// Starts playing (replacing what plays); false when no audio device opens.
bool StartSdlAudio(const SoundSamples& sound, bool loop);
void StopSdlAudio();

}  // namespace winhost
