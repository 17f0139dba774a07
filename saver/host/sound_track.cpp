/*
 * Builds the path of a looping WAV file on the picture disc and starts it playing. StartSoundTrack
 * checks the settings, puts the drive letter into the path and lets AppendSoundTrackName add the
 * file name. The number of the last varied track travels through the settings, so the settings
 * object must exist before the call.
 */
#include "host/sound_track.h"

#include <win/windows.h>

#include "settings/settings.h"

namespace {

constexpr int16_t kSoundTrack1 = 114;
constexpr int16_t kSoundTrack5 = 118;
constexpr int16_t kSoundRandom = 119;
constexpr int16_t kSoundSequential = 120;

void AppendNumbered(char* path, int16_t number) {
    char name[] = "soundx.wav";
    // Index 5 is the "x", so 3 gives "sound3.wav"; only a single digit fits.
    name[5] = static_cast<char>('0' + number);
    lstrcat(path, name);
}

}  // namespace

void AppendSoundTrackName(char* path, int16_t soundMode, int16_t& last) {
    if (soundMode >= kSoundTrack1 && soundMode <= kSoundTrack5) {
        // Mode 116 gives 116 - 114 + 1 = 3; `last` stays untouched.
        AppendNumbered(path, static_cast<int16_t>(soundMode - kSoundTrack1 + 1));
    } else if (soundMode == kSoundRandom) {
        srand(GetTickCount());
        int16_t number;
        // Draws 1 to 5 again until the number differs from `last`.
        do {
            number = static_cast<int16_t>(rand() % 5 + 1);
        } while (number == last);
        AppendNumbered(path, number);
        last = number;
    } else if (soundMode == kSoundSequential) {
        // The next track, with 1 after 5; a number the track name has no digit for (after a
        // "last" edited by hand) starts over at 1.
        int next = last + 1;
        int16_t number = static_cast<int16_t>(last == 5 || next < 0 || next > 9 ? 1 : next);
        AppendNumbered(path, number);
        last = number;
    } else {
        lstrcat(path, "sound0.wav");
    }
}

void StartSoundTrack() {
    Settings* settings = theSettings;
    if (settings == nullptr) return;
    if (!(settings->photoDiscInDrive || settings->multimediaDiscInDrive)) return;
    if (settings->SoundMode == kSoundModeNone) return;

    sndPlaySound(nullptr, 0);
    char path[kSoundPathSize] = "f:\\sounds\\";
    path[0] = settings->GetCdDriveLetter();
    // Works on a copy, so that the settings are marked modified only when the number changed.
    int16_t last = settings->last;
    AppendSoundTrackName(path, settings->SoundMode, last);
    if (last != settings->last) {
        settings->last = last;
        settings->modified = 1;
    }
    sndPlaySound(path, SND_ASYNC | SND_NODEFAULT | SND_LOOP);
    settings->SetSoundFile(path);
}
