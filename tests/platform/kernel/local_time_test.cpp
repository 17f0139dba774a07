// The local time: where a scripted run says it starts, moved on by virtual time across
// minutes, days and a year's end.
#include <cstdlib>

#include <gtest/gtest.h>
#include <win/windows.h>
#include <winhost/clock.h>
#include <winhost/testing.h>

namespace {

TEST(LocalTime, StartsWhereTheRunSaysAndMovesWithVirtualTime) {
    setenv("WINHOST_LOCAL_TIME", "2026-12-31 23:59:30", 1);
    winhost::testing::TestMachine machine;
    winhost::ClockSetVirtual(true);
    SYSTEMTIME t;
    GetLocalTime(&t);
    EXPECT_EQ(t.wYear, 2026);
    EXPECT_EQ(t.wMonth, 12);
    EXPECT_EQ(t.wDay, 31);
    EXPECT_EQ(t.wDayOfWeek, 4);  // a Thursday
    EXPECT_EQ(t.wHour, 23);
    EXPECT_EQ(t.wMinute, 59);
    EXPECT_EQ(t.wSecond, 30);
    winhost::ClockAdvanceTo(winhost::ClockNow() + 45000);
    GetLocalTime(&t);
    EXPECT_EQ(t.wYear, 2027);
    EXPECT_EQ(t.wMonth, 1);
    EXPECT_EQ(t.wDay, 1);
    EXPECT_EQ(t.wDayOfWeek, 5);
    EXPECT_EQ(t.wHour, 0);
    EXPECT_EQ(t.wMinute, 0);
    EXPECT_EQ(t.wSecond, 15);
    unsetenv("WINHOST_LOCAL_TIME");
}

TEST(LocalTime, WithoutAGivenStartItIsTheComputersDate) {
    unsetenv("WINHOST_LOCAL_TIME");
    winhost::testing::TestMachine machine;
    SYSTEMTIME t;
    GetLocalTime(&t);
    EXPECT_GE(t.wYear, 2024);
    EXPECT_TRUE(t.wMonth >= 1 && t.wMonth <= 12);
    EXPECT_TRUE(t.wDay >= 1 && t.wDay <= 31);
    EXPECT_LT(t.wHour, 24);
}

}  // namespace
