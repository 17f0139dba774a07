/*
 * Steps the scheduler by hand, one Tick at a time, on a clock the tests move themselves, and
 * checks what each step did to the slots, the counts, the notice and CONTROL.INI. A picture passes
 * through ready, showing and removed before its slot is emptied, and the history is read back from
 * the file to see when each name was written. Tests that need their own slide time set theSettings
 * before Start. The scheduler, finder and settings are globals shared with the fixture, so a test
 * that deletes one also clears its pointer.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <winhost/screen.h>

#include "common/millisecond_clock.h"
#include "saver_fixture.h"

using saver_test::SectionEntries;
using saver_test::SlideshowFixture;
using saver_test::StripedPicture;
using saver_test::WindowsFileText;

namespace {

// Milliseconds. Three whole ticks fit in the shortest non-zero slide time used here, 1 second, so
// there is room to decode the next picture before the present one is due.
constexpr uint32_t kTick = 300;

// Reads the file afresh at each call, so call it after the step whose writing is to be checked.
// Indexing the returned map with a missing key gives an empty string; use count() to prove a key
// absent.
std::map<std::string, std::string> History() {
    auto entries = SectionEntries(WindowsFileText("CONTROL.INI"), saver_test::kSaverSection);
    return {entries.begin(), entries.end()};
}

class SchedulerTest : public ::testing::Test, public SlideshowFixture {
  protected:
    // The default width of 128 is above the smallest width accepted, 100, so only a test that asks
    // for a narrower picture gets one turned away.
    std::string Picture(const std::string& name, int width = 128) {
        return AddPicture(name, StripedPicture(width, 48, 16));
    }
};

TEST_F(SchedulerTest, MeasuresTheScreen) {
    Start({});
    EXPECT_EQ(theScheduler->screenWidth, 640);
    EXPECT_EQ(theScheduler->screenHeight, 480);
    EXPECT_EQ(theScheduler->paletteSize, 0);  // true colour
    EXPECT_GT(theScheduler->textHeight, 0);
    EXPECT_EQ(theScheduler->window, window);
    EXPECT_EQ(theScheduler->heldCount, 0);
}

TEST(SchedulerOnAPaletteScreen, TakesThePaletteSizeFromTheDisplay) {
    // A plain TEST with its own fixture object, because the machine description has to be given
    // when the fixture is built.
    SlideshowFixture show(saver_test::MachineIni(800, 600, true));
    show.Start({});
    EXPECT_EQ(theScheduler->paletteSize, 256);
    EXPECT_EQ(theScheduler->screenWidth, 800);
    EXPECT_EQ(theScheduler->screenHeight, 600);
}

TEST_F(SchedulerTest, APictureComesLoadsThenShowsThenLeavesWithABlackTickBetween) {
    std::string a = Picture("A.BMP"), b = Picture("B.BMP");
    theSettings = new Settings;
    theSettings->SlideTime = 2;
    Start({a, b});

    theScheduler->Tick(nullptr);  // the creation's step: loads A
    // The count of files asked for shows whether a step tried to load: it stays at 1 in the step
    // that shows A and goes to 2 when B is fetched.
    EXPECT_EQ(finder->asked, 1);
    ASSERT_NE(SlotSlide(0), nullptr);
    EXPECT_EQ(SlotSlide(0)->state, SlideReady);
    EXPECT_EQ(theScheduler->heldCount, 1);

    TickAfter(kTick);  // shows A; nothing else this tick
    ASSERT_EQ(ShowingSlide(), SlotSlide(0));
    EXPECT_EQ(finder->asked, 1);
    ASSERT_NE(SlotSlide(0)->showUntil, nullptr);
    // Copied out of the slide, since slot 0 is empty by the end of the test.
    uint32_t leaves = *SlotSlide(0)->showUntil;

    TickAfter(kTick);  // A not due: B is decoded ahead
    EXPECT_EQ(finder->asked, 2);
    ASSERT_NE(SlotSlide(1), nullptr);
    EXPECT_EQ(SlotSlide(1)->state, SlideReady);

    // A stays until its time has passed, counted from the end of its Show.
    while (MillisecondClock() + kTick <= leaves) {
        // The condition looks one tick ahead, so the clock is moved only while the tick would end
        // no later than the due time. The tick after the loop is then the first one past it.
        TickAfter(kTick);
        ASSERT_EQ(SlotSlide(0)->state, SlideShowing);
    }
    // A is taken off but keeps its slot, and B waits although it is ready. That gives one black
    // tick, and A's name reaches the history only when the slot is emptied.
    TickAfter(kTick);
    EXPECT_EQ(SlotSlide(0)->state, SlideRemoved);
    EXPECT_EQ(ShowingSlide(), nullptr);  // the black tick
    EXPECT_EQ(theScheduler->showingCount, 0);

    TickAfter(kTick);  // A retired, B shown in the same step
    EXPECT_EQ(SlotSlide(0), nullptr);
    ASSERT_NE(SlotSlide(1), nullptr);
    EXPECT_EQ(SlotSlide(1)->state, SlideShowing);
    EXPECT_EQ(theScheduler->heldCount, 1);
    EXPECT_EQ(History()["2ndLastShownFile"], a);
    EXPECT_EQ(History()["3rdLastShownFile"], "?");
}

// With the time kept (a front-end run), a picture's own one-shot timer ends it as its time is
// up, and the next picture comes in that same step: no tick's lateness, no black tick.
TEST_F(SchedulerTest, AKeptSlideTimeEndsOnItsOwnTimerAndTheNextComesInTheSameStep) {
    std::string a = Picture("A.BMP"), b = Picture("B.BMP");
    theSettings = new Settings;
    theSettings->SlideTime = 2;
    theSettings->KeepSlideTime = 1;
    Start({a, b});
    theScheduler->Tick(nullptr);  // loads A
    TickAfter(kTick);             // shows A
    ASSERT_EQ(ShowingSlide(), SlotSlide(0));
    const uint32_t leaves = *SlotSlide(0)->showUntil;
    TickAfter(kTick);  // B is decoded ahead
    ASSERT_NE(SlotSlide(1), nullptr);

    // The due timer, among whatever other timers the window has.
    auto dueTimerFired = [this] {
        // Takes every waiting timer message off the queue and remembers whether one was the due
        // timer, so a second call cannot find the same message again. Nothing is dispatched; the
        // test calls Tick itself.
        MSG message;
        bool due = false;
        while (PeekMessage(&message, window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD))
            due = due || message.wParam == kSlideDueTimer;
        return due;
    };
    // 20 ms early neither the timer nor a step made by hand may end the picture.
    Advance(leaves - 20 - MillisecondClock());
    EXPECT_FALSE(dueTimerFired());
    theScheduler->Tick(window);
    EXPECT_EQ(ShowingSlide(), SlotSlide(0)) << "left before its time";
    Advance(leaves - MillisecondClock());
    ASSERT_TRUE(dueTimerFired());
    theScheduler->Tick(window);  // the due timer's step
    EXPECT_EQ(SlotSlide(0)->state, SlideRemoved);
    // A still holds slot 0 as removed while B already shows, so the showing count is 1 and not 0
    // as after the black tick of the test above.
    EXPECT_EQ(ShowingSlide(), SlotSlide(1));
    EXPECT_EQ(theScheduler->showingCount, 1);
}

TEST_F(SchedulerTest, SlideTimeZeroLeavesAtTheFirstTickTheClockMoved) {
    theSettings = new Settings;
    theSettings->SlideTime = 0;
    Start({Picture("A.BMP")});
    theScheduler->Tick(window);
    TickAfter(kTick);
    ASSERT_NE(ShowingSlide(), nullptr);
    TickAfter(kTick);
    EXPECT_EQ(SlotSlide(0)->state, SlideRemoved);
}

TEST_F(SchedulerTest, FortySecondsAreFormedIn32Bits) {
    theSettings = new Settings;
    // 40 x 1000 = 40000 is beyond 32767; kept in a signed 16-bit number it would become -25536 and
    // the picture would not stay its time.
    theSettings->SlideTime = 40;
    Start({Picture("A.BMP")});
    theScheduler->Tick(window);
    TickAfter(kTick);
    Slide* a = ShowingSlide();
    ASSERT_NE(a, nullptr);
    uint32_t shownAt = MillisecondClock();
    // The time is counted from the end of the Show, which may lie a little before this reading of
    // the clock, so from 39990 to 40000 ms may remain.
    EXPECT_GE(*a->showUntil - shownAt + 10, 40000u);
    EXPECT_LE(*a->showUntil - shownAt, 40000u);
    TickAfter(39000);
    EXPECT_EQ(a->state, SlideShowing);
    // 39000 + 1200 = 40200 ms, just past the due time.
    TickAfter(1200);
    EXPECT_EQ(a->state, SlideRemoved);
}

TEST_F(SchedulerTest, TheMinimumWidthAllowsOnePixelLess) {
    struct Case {
        int width;
        bool kept;
    } cases[] = {{99, true}, {98, false}, {100, true}, {640, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // Each width starts anew: the scheduler goes before the finder, and both globals are
        // cleared so that no pointer to a deleted object is left.
        delete theScheduler;
        delete theFinder;
        theScheduler = nullptr;
        theFinder = nullptr;
        std::string file = Picture("W" + std::to_string(c.width) + ".BMP", c.width);
        Start({file});
        ASSERT_EQ(theSettings->SmallestBitmap, 100);
        theScheduler->Tick(window);
        // With a minimum of 100, a width of 99 is kept and 98 is dropped in the same step that
        // loaded it.
        EXPECT_EQ(SlotSlide(0) != nullptr, c.kept);
        EXPECT_EQ(theScheduler->heldCount, c.kept ? 1 : 0);
    }
}

TEST_F(SchedulerTest, OneFileIsTriedPerTickAndFailuresAreDropped) {
    machine->WriteFile("drive_c/PICS/NOT.BMP", "not a picture at all");
    std::string good = Picture("GOOD.BMP");
    Start({"C:\\PICS\\NOT.BMP", "C:\\PICS\\MISSING.BMP", good});
    theScheduler->Tick(window);
    // A file that cannot be decoded uses up its tick and leaves no slot taken; the missing file
    // after it does the same, so the good one comes at the third tick.
    EXPECT_EQ(finder->asked, 1);
    EXPECT_EQ(Occupied(), 0);
    theScheduler->Tick(window);
    EXPECT_EQ(finder->asked, 2);
    EXPECT_EQ(Occupied(), 0);
    theScheduler->Tick(window);
    EXPECT_EQ(Occupied(), 1);
    EXPECT_EQ(theScheduler->heldCount, 1);
}

TEST_F(SchedulerTest, AtMostTwoSlotsAreEverOccupied) {
    theSettings = new Settings;
    theSettings->SlideTime = 1;
    Start({Picture("A.BMP"), Picture("B.BMP"), Picture("C.BMP")}, true);
    for (int tick = 0; tick < 60; ++tick) {
        TickAfter(kTick);
        ASSERT_LE(Occupied(), 2) << tick;
        // Occupied looks at the slots, heldCount is the scheduler's own tally; the two must agree
        // after every step. Sixty ticks are 18 seconds, enough for many changes at 1 second a
        // picture.
        ASSERT_EQ(Occupied(), theScheduler->heldCount) << tick;
        ASSERT_LE(theScheduler->showingCount, 1) << tick;
    }
}

TEST_F(SchedulerTest, TheHistoryKeepsTheLastTwoRetiredPictures) {
    theSettings = new Settings;
    theSettings->SlideTime = 1;
    std::string a = Picture("A.BMP"), b = Picture("B.BMP"), c = Picture("C.BMP");
    Start({a, b, c});
    for (int tick = 0; tick < 40; ++tick) TickAfter(kTick);
    EXPECT_EQ(Occupied(), 0);
    // Each retired picture pushes the one before it down: A and ?, then B and A, then C and B. A
    // has dropped out by the end.
    EXPECT_EQ(History()["2ndLastShownFile"], c);
    EXPECT_EQ(History()["3rdLastShownFile"], b);
    // This key is written when the scheduler is deleted, and here it is still alive.
    EXPECT_EQ(History().count("LastShownFile"), 0u);
}

TEST_F(SchedulerTest, ClosingRecordsThePictureOnScreenButNotTheOneAhead) {
    std::string d = Picture("D.BMP"), e = Picture("E.BMP");
    Start({d, e});
    theScheduler->Tick(window);  // D loaded
    TickAfter(kTick);            // D shown
    TickAfter(kTick);            // E loaded ahead
    ASSERT_EQ(Occupied(), 2);
    // Deleting the scheduler is what writes LastShownFile. E is only ready in the second slot, so
    // D must be the name recorded.
    delete theScheduler;
    theScheduler = nullptr;
    EXPECT_EQ(History()["LastShownFile"], d);
}

TEST_F(SchedulerTest, ClosingRecordsAPictureTakenOffButNotRetired) {
    theSettings = new Settings;
    theSettings->SlideTime = 0;
    std::string d = Picture("D.BMP");
    Start({d});
    theScheduler->Tick(window);
    TickAfter(kTick);
    TickAfter(kTick);
    // The picture is off the screen but its slot is not yet emptied, so its name is in no history
    // entry; closing at this point must still record it.
    ASSERT_EQ(SlotSlide(0)->state, SlideRemoved);
    delete theScheduler;
    theScheduler = nullptr;
    EXPECT_EQ(History()["LastShownFile"], d);
}

TEST_F(SchedulerTest, PendingInputStopsTheStep) {
    Start({Picture("A.BMP")});
    inputPending = QS_KEY;
    theScheduler->Tick(window);
    EXPECT_EQ(finder->asked, 0);
    inputPending = 0;
    theScheduler->Tick(window);
    EXPECT_EQ(finder->asked, 1);
    // A is loaded and would be shown by this step; the waiting mouse movement holds it back.
    inputPending = QS_MOUSEMOVE;
    theScheduler->Tick(window);
    EXPECT_EQ(ShowingSlide(), nullptr);
}

TEST_F(SchedulerTest, ANoticeLeavesAfterFiveSecondsOnlyWhileNoPictureIsShown) {
    Start({});
    Advance(1000);
    theScheduler->ShowMessage(402);
    EXPECT_EQ(theScheduler->messageShown, 1);
    // 4900 ms is within the five seconds, and 200 more make 5100, just past them.
    TickAfter(4900);
    EXPECT_EQ(theScheduler->messageShown, 1);
    TickAfter(200);
    EXPECT_EQ(theScheduler->messageShown, 0);
    EXPECT_EQ(theScheduler->messageUntil, nullptr);
}

TEST_F(SchedulerTest, ANoticeStaysWhileAPictureIsShown) {
    theSettings = new Settings;
    theSettings->SlideTime = 20;
    Start({Picture("A.BMP")});
    theScheduler->ShowMessage(400);
    theScheduler->Tick(window);
    TickAfter(kTick);
    ASSERT_NE(ShowingSlide(), nullptr);
    // Well past the notice's five seconds, but within the picture's 20, so the notice has to wait.
    TickAfter(6000);
    EXPECT_EQ(theScheduler->messageShown, 1);
}

TEST_F(SchedulerTest, TheNoticeIsYellowSerifTextCentredOnBlack) {
    Start({});
    theScheduler->ShowMessage(402);
    std::vector<uint32_t> screen = winhost::ScreenRgb();
    // The limits start the wrong way round so that the first yellow pixel sets both. With no
    // yellow at all they would be 640 and 639 - 0, which passes the centring check, so the count
    // of yellow pixels must be checked too.
    int yellow = 0, other = 0, minX = 640, maxX = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            uint32_t p = screen[static_cast<size_t>(y) * 640 + x];
            if (p == 0) continue;
            // Anti-aliased edges blend yellow into black: red equals green, no blue.
            if (((p >> 16) & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == 0) {
                ++yellow;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            } else {
                ++other;
            }
        }
    EXPECT_GT(yellow, 200);
    EXPECT_EQ(other, 0);
    // Centred: as much room on the left as on the right, within a few pixels.
    EXPECT_NEAR(minX, 639 - maxX, 4);
}

TEST_F(SchedulerTest, AFailedTimeBlockLetsThePictureLeave) {
    theSettings = new Settings;
    theSettings->SlideTime = 30;
    Start({Picture("A.BMP")});
    theScheduler->Tick(window);
    // Makes the next allocation fail; the call with 0 below turns this off again before anything
    // else is tried.
    winhost::testing::FailAllocation(1);  // the showUntil block
    TickAfter(kTick);
    winhost::testing::FailAllocation(0);
    Slide* a = ShowingSlide();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->showUntil, nullptr);
    // Without a time block the picture counts as due, so it leaves at the next tick despite its 30
    // seconds instead of staying for good.
    TickAfter(kTick);
    EXPECT_EQ(a->state, SlideRemoved);
}

}  // namespace
