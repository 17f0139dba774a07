// The options beyond the saver's own dialog, for runs on today's computers: the shuffle, the
// clock, the fill behind fitted pictures and the pictures' slow pan and zoom. They live in the
// saver's section of control.ini like the others; where it says nothing, the classic show is kept.
#pragma once

#include <cstdint>

enum : int16_t { ClockOff = 0, ClockTime = 1, ClockTimeAndDate = 2 };
enum : int16_t { FillOff = 0, FillBlurred = 1, FillPairs = 2 };
enum : int16_t { MotionOff = 0, MotionGentle = 1, MotionLively = 2 };
enum : int16_t { MonitorsDifferent = 0, MonitorsSame = 1 };
// A front-end run's caption template ("Caption="), UTF-8, with its NUL.
constexpr int kCaptionTemplateSize = 256;

struct MoreOptions {
    int16_t shuffle = 0;         // "Order=Shuffle": every picture once before any repeats
    int16_t clock = ClockOff;    // "Clock=Off|Time|TimeAndDate"
    int16_t fill = FillOff;      // "Fill=Off|Blurred|Pairs"
    int16_t motion = MotionOff;  // "Motion=Off|Gentle|Lively"
    // "Monitors=Different|Same": each monitor its own pictures, or all the same one at once.
    int16_t monitors = MonitorsDifferent;
    // "Caption={date} · {folder}": what a front-end run's caption says (empty: the path).
    char caption[kCaptionTemplateSize] = "";
    // The settings dialog offers the More Options dialog ("MoreOptions", default off).
    int16_t offered = 0;
};

// The options as control.ini's saver section holds them.
MoreOptions ReadMoreOptions();
// Writes the shuffle, the clock, the fill, the motion, the monitors and the caption to the
// saver's section.
void WriteMoreOptions(const MoreOptions& options);

// The control.ini words of each option's values, in the order of their numbers.
extern const char* const kClockWords[3];
extern const char* const kFillWords[3];
extern const char* const kMotionWords[3];
extern const char* const kMonitorsWords[2];
