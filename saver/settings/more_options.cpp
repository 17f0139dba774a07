/*
 * Turns the words of the saver's control.ini section into the numbers of a MoreOptions and back
 * again. Both directions share the word tables, where a word's index is its option's value, so the
 * order of each table must match its enum. Reading gives the default for a missing or unknown
 * word. Writing stores everything that was read except the MoreOptions key, which this code leaves
 * as it finds it.
 */
#include "settings/more_options.h"

#include <win/windows.h>

#include "common/saver_globals.h"
#include "settings/settings.h"

const char* const kClockWords[3] = {"Off", "Time", "TimeAndDate"};
const char* const kFillWords[3] = {"Off", "Blurred", "Pairs"};
const char* const kMotionWords[3] = {"Off", "Gentle", "Lively"};
const char* const kMonitorsWords[2] = {"Different", "Same"};

namespace {

constexpr char kControlIni[] = "control.ini";
// Room for 31 characters and the terminator; the longest word compared, TimeAndDate, has 11.
constexpr int kWordSize = 32;

// The number of the word the key holds (without regard to case); `fallback` for any other.
int16_t ReadWord(const char* key, const char* const* words, int count, int16_t fallback) {
    char value[kWordSize];
    // A missing key reads as empty text, which equals none of the words and so ends in the
    // fallback.
    GetPrivateProfileString(saverSection, key, "", value, kWordSize, kControlIni);
    for (int i = 0; i < count; ++i)
        if (lstrcmpi(value, words[i]) == 0) return static_cast<int16_t>(i);
    return fallback;
}

}  // namespace

MoreOptions ReadMoreOptions() {
    MoreOptions options;
    char order[kWordSize];
    GetPrivateProfileString(saverSection, "Order", "", order, kWordSize, kControlIni);
    options.shuffle = lstrcmpi(order, "Shuffle") == 0 ? 1 : 0;
    options.clock = ReadWord("Clock", kClockWords, 3, ClockOff);
    options.fill = ReadWord("Fill", kFillWords, 3, FillOff);
    options.motion = ReadWord("Motion", kMotionWords, 3, MotionOff);
    options.monitors = ReadWord("Monitors", kMonitorsWords, 2, MonitorsDifferent);
    GetPrivateProfileString(saverSection, "Caption", "", options.caption, kCaptionTemplateSize,
                            kControlIni);
    char offered[kWordSize];
    GetPrivateProfileString(saverSection, "MoreOptions", "", offered, kWordSize, kControlIni);
    // FlagFromText takes empty text as true, so the test for an empty value is what keeps a
    // missing key off.
    options.offered = offered[0] != '\0' && FlagFromText(offered) ? 1 : 0;
    return options;
}

void WriteMoreOptions(const MoreOptions& options) {
    // "Random" leaves the order to the dialog's own Random Order box.
    WritePrivateProfileString(saverSection, "Order", options.shuffle ? "Shuffle" : "Random",
                              kControlIni);
    // The remainder wraps a number past the end of the table: a clock of 4 is written as word 1,
    // Time.
    WritePrivateProfileString(saverSection, "Clock", kClockWords[options.clock % 3], kControlIni);
    WritePrivateProfileString(saverSection, "Fill", kFillWords[options.fill % 3], kControlIni);
    WritePrivateProfileString(saverSection, "Motion", kMotionWords[options.motion % 3],
                              kControlIni);
    WritePrivateProfileString(saverSection, "Monitors", kMonitorsWords[options.monitors % 2],
                              kControlIni);
    WritePrivateProfileString(saverSection, "Caption", options.caption, kControlIni);
}
