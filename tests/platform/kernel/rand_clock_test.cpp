// The run time's random numbers and the clocks.
#include <time.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <win/windows.h>
#include <winhost/clock.h>
#include <winhost/host_run.h>
#include <winhost/testing.h>

namespace {

TEST(Rand, SixteenBitRunTimeSequence) {
    // The sequence a 16-bit Windows program saw: srand(1) is where it starts.
    srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int value : expected) EXPECT_EQ(rand(), value);
    srand(12345);
    uint32_t state = 12345;
    for (int i = 0; i < 1000; ++i) {
        state = state * 214013u + 2531011u;
        int value = rand();
        ASSERT_EQ(value, static_cast<int>((state >> 16) & 0x7FFF));
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
    }
}

TEST(Clocks, EveryReadMovesVirtualTimeAndWraps) {
    winhost::testing::TestMachine machine;
    winhost::ClockSetVirtual(true);
    DWORD a = GetTickCount();
    DWORD b = GetTickCount();
    EXPECT_GT(b, a);
    DWORD c = _clock();
    EXPECT_GT(c, b);
    EXPECT_GT(GetCurrentTime(), c);
    // Past 2^32 milliseconds both clocks wrap to small numbers, unsigned.
    winhost::ClockAdvanceTo((uint64_t{1} << 32) - 2);
    DWORD before = GetTickCount();
    EXPECT_EQ(before, 0xFFFFFFFFu);
    DWORD after = _clock();
    EXPECT_EQ(after, 0u);
    EXPECT_EQ(static_cast<DWORD>(after - before), 1u);
    winhost::ClockSetVirtual(false);
}

uint64_t MillisecondsSinceComputerStart() {
    timespec up{};
    clock_gettime(CLOCK_BOOTTIME, &up);
    return static_cast<uint64_t>(up.tv_sec) * 1000 + up.tv_nsec / 1000000;
}

// A front-end run counts ticks from the computer's start, as Windows does, so that a seed
// taken from it differs between starts; the program clock still counts from the program's
// start, and the virtual clock of a scripted run is left as it is.
TEST(Clocks, TheTickCountCanCountFromTheComputersStart) {
    winhost::testing::TestMachine machine;
    winhost::ClockSetVirtual(false);
    winhost::CountTicksFromComputerStart();
    const uint64_t expected = MillisecondsSinceComputerStart();
    const DWORD ticks = GetTickCount();
    EXPECT_LE(static_cast<DWORD>(expected - 1000), ticks);
    EXPECT_LE(ticks, static_cast<DWORD>(MillisecondsSinceComputerStart() + 1000));
    EXPECT_LT(_clock(), 60000u);  // the program clock: since the machine started

    winhost::ClockSetVirtual(true);
    EXPECT_LT(GetTickCount(), 1000u);
    winhost::ClockSetVirtual(false);
}

}  // namespace

// On the real clock a look at the clock or the queue that only repeats the last one waits for
// the next millisecond; a look after work (here a file read) never waits.
TEST(Clocks, OnlyALoopThatDoesNothingButLookWaits) {
    winhost::testing::TestMachine machine;
    winhost::ClockSetVirtual(false);
    machine.WriteFile("drive_c/DATA.BIN", std::string(4096, 'x'));
    HFILE file = _lopen("C:\\DATA.BIN", OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    auto clockLook = [] { return GetTickCount(); };
    auto queueLook = [] { return GetQueueStatus(QS_KEY); };
    for (DWORD (*look)() : {+clockLook, +queueLook}) {
        for (bool work : {false, true}) {
            char byte;
            if (work) {
                ASSERT_EQ(_lread(file, &byte, 1), 1u);
            }
            uint64_t before = winhost::testing::IdleWaits();
            DWORD start = GetTickCount();
            if (work) {
                ASSERT_EQ(_lread(file, &byte, 1), 1u);
            }
            // 200 milliseconds' worth of looks: past the first the bare ones wait (on a busy
            // machine a loop that is preempted starts its millisecond again).
            while (GetTickCount() - start < 200) {
                if (work) {
                    ASSERT_EQ(_lread(file, &byte, 1), 1u);
                }
                look();
                if (work) {
                    ASSERT_EQ(_lread(file, &byte, 1), 1u);
                    _llseek(file, 0, 0);
                }
            }
            uint64_t waits = winhost::testing::IdleWaits() - before;
            if (work)
                EXPECT_EQ(waits, 0u);
            else
                EXPECT_GE(waits, 20u);
        }
    }
    _lclose(file);
}
