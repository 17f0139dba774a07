// HEIC and AVIF pictures through the picture library: files the HEVC and AV1 encoders write
// decode as their sources or libavif's own decoder say (lossy ones within a tolerance), every
// rotation and mirror they carry comes out upright exactly once, large ones are fitted to the
// screen, and bad or cut-off files leave the slide failed. A classic run's settings show none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "imaging/decoded_picture.h"
#include "picture_tools.h"
#include "piclib/piclib.h"
#include "settings/settings.h"

namespace imaging_test {
namespace {

struct TodaysFormatsOn {
    explicit TodaysFormatsOn(bool on = true) {
        theSettings = new Settings;
        theSettings->TodaysFormats = on ? 1 : 0;
    }
    ~TodaysFormatsOn() {
        delete theSettings;
        theSettings = nullptr;
    }
};

struct Fixture {
    std::string name;
    int largest;  // the largest difference of a sample allowed, and the mean
    double mean;
};

std::vector<Fixture> WriteFixtures(const PictureMachine& machine, const std::string& set) {
    RunTool("/usr/bin/python3 '" WINHOST_SOURCE_DIR "/tests/saver/imaging/heif_formats.py' '" +
            machine.HostPath("").string() + "' " + set + " > '" +
            machine.HostPath("list.txt").string() + "'");
    std::vector<uint8_t> bytes = machine.Read("list.txt");
    std::istringstream list(std::string(bytes.begin(), bytes.end()));
    std::vector<Fixture> files;
    for (Fixture f; list >> f.name >> f.largest >> f.mean;) files.push_back(f);
    return files;
}

RgbPicture Loaded(const PictureMachine& machine, const std::string& name) {
    std::unique_ptr<Slide> slide = machine.Load(name);
    EXPECT_EQ(slide->state, SlideReady) << name;
    if (slide->state != SlideReady) return {};
    EXPECT_EQ(slide->info->bmiHeader.biBitCount, 24) << name;
    return SlidePixels(*slide);
}

// Compares the slide's picture with the fixture's reference within its tolerance.
void ExpectLike(const PictureMachine& machine, const Fixture& f) {
    RgbPicture ours = Loaded(machine, f.name);
    RgbPicture theirs = ReadNetpbm(machine.HostPath(f.name + ".ref.ppm"));
    ASSERT_EQ(ours.width, theirs.width) << f.name;
    ASSERT_EQ(ours.height, theirs.height) << f.name;
    int largest = 0;
    double total = 0;
    for (size_t i = 0; i < ours.rgb.size(); ++i) {
        int difference = std::abs(ours.rgb[i] - theirs.rgb[i]);
        largest = std::max(largest, difference);
        total += difference;
    }
    double mean = total / static_cast<double>(ours.rgb.size());
    EXPECT_LE(largest, f.largest) << f.name;
    EXPECT_LE(mean, f.mean) << f.name;
    std::printf("%s: %dx%d, largest difference %d, mean %.2f\n", f.name.c_str(), ours.width,
                ours.height, largest, mean);
}

TEST(HeifPictures, DecodeAsTheirSourcesAndLibavifSay) {
    PictureMachine machine;
    TodaysFormatsOn settings;
    std::vector<Fixture> files = WriteFixtures(machine, "layouts");
    ASSERT_EQ(files.size(), 10u);
    for (const Fixture& f : files) ExpectLike(machine, f);
}

// Twelve turns and mirrors, and the EXIF orientation that phones write beside the rotation:
// turned once, by the rotation, never again by the EXIF tag.
TEST(HeifPictures, RotationAndMirrorTurnThemUprightOnce) {
    PictureMachine machine;
    TodaysFormatsOn settings;
    std::vector<Fixture> files = WriteFixtures(machine, "orientations");
    ASSERT_EQ(files.size(), 14u);
    for (const Fixture& f : files) ExpectLike(machine, f);
}

// On the test machine's 640 x 480 screen, whole pictures and thumbnails alike.
TEST(HeifPictures, LargePicturesAreFittedToTheScreen) {
    PictureMachine machine;
    TodaysFormatsOn settings;
    std::vector<Fixture> files = WriteFixtures(machine, "large");
    ASSERT_EQ(files.size(), 4u);
    for (const Fixture& f : files) ExpectLike(machine, f);
}

// Cut short anywhere, a box size past the file, a brand of video rather than a still picture,
// and a classic run's settings: the slide fails.
TEST(HeifPictures, BadCutShortOrClassicFail) {
    PictureMachine machine;
    TodaysFormatsOn settings;
    WriteFixtures(machine, "layouts");
    for (const char* name : {"h_q90.heic", "a_420.avif", "h_alpha.heic"}) {
        std::vector<uint8_t> bytes = machine.Read(name);
        for (size_t keep : {size_t(2), size_t(16), size_t(40), bytes.size() / 3, bytes.size() / 2,
                            bytes.size() - 1}) {
            machine.Write("CUT.PIC", std::vector<uint8_t>(bytes.begin(), bytes.begin() + keep));
            EXPECT_EQ(machine.Load("CUT.PIC")->state, SlideFailed) << name << " cut to " << keep;
        }
    }
    std::vector<uint8_t> bytes = machine.Read("a_420.avif");
    std::vector<uint8_t> video = bytes, oversized = bytes;
    // "ftypavif" with compatible brands avif mif1 miaf: all of them made a video's.
    for (size_t at = 8; at < 28; at += 4) std::copy_n("isom", 4, video.begin() + at);
    oversized[2] = 0x7F;  // the ftyp box said to run past the end of the file
    for (const auto& made : {video, oversized}) {
        machine.Write("MADE.PIC", made);
        EXPECT_EQ(machine.Load("MADE.PIC")->state, SlideFailed);
    }
    theSettings->TodaysFormats = 0;
    EXPECT_EQ(machine.Load("a_lossless.avif")->state, SlideFailed);
    EXPECT_EQ(machine.Load("h_lossless.heic")->state, SlideFailed);
    theSettings->TodaysFormats = 1;
    EXPECT_EQ(machine.Load("h_lossless.heic")->state, SlideReady);
}

// Headers larger than the decoder takes are refused as they are opened, before anything is
// decoded; a header of a plain size opens.
TEST(HeifPictures, PicturesTooLargeAreRefusedByTheirHeader) {
    PictureMachine machine;
    const struct {
        const char* file;
        int16_t opened;
    } cases[] = {
        {"heic-ispe-60000x60000.heic", PIC_ERR_TOO_LARGE},
        {"avif-ispe-9000x8000.avif", PIC_ERR_TOO_LARGE},
        {"heic-alpha-64x40.heic", PIC_OK},
    };
    for (const auto& c : cases) {
        std::ifstream in(std::string(WINHOST_SOURCE_DIR "/tests/saver/imaging/malformed/") + c.file,
                         std::ios::binary);
        machine.Write("OPENED.PIC", std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
        uint16_t image = 0;
        EXPECT_EQ(PICOPEN("C:\\OPENED.PIC", &image), c.opened) << c.file;
        if (image != 0) PICCLOSE(image);
    }
    // A video the .AVI pattern finds, larger than any picture file the library reads whole:
    // its first bytes turn it away before it is read.
    std::string riff("RIFF\0\0\0\0AVI LIST", 16);
    machine.Write("VIDEO.AVI", std::vector<uint8_t>(riff.begin(), riff.end()));
    std::filesystem::resize_file(machine.HostPath("VIDEO.AVI"), 300u << 20);
    uint16_t image = 0;
    EXPECT_EQ(PICOPEN("C:\\VIDEO.AVI", &image), PIC_ERR_NOT_A_PICTURE);
}

}  // namespace
}  // namespace imaging_test
