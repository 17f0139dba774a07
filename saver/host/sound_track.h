// The maker's discs carry sound tracks "sound0.wav" to "sound5.wav" in their "\sounds\"
// folder; the SoundMode option picks one.
#pragma once

#include <cstdint>

constexpr int kSoundPathSize = 50;

// Appends the track file that `soundMode` chooses to `path` and, for the random and the
// sequential choice, stores the track's number in `last`. The random choice draws from the
// program's generator (seeded here from the tick count) and never repeats `last`.
void AppendSoundTrackName(char* path, int16_t soundMode, int16_t& last);

// Starts the disc's sound track when the source is one of the maker's discs and a track is
// chosen, and records the path in the settings.
void StartSoundTrack();
