// The waveaudio MCI device, and SYSTEM.INI's [drivers] Wave key that goes with it.
#include <gtest/gtest.h>
#include <win/windows.h>
#include <winhost/testing.h>

#include <string>

namespace {

// Sends MCI commands to machines described with and without a wave device, then reads the Wave key
// back through the profile API. Each test builds its TestMachine before the first call, since the
// answers depend on that machine's wave setting.
std::string Machine(bool wave) {
    return std::string("[machine]\nwindows = C:\\WINDOWS\nwave = ") + (wave ? "yes" : "no") +
           "\n\n[drive C]\npath = drive_c\nkind = fixed\n";
}

// MCI_OPEN_TYPE marks lpstrDeviceType as filled in. The device id comes back in the same block, so
// the caller keeps the block to close the device.
MCIERROR OpenWave(MCI_OPEN_PARMS* open) {
    open->lpstrDeviceType = "waveaudio";
    return mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(open));
}

// The default is also "NONE", so this result cannot tell a missing key from one that says NONE;
// the test without a device therefore reads the file as well.
std::string WaveDriver() {
    char driver[20] = {};
    GetPrivateProfileString("drivers", "Wave", "NONE", driver, sizeof driver, "system.ini");
    return driver;
}

TEST(Mci, WaveAudioOpensAndClosesOnAMachineWithAWaveDevice) {
    winhost::testing::TestMachine machine{Machine(true)};
    MCI_OPEN_PARMS open{};
    EXPECT_EQ(OpenWave(&open), 0u);
    EXPECT_NE(open.wDeviceID, 0u);
    EXPECT_EQ(mciSendCommand(open.wDeviceID, MCI_CLOSE, 0, 0), 0u);
    // The first close ends the id's life, so a second one is an error.
    EXPECT_EQ(mciSendCommand(open.wDeviceID, MCI_CLOSE, 0, 0), MCIERROR(MCIERR_INVALID_DEVICE_ID));
    EXPECT_NE(WaveDriver(), "NONE");
    EXPECT_EQ(waveOutGetNumDevs(), 1u);
}

TEST(Mci, NoWaveDeviceFailsTheOpenAndSystemIniSaysNone) {
    winhost::testing::TestMachine machine{Machine(false)};
    MCI_OPEN_PARMS open{};
    MCIERROR error = OpenWave(&open);
    EXPECT_EQ(error, MCIERROR(MCIERR_DEVICE_NOT_INSTALLED));
    char text[128];
    EXPECT_TRUE(mciGetErrorString(error, text, sizeof text));
    EXPECT_GT(std::string(text).size(), 0u);
    EXPECT_EQ(WaveDriver(), "NONE");
    // Written as a person finds it in the file.
    EXPECT_NE(machine.ReadFile("drive_c/windows/SYSTEM.INI").find("Wave=NONE"), std::string::npos);
}

TEST(Mci, SystemIniKeepsADriverItAlreadyNames) {
    winhost::testing::TestMachine machine{Machine(false)};
    // Written before the open, so a driver name is already there to be kept.
    machine.WriteFile("drive_c/windows/SYSTEM.INI", "[drivers]\r\nWave=speaker.drv\r\n");
    MCI_OPEN_PARMS open{};
    OpenWave(&open);
    EXPECT_EQ(WaveDriver(), "speaker.drv");
}

TEST(Mci, OtherDevicesAndBadRequests) {
    winhost::testing::TestMachine machine{Machine(true)};
    MCI_OPEN_PARMS open{};
    open.lpstrDeviceType = "cdaudio";
    EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&open)),
              MCIERROR(MCIERR_INVALID_DEVICE_NAME));
    EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, 0), MCIERROR(MCIERR_NULL_PARAMETER_BLOCK));
    // Without MCI_OPEN_TYPE the open must fail; which error it gives is left open.
    EXPECT_NE(mciSendCommand(0, MCI_OPEN, 0, reinterpret_cast<DWORD_PTR>(&open)), 0u);
    // No open has succeeded yet in this test, so 42 names no device.
    EXPECT_EQ(mciSendCommand(42, MCI_PLAY, 0, 0), MCIERROR(MCIERR_INVALID_DEVICE_ID));
    // Device types are matched without regard to case.
    open.lpstrDeviceType = "WaveAudio";
    EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&open)), 0u);
}

}  // namespace
