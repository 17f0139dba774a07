/*
 * Checks which sound file is chosen for a sound mode and how the choice reaches the settings. The
 * first tests call AppendSoundTrackName directly, with a folder, a mode and the number of the last
 * track. The later ones go through the global theSettings, which must exist before StartSoundTrack
 * is called: it takes the mode, disc flags and drive letter from there and leaves the full path
 * for GetSoundFile. Deleting the settings stores the last track, and a new Settings object reads
 * it back.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <win/windows.h>

#include "common/saver_globals.h"
#include "host/sound_track.h"
#include "saver_test_support.h"
#include <winhost/clock.h>
#include <winhost/transcript.h>
#include "settings/settings.h"

using winhost::testing::TestMachine;

namespace {

// The name is appended to the folder already in the buffer. The last track is passed by reference,
// so the caller sees the new number.
std::string Chosen(int16_t soundMode, int16_t& last) {
    char path[kSoundPathSize] = "D:\\sounds\\";
    AppendSoundTrackName(path, soundMode, last);
    return path;
}

TEST(SoundTrackChoice, FollowsTheSoundMode) {
    TestMachine machine;
    // Modes 114, 116 and 118 give the fixed tracks 1, 3 and 5, the mode less 113, and leave the
    // last track alone. Mode 120 takes the track after the last one and records it; at 32767,
    // where one more would not fit in 16 bits, it starts over at 1. The modes 113, 121 and 0
    // choose no track and give sound0.
    struct Case {
        int16_t soundMode;
        int16_t lastBefore;
        const char* file;
        int16_t lastAfter;
    } cases[] = {
        {114, 3, "D:\\sounds\\sound1.wav", 3},
        {116, 0, "D:\\sounds\\sound3.wav", 0},
        {118, 2, "D:\\sounds\\sound5.wav", 2},
        {120, 0, "D:\\sounds\\sound1.wav", 1},
        {120, 4, "D:\\sounds\\sound5.wav", 5},
        {120, 5, "D:\\sounds\\sound1.wav", 1},
        // Only 5 is followed by 1; past the last digit the tracks start over.
        {120, 6, "D:\\sounds\\sound7.wav", 7},
        {120, 8, "D:\\sounds\\sound9.wav", 9},
        {120, 9, "D:\\sounds\\sound1.wav", 1},
        {120, 32767, "D:\\sounds\\sound1.wav", 1},
        {120, -1, "D:\\sounds\\sound0.wav", 0},
        {113, 2, "D:\\sounds\\sound0.wav", 2},
        {121, 2, "D:\\sounds\\sound0.wav", 2},
        {0, 1, "D:\\sounds\\sound0.wav", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soundMode);
        int16_t last = c.lastBefore;
        EXPECT_EQ(Chosen(c.soundMode, last), c.file);
        EXPECT_EQ(last, c.lastAfter);
    }
}

TEST(SoundTrackChoice, RandomNeverRepeatsTheLastTrack) {
    TestMachine machine;
    winhost::ClockSetVirtual(true);
    std::set<int16_t> seen;
    int16_t last = 0;
    // Runs of the saver are far apart: the generator is seeded from the tick count each time.
    for (int run = 0; run < 200; ++run) {
        int16_t before = last;
        std::string file = Chosen(119, last);
        ASSERT_NE(last, before);
        ASSERT_GE(last, 1);
        ASSERT_LE(last, 5);
        EXPECT_EQ(file, "D:\\sounds\\sound" + std::to_string(last) + ".wav");
        seen.insert(last);
        // The step grows with each run, 60000 ms and then 60977, so the seeds are not evenly
        // spaced.
        winhost::ClockAdvanceTo(winhost::ClockNow() + 60000 + 977 * run);
    }
    EXPECT_GE(seen.size(), 4u);
}

class StartSoundTrackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        lstrcpy(saverSection, saver_test::kSaverSection);
        // The section name is set before the settings are constructed. TearDown deletes them while
        // the machine still exists, so whatever they write on deletion has a place to go.
        theSettings = new Settings;
    }
    void TearDown() override {
        delete theSettings;
        theSettings = nullptr;
    }
    TestMachine machine;
};

TEST_F(StartSoundTrackTest, PlaysOnlyFromTheMakersDiscsWhenATrackIsChosen) {
    theSettings->SoundMode = 116;
    StartSoundTrack();
    EXPECT_STREQ(theSettings->GetSoundFile(), "");

    // The disc is now there, but mode 113 chooses no track, so the sound0 name is not used either.
    theSettings->photoDiscInDrive = 1;
    theSettings->SoundMode = 113;
    StartSoundTrack();
    EXPECT_STREQ(theSettings->GetSoundFile(), "");

    theSettings->SoundMode = 116;
    theSettings->SetCdDriveLetter('E');
    StartSoundTrack();
    EXPECT_STREQ(theSettings->GetSoundFile(), "E:\\sounds\\sound3.wav");
}

TEST_F(StartSoundTrackTest, TheSequentialTrackIsRememberedAcrossRuns) {
    theSettings->multimediaDiscInDrive = 1;
    theSettings->SoundMode = 120;
    StartSoundTrack();
    EXPECT_STREQ(theSettings->GetSoundFile(), "C:\\sounds\\sound1.wav");
    EXPECT_EQ(theSettings->last, 1);
    EXPECT_EQ(theSettings->modified, 1);
    delete theSettings;  // writes "last"
    theSettings = new Settings;
    EXPECT_EQ(theSettings->last, 1);
    // Only the disc flag is set again on the new object. The mode is not, and the sequence still
    // goes on to track 2.
    theSettings->multimediaDiscInDrive = 1;
    StartSoundTrack();
    EXPECT_STREQ(theSettings->GetSoundFile(), "C:\\sounds\\sound2.wav");
}

TEST_F(StartSoundTrackTest, TheSoundStartIsInTheTranscript) {
    theSettings->photoDiscInDrive = 1;
    theSettings->SoundMode = 115;
    theSettings->SetCdDriveLetter('D');
    StartSoundTrack();
    // The flags 0x000b are SND_ASYNC (1), SND_NODEFAULT (2) and SND_LOOP (8): the sound repeats in
    // the background, and a missing file does not bring the default sound.
    EXPECT_FALSE(saver_test::LinesWith(winhost::TranscriptText(),
                                       "sound play \"D:\\sounds\\sound2.wav\" flags=0x000b")
                     .empty())
        << winhost::TranscriptText();
}

}  // namespace
