// The slide scheduler: on each tick, first the slides already held (show the waiting one,
// take off the one whose time is up, retire the one taken off), then at most one new file,
// then the notice's end.
#include "slideshow/slide_scheduler.h"

#include <algorithm>
#include <new>

#include "common/millisecond_clock.h"
#include "common/owned_string.h"
#include "common/saver_globals.h"
#include "settings/settings.h"
#include "slideshow/clock_overlay.h"
#include "slideshow/foot_notice.h"
#include "slideshow/picture_motion.h"
#include "slideshow/picture_pairs.h"
#include "slideshow/slide.h"
#include "sources/picture_finder.h"

SlideScheduler* theScheduler = nullptr;

namespace {

const char kControlIni[] = "control.ini";
constexpr int kHistoryBufferSize = 260;
constexpr uint32_t kTickBudgetMs = 1000;
constexpr uint32_t kNoticeMs = 5000;
constexpr int16_t kHeldLimit = 2;
constexpr uint32_t kTickMs = 300;  // the saver window's tick

// The screen was painted anew since the clock was last drawn (a notice that went, say).
bool clockUnderPainted = false;
// The front-end's notice goes over the first picture shown.
bool frontEndNoticeDrawn = false;
// Files that could not be shown since the show began, while none could: when every file
// found has failed twice over, nothing can be shown.
uint32_t failedBeforeAnyShown = 0;
bool anyKept = false;
// Pictures put on the screen since the show began, for a portrait waiting for a partner.
int32_t picturesShown = 0;

// A heap block holding one clock reading; null when the heap has none to give.
uint32_t* NewTimeBlock(uint32_t when) {
    uint32_t* block = static_cast<uint32_t*>(LocalAlloc(LMEM_FIXED, sizeof(uint32_t)));
    if (block != nullptr) *block = when;
    return block;
}

void FreeTimeBlock(uint32_t*& block) {
    if (block != nullptr) LocalFree(block);
    block = nullptr;
}

// A time that could not be stored counts as passed, so nothing waits on it for ever.
bool TimeHasPassed(const uint32_t* block) {
    return block == nullptr || ClockHasPassed(MillisecondClock(), *block);
}

}  // namespace

SlideScheduler::SlideScheduler(HWND window_) {
    // No slide is held, shown or announced yet.
    heldCount = 0;
    showingCount = 0;
    messageShown = 0;
    messageUntil = nullptr;
    window = window_;

    // The screen metrics the display and the idle pattern read.
    screenWidth = static_cast<int16_t>(GetSystemMetrics(SM_CXSCREEN));
    screenHeight = static_cast<int16_t>(GetSystemMetrics(SM_CYSCREEN));

    // The palette and the text line's height.
    HDC dc = GetDC(window);
    paletteSize = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE)
                      ? static_cast<int16_t>(GetDeviceCaps(dc, SIZEPALETTE))
                      : 0;
    SIZE extent = {0, 0};
    GetTextExtentPoint(dc, "Ago", 3, &extent);
    textHeight = static_cast<int16_t>(extent.cy);
    ReleaseDC(window, dc);

    // The slots start empty.
    for (Slide*& slot : slots) slot = nullptr;

    // The one generator the finder's random picks and the idle pattern draw from.
    srand(GetTickCount());
}

SlideScheduler::~SlideScheduler() {
    // No frame may reach a slide that goes.
    StopMotion(window);
    for (int16_t index = 0; index < kSlotCount; ++index) {
        Slide* slide = slots[index];
        if (slide == nullptr) continue;
        // The slide on screen, or one taken off but not yet retired.
        if (slide->state != SlideReady && slide->fileName != nullptr && !previewShow) {
            WritePrivateProfileString(saverSection, "LastShownFile", slide->fileName, kControlIni);
        }
        FreeSlot(index);
    }
    FreeTimeBlock(messageUntil);
    ForgetClock();
}

const char* SlideScheduler::ShowSlide(HWND tickWindow, Slide* slide) {
    ++showingCount;
    ++picturesShown;
    slide->state = SlideShowing;
    slide->Show(tickWindow);
    const char* notice = nullptr;
    if (frontEndNotice != nullptr && !frontEndNoticeDrawn) {
        DrawFootNotice(tickWindow, frontEndNotice);
        frontEndNoticeDrawn = true;
        notice = frontEndNotice;
    }
    if (theFinder != nullptr && !previewShow) theFinder->PictureShown(slide->fileName);
    clockUnderPainted = true;
    return notice;
}

void SlideScheduler::RemoveSlide(HWND tickWindow, Slide* slide) {
    slide->state = SlideRemoved;
    slide->Remove(tickWindow);
    clockUnderPainted = true;
    --showingCount;
}

void SlideScheduler::FreeSlot(int16_t index) {
    delete slots[index];
    slots[index] = nullptr;
    --heldCount;
}

void SlideScheduler::Tick(HWND tickWindow) {
    Settings* settings = theSettings;
    const uint32_t started = MillisecondClock();

    // Phase 1: the slides already held.
    const bool keepTime = settings != nullptr && settings->KeepSlideTime;
    // Shows a ready slide (with its partner, for a pair of portraits); false when it waits
    // for a partner instead.
    auto showReady = [&](Slide* slide) {
        Slide* partner = nullptr;
        if (PairsWanted() && IsPortrait(*slide)) {
            partner = FindPartner(slots, kSlotCount, slide);
            if (partner == nullptr) {
                if (slide->pairWaitStart < 0) slide->pairWaitStart = picturesShown;
                const bool others = theFinder != nullptr && theFinder->DirectoryTotal() > 1;
                if (others && picturesShown - slide->pairWaitStart < kPairWaitLimit)
                    return false;  // the next portrait may be on its way
            }
        }
        const uint32_t began = MillisecondClock();
        slide->half = partner != nullptr ? 1 : 0;
        const char* notice = ShowSlide(tickWindow, slide);
        if (partner != nullptr) {
            partner->half = 2;
            ShowSlide(tickWindow, partner);
        }
        // Its time on screen counts from the end of Show (of both, for a pair); a kept time
        // from its start, so that a picture comes every SlideTime however long drawing took.
        const uint32_t shown = MillisecondClock();
        int32_t seconds = settings != nullptr ? settings->SlideTime : 0;
        const uint32_t until =
            (keepTime ? began : shown) + static_cast<uint32_t>(seconds * int32_t{1000});
        for (Slide* s : {slide, partner}) {
            if (s == nullptr) continue;
            FreeTimeBlock(s->showUntil);
            s->showUntil = NewTimeBlock(until);
        }
        // Kept time: a timer of its own ends it, instead of the first tick after it (a time
        // has passed once the clock is beyond it).
        if (keepTime && window != nullptr)
            SetTimer(window, kSlideDueTimer, ClockHasPassed(shown, until) ? 1 : until - shown + 1,
                     nullptr);
        // It moves until the tick that takes it off, which comes up to a tick late.
        if (partner == nullptr) StartMotion(tickWindow, slide, shown, until + kTickMs, notice);
        return true;
    };
    bool mayAct = true;
    bool tookOff = false;
    for (int16_t index = 0; index < kSlotCount && mayAct && !inputPending; ++index) {
        Slide* slide = slots[index];
        if (slide == nullptr) continue;
        switch (slide->state) {
            case SlideReady: {
                // Only one picture is on screen at a time, or one pair of portraits.
                if (showingCount > 0) break;
                if (!showReady(slide)) break;
                mayAct = false;
                break;
            }
            case SlideShowing:
                if (TimeHasPassed(slide->showUntil)) {
                    StopMotion(tickWindow);
                    RemoveSlide(tickWindow, slide);
                    // Its partner leaves with it.
                    for (Slide* other : slots)
                        if (other != nullptr && other != slide && other->state == SlideShowing &&
                            slide->half != 0 && other->half != 0)
                            RemoveSlide(tickWindow, other);
                    mayAct = false;
                    tookOff = true;
                }
                break;
            case SlideRemoved: {
                char previous[kHistoryBufferSize];
                GetPrivateProfileString(saverSection, "2ndLastShownFile", "?", previous,
                                        kHistoryBufferSize, kControlIni);
                if (!previewShow)
                    WritePrivateProfileString(saverSection, "3rdLastShownFile", previous,
                                              kControlIni);
                if (slide->fileName != nullptr && !previewShow) {
                    WritePrivateProfileString(saverSection, "2ndLastShownFile", slide->fileName,
                                              kControlIni);
                }
                FreeSlot(index);
                break;
            }
            default:
                break;
        }
    }

    // Kept time: the next picture comes in the step that took the last one off, once the
    // erasing that the removal asked for is done (it would otherwise erase the newcomer).
    if (keepTime && tookOff && showingCount == 0 && !inputPending) {
        for (Slide* slide : slots) {
            if (slide == nullptr || slide->state != SlideReady) continue;
            if (tickWindow != nullptr) UpdateWindow(tickWindow);
            showReady(slide);
            break;
        }
    }

    // Phase 2: at most one new file per tick, and only within the tick's budget. While a
    // picture moves, the next is read once it has left, so that no frame waits for a decode.
    if (mayAct && !ClockHasPassed(MillisecondClock(), started + kTickBudgetMs) && !inputPending &&
        !(MotionWanted() && showingCount > 0)) {
        for (int16_t index = 0; index < kSlotCount && heldCount < kHeldLimit; ++index) {
            if (slots[index] != nullptr) continue;
            OwnedString name;
            if (theFinder != nullptr && theFinder->NextPicture(name) && name.HasText()) {
                Slide* slide = new (std::nothrow) Slide(name.Text());
                slots[index] = slide;
                int16_t smallest = settings != nullptr ? settings->SmallestBitmap : 0;
                bool keep = slide != nullptr && slide->state == SlideReady &&
                            slide->info != nullptr &&
                            static_cast<int16_t>(slide->info->bmiHeader.biWidth) >= smallest - 1;
                if (keep) {
                    ++heldCount;
                    anyKept = true;
                    // Kept time: a picture loaded while none is on screen comes at once.
                    if (keepTime && showingCount == 0 && window != nullptr)
                        SetTimer(window, kSlideDueTimer, 1, nullptr);
                } else {
                    ++failedBeforeAnyShown;
                    delete slide;
                    slots[index] = nullptr;
                }
            }
            break;
        }
    }

    if (frontEndFolders != nullptr && !anyKept && theFinder != nullptr &&
        failedBeforeAnyShown >= 2 * std::max<uint32_t>(theFinder->DirectoryTotal(), 1))
        SayNothingToShow(window);

    // Phase 3: the notice leaves once its time is up, but never from under a picture.
    if (showingCount == 0 && messageShown && TimeHasPassed(messageUntil)) {
        messageShown = 0;
        FreeTimeBlock(messageUntil);
        InvalidateRect(window, nullptr, TRUE);
        clockUnderPainted = true;
        return;  // the clock once the screen has been painted
    }

    // The clock, over pictures only: the idle pattern and the notices stay as they are.
    if (tickWindow != nullptr && heldCount > 0 && !messageShown) {
        DrawClock(tickWindow, clockUnderPainted);
        clockUnderPainted = false;
    }
}

void SlideScheduler::ShowMessage(UINT stringId) {
    // The notice's font.
    HFONT font =
        CreateFont(36, 0, 0, 0, 400, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH, "Times New Roman");
    // Yellow on black.
    HDC dc = GetDC(window);
    SetTextColor(dc, RGB(255, 255, 0));
    SetBkColor(dc, RGB(0, 0, 0));
    HGDIOBJ previousFont = SelectObject(dc, font);
    // The notice's text.
    char* text = static_cast<char*>(LocalAlloc(LPTR, kMessageBufferSize));
    if (text != nullptr) LoadString(saverInstance, stringId, text, kMessageBufferSize);
    // The screen is cleared.
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The text, centred and broken into lines.
    if (text != nullptr) DrawText(dc, text, -1, &client, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    // The font is put back before the context goes, so that it can be deleted.
    if (text != nullptr) LocalFree(text);
    SelectObject(dc, previousFont);
    ReleaseDC(window, dc);
    DeleteObject(font);
    // The notice stays for five seconds.
    clockUnderPainted = true;
    messageShown = 1;
    FreeTimeBlock(messageUntil);
    messageUntil = NewTimeBlock(MillisecondClock() + kNoticeMs);
}
