/*
 * Tells whether portraits are paired in this run and finds a partner for one among an array of
 * slots. The search only reads the slides, so marking the two as a pair is left to its caller.
 */
#include "slideshow/picture_pairs.h"

#include <win/windows.h>

#include "common/saver_globals.h"
#include "settings/settings.h"
#include "slideshow/slide.h"
#include "slideshow/slide_scheduler.h"

bool PairsWanted() {
    // Two palettes cannot share a palette display.
    return frontEndFolders != nullptr && theSettings != nullptr && theSettings->FitToScreen &&
           theSettings->more.fill == FillPairs && theScheduler != nullptr &&
           theScheduler->screenWidth > theScheduler->screenHeight && theScheduler->paletteSize <= 0;
}

bool IsPortrait(const Slide& slide) {
    // A square picture is no portrait.
    return slide.info != nullptr && slide.info->bmiHeader.biHeight > slide.info->bmiHeader.biWidth;
}

Slide* FindPartner(Slide* const* slots, int count, const Slide* portrait) {
    for (int i = 0; i < count; ++i) {
        Slide* other = slots[i];
        if (other == nullptr || other == portrait || other->state != SlideReady ||
            !IsPortrait(*other))
            continue;
        // The comparison ignores case; a slide without a name skips it.
        if (other->fileName != nullptr && portrait->fileName != nullptr &&
            lstrcmpi(other->fileName, portrait->fileName) == 0)
            continue;
        return other;
    }
    return nullptr;
}
