// The loader of today's formats through the picture library: files in every layout Pillow
// and ImageMagick write decode as those tools read them (JPEG within a documented
// tolerance), camera orientations come out upright, large pictures are decoded to fit the
// screen, and no bad or cut-off file gets further than the failed state.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "common/saver_globals.h"
#include "imaging/decoded_picture.h"
#include "imaging/photo_cd_loader.h"
#include "picture_tools.h"
#include "settings/settings.h"

#include <winhost/input.h>

namespace imaging_test {
namespace {

// A picture reduced to fit the screen, against Pillow's full-size reading reduced by
// averaging: JPEG's reduced inverse transforms, libwebp's scaler and the library's own
// averaging each weigh the pixels a little differently from an exact box, so a pixel may
// differ by this much at a sharp edge, and the picture on the whole by this mean.
constexpr int kFittedLargestDifference = 40;
constexpr double kFittedMeanDifference = 2.5;

// The settings the loader reads and writes, for the life of one test, with today's formats
// on, as a front-end run gives them.
struct SettingsInPlace {
    SettingsInPlace() {
        theSettings = new Settings;
        theSettings->TodaysFormats = 1;
    }
    ~SettingsInPlace() {
        delete theSettings;
        theSettings = nullptr;
    }
};

// Runs the fixture writer into drive C; returns the files it wrote.
std::vector<std::string> WriteFixtures(const PictureMachine& machine, const std::string& set) {
    std::string command = "/usr/bin/python3 '" WINHOST_SOURCE_DIR
                          "/tests/saver/imaging/today_formats.py' '" +
                          machine.HostPath("").string() + "' " + set + " > '" +
                          machine.HostPath("list.txt").string() + "'";
    RunTool(command);
    std::vector<uint8_t> bytes = machine.Read("list.txt");
    std::istringstream list(std::string(bytes.begin(), bytes.end()));
    std::vector<std::string> files;
    for (std::string name; list >> name;) files.push_back(name);
    return files;
}

// The slide's picture, checked for the decoded-picture form of a true-colour picture.
RgbPicture Loaded(const PictureMachine& machine, const std::string& name) {
    std::unique_ptr<Slide> slide = machine.Load(name);
    EXPECT_EQ(slide->state, SlideReady) << name;
    if (slide->state != SlideReady) return {};
    const BITMAPINFOHEADER& header = slide->info->bmiHeader;
    EXPECT_EQ(header.biBitCount, 24) << name;
    EXPECT_EQ(header.biClrUsed, 0u) << name;
    EXPECT_EQ(header.biSizeImage, RowStride(header.biWidth, 24) * header.biHeight) << name;
    EXPECT_EQ(GlobalSize(slide->bits), header.biSizeImage + 1024) << name;
    return SlidePixels(*slide);
}

RgbPicture Reference(const PictureMachine& machine, const std::string& name) {
    return ReadNetpbm(machine.HostPath(name + ".ref.ppm"));
}

TEST(LoadPicture, DecodesEveryLayoutTheToolsWriteAsTheyReadIt) {
    PictureMachine machine;
    SettingsInPlace settings;
    std::vector<std::string> files = WriteFixtures(machine, "layouts");
    ASSERT_GT(files.size(), 40u);
    for (const std::string& name : files)
        EXPECT_EQ(Difference(Loaded(machine, name), Reference(machine, name)), "") << name;
}

TEST(LoadPicture, TurnsEveryExifOrientationUpright) {
    PictureMachine machine;
    SettingsInPlace settings;
    std::vector<std::string> files = WriteFixtures(machine, "orientations");
    ASSERT_EQ(files.size(), 32u);  // eight orientations in four formats
    for (const std::string& name : files)
        EXPECT_EQ(Difference(Loaded(machine, name), Reference(machine, name)), "") << name;
}

// On the test machine's 640 x 480 screen; the photo stands upright before it is fitted.
TEST(LoadPicture, DecodesLargePicturesToFitTheScreen) {
    PictureMachine machine;
    SettingsInPlace settings;
    theSettings->photoCdPicture = 1;  // left by an earlier Photo CD slide
    std::vector<std::string> files = WriteFixtures(machine, "large");
    ASSERT_EQ(files.size(), 5u);
    for (const std::string& name : files) {
        RgbPicture ours = Loaded(machine, name), theirs = Reference(machine, name);
        ASSERT_EQ(ours.width, theirs.width) << name;
        ASSERT_EQ(ours.height, theirs.height) << name;
        int largest = 0;
        double total = 0;
        for (size_t i = 0; i < ours.rgb.size(); ++i) {
            int difference = std::abs(ours.rgb[i] - theirs.rgb[i]);
            largest = std::max(largest, difference);
            total += difference;
        }
        double mean = total / static_cast<double>(ours.rgb.size());
        EXPECT_LE(largest, kFittedLargestDifference) << name;
        EXPECT_LE(mean, kFittedMeanDifference) << name;
        std::printf("%s: %dx%d, largest difference %d, mean %.2f\n", name.c_str(), ours.width,
                    ours.height, largest, mean);
    }
    // Already fitted, so the display's table for Photo CD sizes does not scale it again.
    EXPECT_EQ(theSettings->photoCdPicture, 0);
}

// Files of these kinds that are cut short, or are not what their first bytes say, leave the
// slide failed; a sound file in a RIFF wrapper is no WebP picture. PNG, JPEG and WebP mark
// their end, so even the last byte is missed; a TIFF has no end mark and is cut earlier.
TEST(LoadPicture, BadOrCutShortFilesFailTheSlide) {
    PictureMachine machine;
    SettingsInPlace settings;
    WriteFixtures(machine, "layouts");
    const char* whole[] = {"p_rgb.png",    "m_interlaced.png",  "m_png64.png",
                           "p_420.jpg",    "p_progressive.jpg", "p_lossless.webp",
                           "p_lossy.webp", "p_animated.webp",   "p_rgb_tiff_lzw.tif",
                           "m_tiled.tif"};
    for (const char* name : whole) {
        std::vector<uint8_t> bytes = machine.Read(name);
        bool tiff = std::string(name).ends_with(".tif");
        for (size_t keep : {size_t(2), size_t(12), bytes.size() / 3, bytes.size() / 2,
                            tiff ? bytes.size() * 3 / 4 : bytes.size() - 1}) {
            machine.Write("CUT.PIC", std::vector<uint8_t>(bytes.begin(), bytes.begin() + keep));
            EXPECT_EQ(machine.Load("CUT.PIC")->state, SlideFailed) << name << " cut to " << keep;
        }
    }
    auto bytesOf = [](std::string text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    // A PNG header of 100000 x 100000 pixels (its checksum right) and nothing after it.
    std::vector<uint8_t> hugePng = {0x89, 'P', 'N',  'G',  13,  10,  26, 10, 0,    0,
                                    0,    13,  'I',  'H',  'D', 'R', 0,  1,  0x86, 0xA0,
                                    0,    1,   0x86, 0xA0, 8,   2,   0,  0,  0};
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 12; i < hugePng.size(); ++i) {
        crc ^= hugePng[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int shift : {24, 16, 8, 0}) hugePng.push_back(uint8_t(crc >> shift));
    const std::vector<uint8_t> made[] = {
        bytesOf(std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(28, '\0')),
        bytesOf(std::string("II*\0\x08\0\0\0", 8) + std::string(40, '\x7f')),
        bytesOf(std::string("MM\0*\0\0\0\x08", 8) + std::string(40, '\0')),
        bytesOf("\xff\xd8\xff"),
        bytesOf(std::string("\xff\xd8\xff\xe0", 4) + std::string(200, '\xa5')),
        hugePng,
    };
    for (const std::vector<uint8_t>& bytes : made) {
        machine.Write("MADE.PIC", bytes);
        EXPECT_EQ(machine.Load("MADE.PIC")->state, SlideFailed) << bytes.size() << " bytes";
    }
}

// A front-end run whose caption names the photo's words has them read with the picture,
// through the library's own call, from a JPEG's EXIF, a PNG's text and a HEIC file's EXIF
// item; a classic run, or a caption that names none, reads none.
TEST(LoadPicture, ThePhotosWordsComeWithItWhereTheCaptionNamesThem) {
    PictureMachine machine;
    SettingsInPlace settings;
    const std::string c = machine.HostPath("").string();
    RunTool("cd '" + c +
            "' && /usr/bin/python3 -c \"from PIL import Image; from PIL.PngImagePlugin import "
            "PngInfo; e = Image.Exif(); e[271] = 'Apple'; e[272] = 'iPhone 12'; "
            "e[270] = 'Fjord'; e[0x8769] = {36867: '2025:06:01 09:30:00'}; "
            "i = Image.new('RGB', (200, 150), (40, 90, 160)); "
            "i.save('W.JPG', quality=95, exif=e.tobytes()); p = PngInfo(); "
            "p.add_itxt('Title', 'Strand \\u00e5'); i.save('W.PNG', pnginfo=p)\" && "
            "heif-enc -q 60 W.JPG -o W.HEI > /dev/null 2>&1");
    struct Case {
        const char* file;
        const char* caption;
        bool frontEnd;
        PictureText text;
    } cases[] = {
        {"W.JPG",
         "{date} {camera} {title}",
         true,
         {"2025-06-01 09:30:00", "Apple iPhone 12", "Fjord"}},
        {"W.HEI", "{camera}", true, {"2025-06-01 09:30:00", "Apple iPhone 12", "Fjord"}},
        {"W.PNG", "{title}", true, {"", "", "Strand \xC3\xA5"}},
        {"W.JPG", "{path}", true, {}},
        {"W.JPG", "{title}", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.caption);
        theSettings->ShowFileName = 1;
        lstrcpy(theSettings->more.caption, c.caption);
        frontEndFolders = c.frontEnd ? "C:\\" : nullptr;
        std::unique_ptr<Slide> slide = machine.Load(c.file);
        frontEndFolders = nullptr;
        ASSERT_EQ(slide->state, SlideReady);
        EXPECT_EQ(slide->text.dateTaken, c.text.dateTaken);
        EXPECT_EQ(slide->text.camera, c.text.camera);
        EXPECT_EQ(slide->text.title, c.text.title);
    }
}

// On a Photo CD disc only Photo CD pictures are shown, as with the other formats.
TEST(LoadPicture, PhotoDiscInTheDriveSkipsThem) {
    PictureMachine machine;
    SettingsInPlace settings;
    WriteFixtures(machine, "orientations");
    theSettings->photoDiscInDrive = 1;
    for (const char* name : {"o1.jpg", "o1.png", "o1.webp", "o1.tif"})
        EXPECT_EQ(machine.Load(name)->state, SlideFailed) << name;
}

// A key pressed while a photo decodes stops the decode: the half-made picture is not shown,
// and the queue's answer is left in inputPending for the close path.
TEST(LoadPicture, InputStopsTheDecodeAndFailsTheSlide) {
    PictureMachine machine;
    SettingsInPlace settings;
    WriteFixtures(machine, "large");
    PreparePhotoCdCallback(nullptr);
    GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON);  // nothing new before the key
    inputPending = 0;
    winhost::InjectKey(VK_SPACE, true);
    EXPECT_EQ(machine.Load("wide.png")->state, SlideFailed);
    EXPECT_EQ(inputPending & QS_KEY, QS_KEY);
    inputPending = 0;
    EXPECT_EQ(machine.Load("wide.png")->state, SlideReady);  // nothing new since
}

// Allocations after the slide's name: the header block, then the pixel block.
TEST(LoadPicture, MemoryShortageGivesNoMemory) {
    PictureMachine machine;
    SettingsInPlace settings;
    WriteFixtures(machine, "orientations");
    for (int failing : {2, 3}) {
        winhost::testing::FailAllocation(failing);
        std::unique_ptr<Slide> slide = machine.Load("o6.jpg");
        winhost::testing::FailAllocation(0);
        EXPECT_EQ(slide->state, SlideNoMemory) << failing;
        EXPECT_EQ(slide->bits, nullptr) << failing;
    }
}

// A picture stored as one compressed strip of 16384 x 16384 (under a megabyte on disk) is
// read in one pass with the memory of a few rows: the child's address space is bounded well
// below one decoded strip (768 MiB), and its alarm ends a decode that goes over the strip
// again for each band. The sanitizers reserve address space no limit can bound.
TEST(LoadPicture, ASingleHugeCompressedStripIsReadInOnePass) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer build reserves more address space than the bound";
#else
    PictureMachine machine;
    SettingsInPlace settings;
    constexpr uint32_t kSide = 16384;
    const std::filesystem::path file = machine.HostPath("BIG.TIF");
    TIFF* out = TIFFOpen(file.c_str(), "w");
    ASSERT_NE(out, nullptr);
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, kSide);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, kSide);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, kSide);
    std::vector<uint8_t> row(size_t(kSide) * 3);
    for (uint32_t x = 0; x < kSide; ++x)
        row[x * 3] = 200, row[x * 3 + 1] = 100, row[x * 3 + 2] = 50;
    for (uint32_t y = 0; y < kSide; ++y) ASSERT_EQ(TIFFWriteScanline(out, row.data(), y, 0), 1);
    TIFFClose(out);
    ASSERT_LT(std::filesystem::file_size(file), 1u << 20);

    pid_t child = fork();
    if (child == 0) {
        alarm(60);
        struct rlimit bound = {768u << 20, 768u << 20};
        setrlimit(RLIMIT_AS, &bound);
        RgbPicture shown = Loaded(machine, "BIG.TIF");
        bool right =
            !shown.rgb.empty() && shown.rgb[0] == 200 && shown.rgb[1] == 100 && shown.rgb[2] == 50;
        _exit(right ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
#endif
}

}  // namespace
}  // namespace imaging_test
