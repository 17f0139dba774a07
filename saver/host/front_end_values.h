// The values a run started as today's computers start the saver (the host desktop's
// front-end, the Win32 system's start) gives the settings that control.ini does not hold.
#pragma once

struct FrontEndValue {
    const char* key;
    const char* value;
    bool onlyWithoutOpticalDrive;  // only on a computer that has no optical drive
};

extern const FrontEndValue frontEndValues[];
extern const int frontEndValueCount;
