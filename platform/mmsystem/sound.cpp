// sndPlaySound: plays a wave file named by a Windows path. What plays is tracked on the
// machine's clock (a looping sound until stopped, another for its length), so that
// SND_NOSTOP answers the same with or without a loudspeaker.
#include <win/mmsystem.h>
#include <winhost/clock.h>
#include <winhost/machine.h>
#include <winhost/paths.h>
#include <winhost/transcript.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "mmsystem/sound_output.h"
#include "mmsystem/system_ini.h"
#include "mmsystem/wave_file.h"
#include "machine/regular_file.h"

namespace winhost::mmsystem {
namespace {

constexpr size_t kLargestWave = 64u << 20;

struct Playing {
    bool active = false;
    bool loop = false;
    uint64_t startMs = 0;
    uint64_t durationMs = 0;
};

Playing playing;
ResetHook forgetPlaying([] {
    StopOutput();
    playing = Playing{};
});

bool IsPlaying() {
    return playing.active && (playing.loop || ClockNow() < playing.startMs + playing.durationMs);
}

void Stop() {
    StopOutput();
    playing = Playing{};
}

std::optional<WaveSound> LoadWave(const char* windowsPath) {
    DWORD error = 0;
    std::optional<std::filesystem::path> host = ResolvePath(windowsPath, &error);
    if (!host) return std::nullopt;
    // A pipe or a device as the sound would block or never end.
    auto bytes = ReadRegularFile(*host, kLargestWave + 65536);
    if (!bytes) return std::nullopt;
    return ParseWave(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
}

}  // namespace

bool WaveDevicePresent() {
    return Config().waveDevice;
}

}  // namespace winhost::mmsystem

using namespace winhost::mmsystem;

extern "C" {

BOOL WINAPI sndPlaySound(LPCSTR soundName, UINT flags) {
    EnsureSystemIniDrivers();
    if (!soundName) {
        Stop();
        winhost::TranscriptLine("sound stop");
        return TRUE;
    }
    if ((flags & SND_NOSTOP) && IsPlaying()) return FALSE;
    char flagText[16];
    std::snprintf(flagText, sizeof flagText, "0x%04x", flags & 0xFFFF);
    bool memory = flags & SND_MEMORY;
    winhost::TranscriptLine("sound play " +
                            (memory ? std::string("memory") : winhost::Quote(soundName)) +
                            " flags=" + flagText);
    Stop();
    std::optional<WaveSound> sound;
    if (memory) {
        // A wave image in memory: its RIFF header gives its size.
        const uint8_t* block = reinterpret_cast<const uint8_t*>(soundName);
        uint32_t riff = uint32_t(block[4]) | (uint32_t(block[5]) << 8) |
                        (uint32_t(block[6]) << 16) | (uint32_t(block[7]) << 24);
        if (std::memcmp(block, "RIFF", 4) == 0 && riff <= kLargestWave)
            sound = ParseWave(block, size_t(riff) + 8);
    } else {
        sound = LoadWave(soundName);
    }
    if (!sound || !WaveDevicePresent()) return FALSE;  // silent; there is no default sound
    bool loop = (flags & SND_LOOP) && (flags & SND_ASYNC);
    StartOutput(*sound, loop);
    playing.active = true;
    playing.loop = loop;
    playing.startMs = winhost::ClockNow();
    playing.durationMs = sound->DurationMs();
    if (!(flags & SND_ASYNC)) {
        // Synchronous: the call returns when the sound has played.
        winhost::ClockAdvanceTo(playing.startMs + playing.durationMs);
        Stop();
    }
    return TRUE;
}

UINT WINAPI waveOutGetNumDevs(void) {
    EnsureSystemIniDrivers();
    return WaveDevicePresent() ? 1 : 0;
}

}  // extern "C"
