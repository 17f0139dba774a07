// The local date and time: the host's local time when the machine started (or the one
// WINHOST_LOCAL_TIME gives), moved on by the machine's clock, so that virtual time moves it
// too and a scripted run sees the same times at every run.
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include <win/kernel.h>
#include <winhost/clock.h>
#include <winhost/machine.h>

namespace {

bool known = false;
int64_t startSeconds = 0;  // local seconds since 1970 at machine time 0, as if UTC
winhost::ResetHook forgetStart([] { known = false; });

int64_t GivenStart() {
    const char* given = std::getenv("WINHOST_LOCAL_TIME");
    struct tm parts = {};
    if (given && std::sscanf(given, "%d-%d-%d %d:%d:%d", &parts.tm_year, &parts.tm_mon,
                             &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec) == 6) {
        parts.tm_year -= 1900;
        parts.tm_mon -= 1;
        return static_cast<int64_t>(timegm(&parts));
    }
    time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    return static_cast<int64_t>(timegm(&local)) - static_cast<int64_t>(winhost::ClockNow() / 1000);
}

}  // namespace

extern "C" void WINAPI GetLocalTime(LPSYSTEMTIME out) {
    if (!out) return;
    if (!known) {
        startSeconds = GivenStart();
        known = true;
    }
    uint64_t now = winhost::ClockTick();
    time_t seconds = static_cast<time_t>(startSeconds + static_cast<int64_t>(now / 1000));
    struct tm parts = {};
    gmtime_r(&seconds, &parts);
    out->wYear = static_cast<WORD>(parts.tm_year + 1900);
    out->wMonth = static_cast<WORD>(parts.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    out->wDay = static_cast<WORD>(parts.tm_mday);
    out->wHour = static_cast<WORD>(parts.tm_hour);
    out->wMinute = static_cast<WORD>(parts.tm_min);
    out->wSecond = static_cast<WORD>(parts.tm_sec);
    out->wMilliseconds = static_cast<WORD>(now % 1000);
}
