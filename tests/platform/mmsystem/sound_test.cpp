// sndPlaySound: what plays, for how long, what stops it, and the transcript it leaves.
#include <gtest/gtest.h>
#include <win/windows.h>
#include <winhost/clock.h>
#include <winhost/testing.h>
#include <winhost/transcript.h>

#include "wave_builder.h"

using mmsystem_test::Wave;

namespace {

// Plays small generated wave files and checks three things: what sndPlaySound returns, how far the
// clock moves, and which lines reach the transcript. Most tests share a fixture with a virtual
// clock and a one-second sound; the last uses a machine without a wave device. SND_NOSTOP serves
// as the probe for whether something is still playing, as it is refused while a sound runs.
const char* kMachine =
    "[machine]\nwindows = C:\\WINDOWS\nwave = yes\n\n[drive C]\npath = drive_c\nkind = fixed\n";
const char* kSilentMachine =
    "[machine]\nwindows = C:\\WINDOWS\nwave = no\n\n[drive C]\npath = drive_c\nkind = fixed\n";

// Callers end the text with a newline when the flags must match to the end of the line.
size_t Count(const std::string& line) {
    const std::string& text = winhost::TranscriptText();
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

class SoundTest : public ::testing::Test {
  protected:
    // A member, so the machine exists before SetUp writes into it.
    winhost::testing::TestMachine machine{kMachine};
    void SetUp() override {
        winhost::ClockSetVirtual(true);
        // One second of 8-bit mono at 11025 Hz.
        machine.WriteFile("drive_c/SOUNDS/SOUND1.WAV", Wave(11025, 8, 1, 11025));
    }
};

TEST_F(SoundTest, LoopingTrackPlaysUntilStopped) {
    EXPECT_TRUE(sndPlaySound("C:\\sounds\\sound1.wav", SND_ASYNC | SND_NODEFAULT | SND_LOOP));
    // 0x000b is SND_ASYNC 1, SND_NODEFAULT 2 and SND_LOOP 8.
    EXPECT_EQ(Count(" sound play \"C:\\sounds\\sound1.wav\" flags=0x000b\n"), 1u);
    // Sixty times the sound's length, so only looping can keep it playing.
    winhost::ClockAdvanceTo(winhost::ClockNow() + 60000);
    // Still playing: a request that must not interrupt it is refused, and leaves no line.
    EXPECT_FALSE(sndPlaySound("C:\\sounds\\sound1.wav", SND_ASYNC | SND_NODEFAULT | SND_NOSTOP));
    EXPECT_EQ(Count(" sound play "), 1u);
    EXPECT_TRUE(sndPlaySound(nullptr, 0));
    EXPECT_EQ(Count(" sound stop\n"), 1u);
    EXPECT_TRUE(sndPlaySound("C:\\sounds\\sound1.wav", SND_ASYNC | SND_NOSTOP));
    EXPECT_EQ(Count(" sound play "), 2u);
}

TEST_F(SoundTest, OneShotSoundEndsAfterItsLength) {
    EXPECT_TRUE(sndPlaySound("C:\\SOUNDS\\SOUND1.WAV", SND_ASYNC));
    winhost::ClockAdvanceTo(winhost::ClockNow() + 500);
    EXPECT_FALSE(sndPlaySound("C:\\SOUNDS\\SOUND1.WAV", SND_ASYNC | SND_NOSTOP));
    // 500 + 600 = 1100 ms, past the sound's 1000.
    winhost::ClockAdvanceTo(winhost::ClockNow() + 600);
    EXPECT_TRUE(sndPlaySound("C:\\SOUNDS\\SOUND1.WAV", SND_ASYNC | SND_NOSTOP));
}

TEST_F(SoundTest, SynchronousSoundReturnsWhenItHasPlayed) {
    uint64_t start = winhost::ClockNow();
    EXPECT_TRUE(sndPlaySound("C:\\SOUNDS\\SOUND1.WAV", SND_SYNC));
    EXPECT_GE(winhost::ClockNow() - start, 1000u);
    EXPECT_LT(winhost::ClockNow() - start, 1100u);
    // A data chunk that claims more than the file holds plays what is there: half a second.
    machine.WriteFile("drive_c/SOUNDS/SHORT.WAV", Wave(22050, 16, 2, 44100, 1000000));
    start = winhost::ClockNow();
    EXPECT_TRUE(sndPlaySound("C:\\SOUNDS\\SHORT.WAV", SND_SYNC));
    // 22050 Hz with two 16-bit channels is 88200 bytes a second, so 44100 bytes last 500 ms; the
    // claimed 1000000 would last over 11 seconds.
    EXPECT_GE(winhost::ClockNow() - start, 500u);
    EXPECT_LT(winhost::ClockNow() - start, 600u);
}

TEST_F(SoundTest, FilesThatCannotPlayAreSilentButLogged) {
    machine.WriteFile("drive_c/SOUNDS/TEXT.WAV", "this is not a wave file");
    machine.WriteFile("drive_c/SOUNDS/ADPCM.WAV", Wave(11025, 4, 1, 100, 0, 2));
    // 99 bytes are 33 whole 3-byte frames, so the depth is what gets refused, not a partial frame.
    machine.WriteFile("drive_c/SOUNDS/DEEP.WAV", Wave(11025, 24, 1, 99));
    std::string truncated = Wave(11025, 8, 1, 100);
    // The "fmt " name ends at byte 28, so the cut at 30 falls inside that chunk's size field.
    machine.WriteFile("drive_c/SOUNDS/CUT.WAV", truncated.substr(0, 30));  // before "data"
    for (const char* name :
         {"C:\\SOUNDS\\MISSING.WAV", "C:\\NOWHERE\\SOUND1.WAV", "C:\\SOUNDS\\TEXT.WAV",
          "C:\\SOUNDS\\ADPCM.WAV", "C:\\SOUNDS\\DEEP.WAV", "C:\\SOUNDS\\CUT.WAV"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(sndPlaySound(name, SND_ASYNC | SND_NODEFAULT));
        EXPECT_EQ(Count(std::string(" sound play ") + winhost::Quote(name) + " flags=0x0003\n"),
                  1u);
        // Nothing plays, so a sound that must not interrupt one starts.
        EXPECT_TRUE(sndPlaySound("C:\\SOUNDS\\SOUND1.WAV", SND_ASYNC | SND_NOSTOP));
        // Stops the probe sound, which would otherwise make the next round's SND_NOSTOP request
        // fail.
        sndPlaySound(nullptr, 0);
    }
}

TEST(SoundWithoutWaveDevice, NothingPlays) {
    winhost::testing::TestMachine machine{kSilentMachine};
    machine.WriteFile("drive_c/SOUND1.WAV", Wave(11025, 8, 1, 11025));
    // The file itself is playable, so the refusal comes from the machine.
    EXPECT_FALSE(sndPlaySound("C:\\SOUND1.WAV", SND_ASYNC | SND_LOOP));
    EXPECT_EQ(Count(" sound play \"C:\\SOUND1.WAV\" flags=0x0009\n"), 1u);
    EXPECT_EQ(waveOutGetNumDevs(), 0u);
}

}  // namespace
