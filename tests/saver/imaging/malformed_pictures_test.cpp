// Pictures that hung, crashed or misdrew the saver, and pictures at the edges of what the
// loaders take, each kept as a file in malformed/: loaded, and when they load, shown on a
// palette screen and a true-colour screen by both wipes and through the fit table after a
// Photo CD picture, the ways that showed the faults.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <winhost/screen.h>
#include <winhost/script.h>
#include <winhost/testing_user.h>

#include "saver_fixture.h"

namespace {

using saver_test::MachineIni;
using saver_test::SlideshowFixture;

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(WINHOST_SOURCE_DIR) + "/tests/saver/imaging/malformed/" + name,
                     std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A key far later than any wipe of these pictures takes: a wipe that has not ended by then
// is stopped by it instead of hanging the test.
void KeyAfterTenMinutes() {
    winhost::Script script;
    winhost::ScriptEvent key;
    key.at = winhost::ClockNow() + 600000;
    key.kind = winhost::ScriptEvent::Kind::Key;
    key.virtualKey = VK_SPACE;
    script.events.push_back(key);
    winhost::testing::UseScript(script);
}

enum class Way { VerticalWipe, HorizontalWipe, FitAfterPhotoCd };

struct Case {
    const char* file;
    bool loads;
    // Loaded as a front-end run whose caption names the photo's own words, which are read
    // with it; none of them is readable in these files.
    bool wordsRead = false;
};

const Case kCases[] = {
    // Its vertical wipe stepped a 16-bit counter past 32,767 and never ended.
    {"wide-32765.gif", true},
    // Sides the display's 16-bit numbers cannot hold (the PCX one from -20,000 to 19,999).
    {"wide-40000.gif", false},
    {"wide-40000.pcx", false},
    {"wide-32768.bmp", false},
    // 2,080,047,149 x 1,623,195,650 pixels of run-length data in 426 bytes: it loaded, and its
    // fitted size overflowed the conversion to int.
    {"rle4-huge-dimensions.bmp", false},
    // Run-length pictures: a full 1280 x 1024 screen loads; one larger, decoded, than the
    // largest uncompressed bitmap the loader takes does not.
    {"rle8-full-screen-1280x1024.bmp", true},
    {"rle8-beyond-largest-2000x1200.bmp", false},
    // HEIC and AVIF: a photo with alpha loads and is shown; one cut off inside its picture
    // data, a box that runs past the end of the file, an `ftyp` box too short for its own
    // brand, and headers larger than the decoder takes (60000 x 60000, past libheif's sides;
    // 9000 x 8000, past the library's pixels) do not, and the large ones are never decoded.
    {"heic-alpha-64x40.heic", true},
    {"heic-cut-in-picture-data.heic", false},
    {"avif-meta-box-past-end.avif", false},
    {"heic-ftyp-shorter-than-its-brand.heic", false},
    {"heic-ispe-60000x60000.heic", false},
    {"avif-ispe-9000x8000.avif", false},
    // AV1 data the decoder refuses outright (libheif's glue then keeps 40 bytes of it).
    {"avif-av1-data-the-decoder-refuses.avif", false},
    // The photo's words: EXIF values whose counts and offsets lie past the block (one of
    // 0x7FFFFFF0 bytes, an XPTitle of 65,536, a directory that points at itself), and PNG
    // text chunks cut short (a tEXt without its NUL, an iTXt that ends after its keyword, an
    // XMP title never closed). The pictures load and show; their words are none.
    {"jpeg-exif-values-past-its-block.jpg", true, true},
    {"png-text-chunks-cut-short.png", true, true},
};

TEST(MalformedPictures, LoadOrFailAndWhatLoadsIsShownInFull) {
    for (const Case& c : kCases) {
        for (bool palette : {true, false}) {
            for (Way way : {Way::VerticalWipe, Way::HorizontalWipe, Way::FitAfterPhotoCd}) {
                SCOPED_TRACE(std::string(c.file) + (palette ? " palette" : " true colour") +
                             " way " + std::to_string(static_cast<int>(way)));
                SlideshowFixture show(MachineIni(800, 600, palette));
                show.Start({});
                theSettings->TodaysFormats = 1;  // as a front-end run gives it
                show.machine->WriteFile("drive_c/PICTURE", Fixture(c.file));
                if (c.wordsRead) {
                    frontEndFolders = "C:\\";
                    theSettings->ShowFileName = 1;
                    lstrcpy(theSettings->more.caption, "{date} \xC2\xB7 {camera} \xC2\xB7 {title}");
                }
                Slide slide("C:\\PICTURE");
                frontEndFolders = nullptr;
                ASSERT_EQ(slide.state, c.loads ? SlideReady : SlideFailed);
                EXPECT_EQ(slide.text.dateTaken + slide.text.camera + slide.text.title, "");
                if (!c.loads) break;

                theSettings->Transitions = way != Way::FitAfterPhotoCd;
                theSettings->nextWipe = way == Way::HorizontalWipe ? 2 : 1;
                theSettings->FitToScreen = way == Way::FitAfterPhotoCd;
                theSettings->photoCdPicture = way == Way::FitAfterPhotoCd;
                KeyAfterTenMinutes();
                inputPending = 0;
                slide.state = SlideShowing;
                slide.Show(show.window);
                EXPECT_EQ(inputPending, 0) << "the picture was still being drawn ten minutes on";
                if (way != Way::FitAfterPhotoCd) {
                    EXPECT_EQ(theSettings->nextWipe, way == Way::HorizontalWipe ? 1 : 2);
                }
                slide.state = SlideRemoved;
                slide.Remove(show.window);
            }
        }
    }
}

// The wide picture's every third column of its top row is white: the part of it on the
// screen is there whole after the vertical wipe.
TEST(MalformedPictures, TheWideGifIsWipedInAcrossTheWholeScreen) {
    SlideshowFixture show(MachineIni(800, 600, false));
    show.Start({});
    show.machine->WriteFile("drive_c/WIDE.GIF", Fixture("wide-32765.gif"));
    Slide slide("C:\\WIDE.GIF");
    ASSERT_EQ(slide.state, SlideReady);
    theSettings->Transitions = 1;
    theSettings->nextWipe = 1;
    KeyAfterTenMinutes();
    slide.state = SlideShowing;
    slide.Show(show.window);
    ASSERT_EQ(inputPending, 0);
    const int left = (800 - 32765) / 2, top = (600 - 2) / 2;
    ASSERT_EQ(slide.rect.left, left);
    std::vector<uint32_t> screen = winhost::ScreenRgb();
    int wrong = 0;
    for (int x = 0; x < 800; ++x) {
        uint32_t expected = (x - left) % 3 == 0 ? 0xFFFFFF : 0;
        if (screen[static_cast<size_t>(top) * 800 + x] != expected) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
