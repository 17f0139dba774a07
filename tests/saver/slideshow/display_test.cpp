/*
 * Shows slides of made-up pictures on a test machine's screen and compares the screen, pixel by
 * pixel, with what should be there. In the fixture tests Use builds the machine, ShowPicture loads
 * the picture into a Slide and shows it, and the checks read the screen back. Settings are reached
 * through the global theSettings, so a test that changes them calls Start first; ShowPicture
 * starts the show itself when there are none yet. Two plain tests check the wipe and fit
 * arithmetic without a machine.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <winhost/screen.h>
#include <winhost/script.h>
#include <winhost/testing_user.h>

#include "saver_fixture.h"
#include "slideshow/display.h"

using saver_test::BmpPicture;
using saver_test::MachineIni;
using saver_test::SlideshowFixture;

namespace {

// Packs a colour as 0xRRGGBB, the form in which the screen is read back, so both compare as plain
// numbers: (255, 100, 240) is 0xFF64F0.
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return (r << 16) | (g << 8) | b;
}

// An 8-bit picture with the given colours, in vertical bands `band` pixels wide.
BmpPicture Banded(int width, int height, std::vector<uint32_t> colours, int band = 8,
                  bool horizontal = false) {
    BmpPicture picture;
    picture.width = width;
    picture.height = height;
    picture.palette = colours;
    picture.clrUsedField = static_cast<uint32_t>(colours.size());
    picture.pixels.resize(static_cast<size_t>(width) * height);
    // The colours repeat when they run out: with 16 colours and bands of 8, pixel 130 lies in band
    // 16 and has colour 0 again. With `horizontal` the row picks the band instead of the column.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels[static_cast<size_t>(y) * width + x] =
                static_cast<uint8_t>(((horizontal ? y : x) / band) % colours.size());
    return picture;
}

// The colour of a picture's pixel (x, y), top row first.
uint32_t PixelOf(const BmpPicture& picture, int x, int y) {
    // A 24-bit picture keeps three bytes a pixel, red first; the others keep one index into the
    // palette.
    size_t at = static_cast<size_t>(y) * picture.width + x;
    if (picture.bitCount == 24) {
        return Rgb(picture.pixels[3 * at], picture.pixels[3 * at + 1], picture.pixels[3 * at + 2]);
    }
    return picture.palette[picture.pixels[at]];
}

// Red steps up from left to right, green from top to bottom, and blue cycles along the diagonals,
// each in `levels` steps. With 6 levels over 120 pixels, column 20 has red step 1, which is 51,
// and column 119 has step 5, which is 255. The divisor is kept at 1 or more, so a single level
// does not divide by zero.
BmpPicture TrueColour(int width, int height, int levels) {
    BmpPicture picture;
    picture.width = width;
    picture.height = height;
    picture.bitCount = 24;
    picture.pixels.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t at = 3 * (static_cast<size_t>(y) * width + x);
            picture.pixels[at] =
                static_cast<uint8_t>((x * levels / width) * 255 / std::max(levels - 1, 1));
            picture.pixels[at + 1] =
                static_cast<uint8_t>((y * levels / height) * 255 / std::max(levels - 1, 1));
            picture.pixels[at + 2] =
                static_cast<uint8_t>(((x + y) % levels) * 255 / std::max(levels - 1, 1));
        }
    return picture;
}

class DisplayTest : public ::testing::Test {
  protected:
    // One machine at a time: the old one goes before the new one is made.
    void Use(const std::string& machineIni) {
        // The slide goes while its machine still stands. The show is reset by hand because the
        // assignment below builds the new machine before it would release the old one.
        slide.reset();
        show.reset();
        show = std::make_unique<SlideshowFixture>(machineIni);
    }

    // Loads the picture into a slide and shows it the way the scheduler does.
    Slide* ShowPicture(const BmpPicture& picture, const std::string& name = "P.BMP") {
        if (theSettings == nullptr) show->Start({});
        // The new slide is loaded before the previous one is destroyed. The pointer returned below
        // stays owned by the fixture and is good until the next ShowPicture or Use.
        slide = std::make_unique<Slide>(show->AddPicture(name, picture).c_str());
        EXPECT_EQ(slide->state, SlideReady);
        slide->state = SlideShowing;
        slide->Show(show->window);
        return slide.get();
    }

    // Screen pixels where the picture should be, compared with the picture; returns the
    // number that differ.
    int Differences(const BmpPicture& picture, int left, int top) {
        std::vector<uint32_t> screen = winhost::ScreenRgb();
        int width = theScheduler->screenWidth, height = theScheduler->screenHeight, differ = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // `left` and `top` may be negative: for a picture at (-80, -60), screen pixel (0,
                // 0) is picture pixel (80, 60). Pixels outside the picture must be black, so stray
                // drawing around it counts as a difference too.
                int px = x - left, py = y - top;
                bool inside = px >= 0 && py >= 0 && px < picture.width && py < picture.height;
                uint32_t expected = inside ? PixelOf(picture, px, py) : 0;
                if (screen[static_cast<size_t>(y) * width + x] != expected) ++differ;
            }
        return differ;
    }

    // The delay runs from this call, not from the start of the fade or wipe, so it is called just
    // before ShowPicture.
    void PressKeyIn(uint32_t ms) {
        winhost::Script script;
        winhost::ScriptEvent key;
        key.at = winhost::ClockNow() + ms;
        key.kind = winhost::ScriptEvent::Kind::Key;
        key.virtualKey = VK_SPACE;
        script.events.push_back(key);
        winhost::testing::UseScript(script);
    }

    // Declared before the slide, so that it is destroyed after it, in the same order as in Use.
    std::unique_ptr<SlideshowFixture> show;
    std::unique_ptr<Slide> slide;
};

// All different and none of them black, so a picture pixel left black on the screen is counted by
// Differences.
const std::vector<uint32_t> kSixteen = {
    Rgb(255, 100, 240), Rgb(10, 20, 30),  Rgb(227, 227, 227), Rgb(0, 255, 0),
    Rgb(200, 40, 90),   Rgb(90, 200, 40), Rgb(1, 2, 3),       Rgb(250, 250, 250),
    Rgb(128, 128, 0),   Rgb(0, 128, 128), Rgb(64, 32, 16),    Rgb(240, 230, 220),
    Rgb(12, 240, 77),   Rgb(100, 0, 200), Rgb(33, 66, 99),    Rgb(255, 255, 255)};

TEST_F(DisplayTest, OnAPaletteScreenTheFadeEndsInThePicturesOwnColours) {
    Use(MachineIni(640, 480, true));
    BmpPicture picture = Banded(200, 100, kSixteen);
    Slide* shown = ShowPicture(picture);
    // Centred: (640 - 200) / 2 = 220 and (480 - 100) / 2 = 190; right and bottom lie one past the
    // last pixel.
    EXPECT_EQ(shown->rect.left, 220);
    EXPECT_EQ(shown->rect.top, 190);
    EXPECT_EQ(shown->rect.right, 420);
    EXPECT_EQ(shown->rect.bottom, 290);
    EXPECT_EQ(Differences(picture, 220, 190), 0);
    ASSERT_NE(shown->logPalette, nullptr);
    EXPECT_EQ(shown->logPalette->palVersion, 0x300);
    EXPECT_EQ(shown->logPalette->palNumEntries, 16);
    // AnimatePalette changes only entries that carry this flag.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(shown->logPalette->palPalEntry[i].peFlags, PC_RESERVED);
    EXPECT_NE(shown->palette, nullptr);
}

TEST_F(DisplayTest, RemoveBlacksThePictureOutAtOnce) {
    Use(MachineIni(640, 480, true));
    Slide* shown = ShowPicture(Banded(200, 100, kSixteen));
    shown->Remove(show->window);
    std::vector<uint32_t> screen = winhost::ScreenRgb();
    // ASSERT ends the test at the first pixel that is not black, instead of reporting up to 307200
    // of them.
    for (uint32_t p : screen) ASSERT_EQ(p, 0u);
    EXPECT_EQ(shown->palette, nullptr);
    EXPECT_EQ(shown->logPalette, nullptr);
    // Once removed, the slide's rectangle is the whole screen and no longer the picture's place.
    EXPECT_EQ(shown->rect.left, 0);
    EXPECT_EQ(shown->rect.right, 640);
    EXPECT_EQ(shown->rect.bottom, 480);
}

TEST_F(DisplayTest, A256ColourPictureGets254EntriesAndTheRestTheirNearest) {
    Use(MachineIni(640, 480, true));
    std::vector<uint32_t> colours;
    for (int i = 0; i < 256; ++i) colours.push_back(Rgb(i, (i * 7) & 0xFF, 255 - i));
    // The last two colours are the ones left without entries. The second is (101, 188, 155), one
    // step of red away from entry 100, which is (100, 188, 155); entry 101 has green 195 and is
    // further off.
    colours[254] = colours[10];                      // exactly entry 10
    colours[255] = Rgb(101, (100 * 7) & 0xFF, 155);  // nearest to entry 100
    // Bands one pixel wide make the column number the colour index, so at(254) and at(255) below
    // read the two replaced colours.
    BmpPicture picture = Banded(256, 64, colours, 1);
    Slide* shown = ShowPicture(picture);
    ASSERT_NE(shown->logPalette, nullptr);
    EXPECT_EQ(shown->logPalette->palNumEntries, 254);
    std::vector<uint32_t> screen = winhost::ScreenRgb();
    int top = shown->rect.top, left = shown->rect.left;
    auto at = [&](int x) { return screen[static_cast<size_t>(top + 5) * 640 + left + x]; };
    EXPECT_EQ(at(3), colours[3]);
    EXPECT_EQ(at(253), colours[253]);
    EXPECT_EQ(at(254), colours[10]);
    EXPECT_EQ(at(255), colours[100]);
}

TEST_F(DisplayTest, AKeyDuringTheFadeLeavesTheColoursAtTheFirstStep) {
    Use(MachineIni(640, 480, true));
    // The key is due after 1 ms, so the fade finds it early and goes no further.
    PressKeyIn(1);
    BmpPicture picture = Banded(100, 50, {Rgb(255, 100, 240), Rgb(230, 227, 226)});
    Slide* shown = ShowPicture(picture);
    std::vector<uint32_t> screen = winhost::ScreenRgb();
    int top = shown->rect.top, left = shown->rect.left;
    // The expected values are the picture's channels less 226, stopped at zero: 255, 100, 240
    // gives 29, 0, 14, and in the second band, 8 pixels on, 230, 227, 226 gives 4, 1, 0.
    EXPECT_EQ(screen[static_cast<size_t>(top) * 640 + left], Rgb(29, 0, 14));
    EXPECT_EQ(screen[static_cast<size_t>(top) * 640 + left + 8], Rgb(4, 1, 0));
    EXPECT_NE(inputPending, 0);
}

TEST_F(DisplayTest, OnATrueColourScreenThePictureIsDrawnDirectly) {
    Use(MachineIni(640, 480, false));
    BmpPicture picture = Banded(200, 100, kSixteen);
    Slide* shown = ShowPicture(picture);
    EXPECT_EQ(Differences(picture, 220, 190), 0);
    EXPECT_EQ(shown->logPalette, nullptr);
    EXPECT_EQ(shown->palette, nullptr);
    shown->Remove(show->window);
    // Remove widens the rectangle here too, though there is no palette to give up.
    EXPECT_EQ(shown->rect.right, 640);
}

TEST_F(DisplayTest, APictureLargerThanTheScreenIsCentredWithNegativeOffsets) {
    Use(MachineIni(640, 480, false));
    BmpPicture picture = TrueColour(800, 600, 16);
    Slide* shown = ShowPicture(picture);
    // Half the surplus falls off each side: (640 - 800) / 2 = -80 and (480 - 600) / 2 = -60. The
    // rectangle keeps the full 800 x 600, while Differences compares the part on the screen.
    EXPECT_EQ(shown->rect.left, -80);
    EXPECT_EQ(shown->rect.top, -60);
    EXPECT_EQ(shown->rect.right, 720);
    EXPECT_EQ(shown->rect.bottom, 540);
    EXPECT_EQ(Differences(picture, -80, -60), 0);
}

// Counts white pixels in a band of rows.
int WhiteIn(int x0, int x1, int y0, int y1) {
    // Rows are taken as 640 pixels long, so this serves 640-pixel screens alone. Negative starts
    // are clamped to 0, but the ends are not, and callers must keep them on the screen.
    std::vector<uint32_t> screen = winhost::ScreenRgb();
    int white = 0;
    for (int y = std::max(y0, 0); y < y1; ++y)
        for (int x = std::max(x0, 0); x < x1; ++x)
            white += screen[static_cast<size_t>(y) * 640 + x] == 0xFFFFFF;
    return white;
}

TEST_F(DisplayTest, TheTextLineSitsAboveThePictureOrAtTheCorner) {
    Use(MachineIni(640, 480, false));
    show->Start({});
    theSettings->ShowFileName = 1;
    // One dark blue throughout, so white pixels can come only from the text.
    BmpPicture small = Banded(200, 100, {Rgb(0, 0, 80)});
    Slide* shown = ShowPicture(small);
    int h = theScheduler->textHeight;
    // The text may run past the picture's right edge, so the strip counted reaches from the
    // picture's left edge to the edge of the screen.
    EXPECT_GT(WhiteIn(220, 640, 190 - h, 190), 20);
    EXPECT_EQ(WhiteIn(0, 640, 0, 190 - h), 0);
    shown->Remove(show->window);

    Use(MachineIni(640, 480, false));
    show->Start({});
    theSettings->ShowFileName = 1;
    BmpPicture large = Banded(800, 600, {Rgb(0, 0, 80)});
    ShowPicture(large, "LARGE.BMP");
    // This picture's top is at -60, which leaves no room above it; the text lies over the picture,
    // in the screen's top left corner.
    EXPECT_GT(WhiteIn(0, 320, 0, h), 20);
}

TEST_F(DisplayTest, WipesAlternateAndTakeFortyMillisecondsAStep) {
    Use(MachineIni(640, 480, false));
    show->Start({});
    theSettings->Transitions = 1;
    BmpPicture picture = TrueColour(640, 480, 8);
    ASSERT_EQ(theSettings->nextWipe, 1);
    DWORD before = GetTickCount();
    ShowPicture(picture);
    DWORD vertical = GetTickCount() - before;
    EXPECT_EQ(theSettings->nextWipe, 2);
    EXPECT_EQ(Differences(picture, 0, 0), 0);
    // 640 columns in 16 steps are 40 columns a step. The upper limit leaves less than one step for
    // loading and everything else; the 480 rows below take 12 steps in the same way.
    EXPECT_GE(vertical, 16u * 40u);
    EXPECT_LT(vertical, 17u * 40u);

    before = GetTickCount();
    ShowPicture(picture, "SECOND.BMP");
    DWORD horizontal = GetTickCount() - before;
    EXPECT_EQ(theSettings->nextWipe, 1);
    EXPECT_EQ(Differences(picture, 0, 0), 0);
    EXPECT_GE(horizontal, 12u * 40u);
    EXPECT_LT(horizontal, 13u * 40u);
}

// Between its steps the wipe reads the clock in a loop that does nothing else: on the real
// clock those reads wait for the next millisecond, so the wipe leaves the core idle.
TEST_F(DisplayTest, TheWipesClockLoopWaitsOnTheRealClock) {
    Use(MachineIni(64, 48, false));
    show->Start({});
    theSettings->Transitions = 1;
    // From here on time really passes, so the small screen keeps the test short: the wipe has few
    // steps to make.
    winhost::ClockSetVirtual(false);
    uint64_t before = winhost::testing::IdleWaits();
    ShowPicture(TrueColour(64, 48, 8));
    // Each 40 ms step waits in most of its milliseconds.
    EXPECT_GE(winhost::testing::IdleWaits() - before, 20u);
}

TEST_F(DisplayTest, TheHorizontalWipeCopiesEachBandFromItsOwnRows) {
    // None is a multiple of the 40 rows a step covers, and 10 is shorter than a single strip of
    // 20.
    for (int height : {470, 455, 30, 10, 333}) {
        SCOPED_TRACE(height);
        Use(MachineIni(640, 480, false));
        show->Start({});
        theSettings->Transitions = 1;
        theSettings->nextWipe = 2;
        // Bands of 3 rows in 16 colours repeat after 48 rows, so a strip copied from 20 or 40 rows
        // away shows wrong colours.
        BmpPicture picture = Banded(300, height, kSixteen, 3, true);
        Slide* shown = ShowPicture(picture);
        EXPECT_EQ(Differences(picture, shown->rect.left, shown->rect.top), 0);
    }
}

TEST_F(DisplayTest, TheVerticalWipeCoversOddWidths) {
    // 650 is wider than the screen and starts at -5, 41 is one column more than a full step, and
    // 10 is narrower than one strip. A new machine starts with wipe 1, the vertical one, so it is
    // not set here.
    for (int width : {650, 30, 10, 333, 41}) {
        SCOPED_TRACE(width);
        Use(MachineIni(640, 480, false));
        show->Start({});
        theSettings->Transitions = 1;
        BmpPicture picture = Banded(width, 50, kSixteen, 5);
        Slide* shown = ShowPicture(picture);
        EXPECT_EQ(Differences(picture, shown->rect.left, shown->rect.top), 0);
    }
}

TEST_F(DisplayTest, APictureLargerThanTheScreenIsWipedInWhole) {
    for (int wipe : {1, 2}) {
        SCOPED_TRACE(wipe);
        Use(MachineIni(640, 480, true));
        show->Start({});
        theSettings->Transitions = 1;
        theSettings->nextWipe = static_cast<int16_t>(wipe);
        // Strips and bands that fall off the screen draw nothing; the wipe goes on past them.
        BmpPicture picture = Banded(800, 600, kSixteen, 7, wipe == 2);
        ShowPicture(picture);
        EXPECT_EQ(Differences(picture, -80, -60), 0);
    }
}

TEST_F(DisplayTest, AKeyDuringAWipeLeavesItPartlyDrawn) {
    Use(MachineIni(640, 480, false));
    show->Start({});
    theSettings->Transitions = 1;
    PressKeyIn(100);
    BmpPicture picture = TrueColour(640, 480, 8);
    ShowPicture(picture);
    EXPECT_NE(inputPending & QS_KEY, 0);
    // At 40 ms a step, about 100 ms allow two or three of the 16 steps, so well over half of the
    // screen is still without the picture.
    int differ = Differences(picture, 0, 0);
    EXPECT_GT(differ, 640 * 480 / 2);
    EXPECT_LT(differ, 640 * 480);
    // A wipe that was broken off still hands the turn to the other kind.
    EXPECT_EQ(theSettings->nextWipe, 2);
}

TEST(WipePartner, InterleavesTheStrips) {
    struct Case {
        int16_t length, start;
    } cases[] = {{640, 620}, {480, 460}, {600, 580}, {650, 620}, {660, 620},
                 {30, 20},   {20, -20},  {10, -20},  {0, -20}};
    // The result is the largest number of the form 40k + 20 that is below the length: 620 for 650,
    // and still 620 for 660, since 660 itself is not below. Lengths of 20 or less give -20, which
    // is off the picture.
    for (const Case& c : cases) EXPECT_EQ(WipePartnerStart(c.length), c.start) << c.length;
}

TEST(FitToScreen, FollowsTheTable) {
    struct Case {
        int16_t screen;
        int32_t width, height;
        float scale;
        int16_t x, y;
    } cases[] = {
        {640, 768, 512, 1.0f, -64, 0},   {800, 768, 512, 1.27f, -88, 0},
        {1024, 768, 512, 1.6f, -102, 0}, {1280, 768, 512, 2.0f, -128, 0},
        {1152, 768, 512, 1.0f, 0, 0},    {640, 512, 768, 0.61f, 161, 0},
        {640, 400, 768, 1.0f, 7, 9},     {800, 512, 768, 1.0f, 144, 9},
        {1024, 512, 768, 1.0f, 256, 9},  {1280, 512, 768, 1.34f, 296, 0},
        {1152, 512, 768, 1.0f, 7, 9},
    };
    for (const Case& c : cases) {
        // 7 and 9 are the place passed in; where they come back, the table left that coordinate
        // alone. At 800 pixels a 512 x 768 picture gets x = (800 - 512) / 2 = 144 but keeps y = 9.
        FitPlacement place = FitToScreenPlacement(c.screen, c.width, c.height, 7, 9);
        EXPECT_FLOAT_EQ(place.scale, c.scale) << c.screen << " " << c.width;
        EXPECT_EQ(place.x, c.x) << c.screen << " " << c.width;
        EXPECT_EQ(place.y, c.y) << c.screen << " " << c.width;
    }
}

TEST_F(DisplayTest, ThroughTheFitTableAt800PixelsALandscapePictureIsStretched) {
    Use(MachineIni(800, 600, false));
    show->Start({});
    theSettings->FitToScreen = 1;
    theSettings->photoCdPicture = 1;
    // Bands 64 pixels wide: the stretched picture shows band k from x = -88 + k * 64 * 1.27.
    BmpPicture picture = Banded(768, 512, kSixteen, 64);
    ShowPicture(picture);
    std::vector<uint32_t> screen = winhost::ScreenRgb();
    auto at = [&](int x, int y) { return screen[static_cast<size_t>(y) * 800 + x]; };
    // Source x is (screen x + 88) / 1.27: 88 / 1.27 is about 69, in band 1, which spans 64 to 127.
    // The three points lie several pixels inside their bands, so rounding in the stretch does not
    // change the colour.
    EXPECT_EQ(at(0, 0), kSixteen[1]);           // source x about 69
    EXPECT_EQ(at(120, 300), kSixteen[2]);       // source x about 164
    EXPECT_EQ(at(799, 600 - 1), kSixteen[10]);  // the 649 rows cover the screen; source x about 698
}

TEST_F(DisplayTest, At640PixelsA768PixelPictureIsCentredNotFitted) {
    Use(MachineIni(640, 480, false));
    show->Start({});
    theSettings->FitToScreen = 1;
    theSettings->photoCdPicture = 1;
    BmpPicture picture = Banded(768, 512, kSixteen, 4, true);
    Slide* shown = ShowPicture(picture);
    EXPECT_EQ(shown->rect.left, -64);
    // (480 - 512) / 2 = -16 is plain centring; the fit table would give y = 0. The bands of 4 rows
    // make a shift of 16 rows show up in Differences.
    EXPECT_EQ(shown->rect.top, -16);
    EXPECT_EQ(Differences(picture, -64, -16), 0);
}

TEST_F(DisplayTest, ATrueColourPictureOnAPaletteScreenShowsInItsOwnColours) {
    Use(MachineIni(640, 480, true));
    BmpPicture few = TrueColour(120, 90, 6);  // 6 x 6 x 6 = 216 colours at most
    Slide* shown = ShowPicture(few);
    ASSERT_NE(shown->logPalette, nullptr);
    EXPECT_LE(shown->logPalette->palNumEntries, 254);
    // At most 216 colours fit into 254 entries, so an exact match can be asked for.
    EXPECT_EQ(Differences(few, shown->rect.left, shown->rect.top), 0);
}

TEST_F(DisplayTest, ATrueColourPictureWithManyColoursGetsAChosenPalette) {
    Use(MachineIni(640, 480, true));
    // 64 steps of red by 64 of green are 4096 pairs before blue is counted, far more than the
    // palette can hold, so the test measures closeness instead of equality.
    BmpPicture many = TrueColour(256, 256, 64);
    Slide* shown = ShowPicture(many);
    ASSERT_NE(shown->logPalette, nullptr);
    EXPECT_EQ(shown->logPalette->palNumEntries, 254);
    std::vector<uint32_t> screen = winhost::ScreenRgb();
    double error = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            uint32_t got =
                screen[static_cast<size_t>(y + shown->rect.top) * 640 + x + shown->rect.left];
            uint32_t want = PixelOf(many, x, y);
            for (int shift : {0, 8, 16})
                error += std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF));
        }
    // The mean error per channel, over three channels of 256 x 256 pixels, on a scale of 0 to 255.
    EXPECT_LT(error / (256.0 * 256.0 * 3.0), 12.0);
}

}  // namespace
