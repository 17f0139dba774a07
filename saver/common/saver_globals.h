// The saver's process-wide values that more than one layer reads: the module instance, the
// control.ini section, and the flags that the long steps and the tick pass between them.
// Everything else a part of the saver keeps is its own.
#pragma once

#include <cstdint>

#include <win/windows.h>

// The module instance handed to the entry routine; every resource load uses it.
extern HINSTANCE saverInstance;

// The saver's control.ini section: string 1007 once the entry routine has run.
constexpr int kSaverSectionSize = 40;
extern char saverSection[kSaverSectionSize];

// Low word of the queue status for key, mouse-move and button input, stored by the long
// steps when they saw input; the tick clears it after every step.
extern uint16_t inputPending;

// CD-ROM drive letters the picture finder found, counted down by the tick.
extern int16_t cdDrivesLeft;

// Set by the host desktop's front-end before the entry routine runs; null in a classic run.
// A line for the person at the start of the show (a picture folder that was not found), and
// the picture folders as the person named them, for the notice that none can be shown.
extern const char* frontEndNotice;
extern const char* frontEndFolders;
extern int16_t frontEndFolderCount;
// The picture folder the settings dialog's Default Disk shows and sets, a host folder as the
// person writes it ("~/Pictures"), where the default disk itself is the run's pictures drive.
extern const char* frontEndPictureFolder;

// Set by the front-end of a show on several monitors, one process a monitor: this show's
// monitor, how many there are, and the seed they share so that their orders agree (Same) or
// share out the pictures (Different). One monitor, as in a classic run, otherwise.
extern int16_t frontEndMonitor;
extern int16_t frontEndMonitorCount;
extern uint32_t frontEndMonitorSeed;

// Set by a start that draws a preview (the Display settings' small window, a settings pane):
// the show then moves none of the person's place in it, writing no last shown files and no
// shuffle place, so that the next real show goes on where the last one stopped.
extern bool previewShow;
