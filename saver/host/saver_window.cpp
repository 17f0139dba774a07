// The saver window's own work: the long-lived objects, the 300 ms tick that advances the
// picture finder and then the slide scheduler, and the tear-down in its fixed order.
#include <new>

#include <win/windows.h>

#include "common/fatal_assertion.h"
#include "host/lumisca.h"
#include "host/picture_source.h"
#include "slideshow/converging_points.h"
#include "slideshow/foot_notice.h"
#include "slideshow/picture_motion.h"
#include "common/saver_globals.h"
#include "host/sound_track.h"
#include "password/password.h"
#include "resources/lumisca_ids.h"
#include "settings/settings.h"
#include "slideshow/slide_scheduler.h"
#include "sources/picture_finder.h"

namespace {

constexpr UINT kTickTimer = 1;
constexpr UINT kTickPeriod = 300;

LRESULT SaverCreate(HWND window) {
    // Probing empty CD-ROM drives must never raise a system dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // The settings, which the finder and the slides read.
    theSettings = new (std::nothrow) Settings;
    // The texts the close path's password prompt reads.
    LoadPasswordTexts();
    // Its constructor probes the first picture source.
    theFinder = CreatePictureFinder();
    // The disc's sound track.
    StartSoundTrack();
    // Nothing is on screen yet: this first step can only start loading a picture.
    theScheduler = new (std::nothrow) SlideScheduler(window);
    if (theScheduler != nullptr) theScheduler->Tick(nullptr);
    // The tick. With the slide time kept, the first step comes at once rather than a tick on.
    SetTimer(window, kTickTimer, kTickPeriod, nullptr);
    if (theSettings != nullptr && theSettings->KeepSlideTime)
        SetTimer(window, kSlideDueTimer, 1, nullptr);
    return 0;
}

void DispatchTick(HWND window) {
    if (theFinder != nullptr) {
        switch (theFinder->state) {
            case FinderIdle:
                break;
            case FinderUnscanned:
                theFinder->StartScan();
                break;
            case FinderScanning:
                theFinder->ScanSlice();
                break;
            case FinderReady:
                if (theFinder->DirectoryTotal() == 0) theFinder->state = FinderNoPictures;
                break;
            case FinderNoPictures:
                if (--cdDrivesLeft == 0 && theScheduler != nullptr) {
                    theScheduler->ShowMessage(IDS_NO_PICTURES);
                }
                theFinder->ProbeNextSource();
                break;
            case FinderExhausted:
                ConvergingPoints(window);
                SayNothingToShow(window);
                break;
            case FinderNoCdExtensions:
                if (theScheduler != nullptr) theScheduler->ShowMessage(IDS_NO_CD_EXTENSIONS);
                theFinder->ProbeNextSource();
                break;
            case FinderNoSuitableCd:
                if (--cdDrivesLeft == 0 && theScheduler != nullptr) {
                    theScheduler->ShowMessage(IDS_NO_SUITABLE_CD);
                }
                theFinder->ProbeNextSource();
                break;
            default:
                FatalAssertion("0", "lumisca", 1516);
        }
    }
    if (theScheduler != nullptr) theScheduler->Tick(window);
}

LRESULT SaverTick(HWND window, WPARAM timer) {
    if (timer == kSlideDueTimer) KillTimer(window, kSlideDueTimer);  // it fires once
    DispatchTick(window);
    inputPending = 0;
    return 0;
}

LRESULT SaverDestroy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Undo what the display does for full-palette pictures.
    HDC dc = GetDC(window);
    SetSystemPaletteUse(dc, SYSPAL_STATIC);
    ReleaseDC(window, dc);
    // The picture finder.
    delete theFinder;
    theFinder = nullptr;
    // Records the picture on screen as "LastShownFile".
    delete theScheduler;
    theScheduler = nullptr;
    // Writes the settings when they were modified.
    delete theSettings;
    theSettings = nullptr;
    // The tick and the sound stop.
    KillTimer(window, kTickTimer);
    KillTimer(window, kSlideDueTimer);
    sndPlaySound(nullptr, 0);
    // What is left is the default handling's.
    return SaverBaseProc(window, message, wParam, lParam);
}

}  // namespace

extern "C" LRESULT CALLBACK SCREENSAVERPROC(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return SaverCreate(window);
        case WM_DESTROY:
            return SaverDestroy(window, message, wParam, lParam);
        case WM_TIMER:
            // The moving picture's frames have a timer of their own.
            if (wParam == kMotionTimer) {
                MotionFrame(window);
                return 0;
            }
            return SaverTick(window, wParam);
        default:
            return SaverBaseProc(window, message, wParam, lParam);
    }
}
