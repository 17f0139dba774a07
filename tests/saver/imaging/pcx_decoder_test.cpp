// The PCX decoder: files from three independent encoders decode pixel for pixel as their
// own readers see them (where the program's colour rules agree with theirs), and files
// built byte by byte show the edge cases.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/pcx_decoder.h"
#include "picture_tools.h"

#include <winhost/input.h>

#include "common/saver_globals.h"

namespace imaging_test {
namespace {

// A PCX file built field by field. `scanlines` are the raw bytes of each row (bytes per line
// times planes), run-length coded here.
struct PcxFixture {
    int version = 5;
    int bitsPerPixel = 8;
    int planes = 1;
    int xmin = 0, ymin = 0, xmax = 3, ymax = 1;
    int bytesPerLine = 4;
    std::vector<uint8_t> headerPalette = std::vector<uint8_t>(48, 0);
    std::vector<std::vector<uint8_t>> scanlines;
    std::vector<uint8_t> paletteBlock;  // 769 bytes when set
    std::vector<uint8_t> rawData;       // used instead of coding the scanlines when set

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out = {10, uint8_t(version), 1, uint8_t(bitsPerPixel)};
        Put16(out, uint16_t(xmin));
        Put16(out, uint16_t(ymin));
        Put16(out, uint16_t(xmax));
        Put16(out, uint16_t(ymax));
        Put16(out, 72);
        Put16(out, 72);
        out.insert(out.end(), headerPalette.begin(), headerPalette.end());
        out.push_back(0);
        out.push_back(uint8_t(planes));
        Put16(out, uint16_t(bytesPerLine));
        out.resize(128, 0);
        if (!rawData.empty()) {
            out.insert(out.end(), rawData.begin(), rawData.end());
        } else {
            for (const auto& line : scanlines) {
                for (size_t i = 0; i < line.size();) {
                    size_t run = 1;
                    while (i + run < line.size() && line[i + run] == line[i] && run < 63) ++run;
                    if (run > 1 || line[i] >= 0xC0) out.push_back(uint8_t(0xC0 | run));
                    out.push_back(line[i]);
                    i += run;
                }
            }
        }
        out.insert(out.end(), paletteBlock.begin(), paletteBlock.end());
        return out;
    }
};

const uint8_t kDefault16[16][3] = {
    {0, 0, 0},      {255, 0, 0},     {0, 255, 0},    {255, 255, 0},   {0, 0, 255}, {255, 0, 255},
    {0, 255, 255},  {255, 255, 255}, {255, 85, 85},  {85, 85, 85},    {0, 170, 0}, {0, 0, 170},
    {255, 255, 85}, {255, 85, 255},  {85, 255, 255}, {255, 255, 255},
};

std::vector<uint8_t> Ramp(int entries) {
    std::vector<uint8_t> palette;
    for (int i = 0; i < entries; ++i)
        palette.insert(palette.end(), {uint8_t(i), uint8_t(i * 3), uint8_t(255 - i)});
    return palette;
}

RgbPicture ThroughTable(const std::vector<uint8_t>& indices, int width, int height,
                        const uint8_t (*table)[3]) {
    RgbPicture picture{width, height, {}};
    for (uint8_t i : indices) picture.rgb.insert(picture.rgb.end(), table[i], table[i] + 3);
    return picture;
}

// Every PCX layout Pillow, ImageMagick and netpbm write, each compared with the readers of
// the tools that read it. Pillow reads only some layouts; netpbm reads them all.
TEST(DecodePcx, MatchesIndependentReadersOnFilesTheyWrote) {
    PictureMachine machine;
    WriteTestPattern(machine.HostPath("base.png"), 67, 45);
    std::string base = "'" + machine.HostPath("base.png").string() + "'";
    auto path = [&](const std::string& name) {
        return "'" + machine.HostPath(name).string() + "'";
    };
    auto netpbm = [&](int colours, const std::string& options, const std::string& name) {
        return "/usr/bin/convert " + base + " -colors " + std::to_string(colours) +
               " ppm:- | ppmtopcx " + options + " 2>/dev/null > " + path(name);
    };
    auto pillow = [&](const std::string& expression, const std::string& name) {
        return "/usr/bin/python3 -c \"import sys; from PIL import Image; im = "
               "Image.open(sys.argv[1]); " +
               expression + ".save(sys.argv[2])\" " + base + " " + path(name);
    };
    struct Case {
        std::string name;
        std::string command;
        int bitsPerPixel, planes;  // as the tool wrote them
        uint16_t bitCount;         // as decoded
        bool pillowReads;
        // Pillow and ImageMagick show a 1-bit picture black and white whatever its header
        // palette says; the program shows the palette that a version 2 or later file gives,
        // as netpbm does. For those files only netpbm's reader is compared.
        bool paletteMonochrome = false;
    };
    const Case cases[] = {
        {"pbm2.pcx", netpbm(2, "", "pbm2.pcx"), 1, 1, 1, false, true},
        {"pbm4.pcx", netpbm(4, "", "pbm4.pcx"), 1, 2, 4, true},
        {"pbm8p3.pcx", netpbm(8, "-planes=3", "pbm8p3.pcx"), 1, 3, 4, false},
        {"pbm16.pcx", netpbm(16, "", "pbm16.pcx"), 1, 4, 4, true},
        {"pbm4packed.pcx", netpbm(4, "-packed", "pbm4packed.pcx"), 2, 1, 4, false},
        {"pbm16packed.pcx", netpbm(16, "-packed", "pbm16packed.pcx"), 4, 1, 4, false},
        {"pbm200.pcx", netpbm(200, "-8bit", "pbm200.pcx"), 8, 1, 8, true},
        {"pbm24.pcx", netpbm(256, "-24bit", "pbm24.pcx"), 8, 3, 24, true},
        {"im2.pcx", "/usr/bin/convert " + base + " -colors 2 " + path("im2.pcx"), 8, 1, 8, true},
        {"im256.pcx", "/usr/bin/convert " + base + " -colors 256 " + path("im256.pcx"), 8, 1, 8,
         true},
        {"im24.pcx", "/usr/bin/convert " + base + " -type truecolor " + path("im24.pcx"), 8, 3, 24,
         true},
        {"pilL.pcx", pillow("im.convert('L')", "pilL.pcx"), 8, 1, 8, true},
        {"pilP.pcx", pillow("im.quantize(16)", "pilP.pcx"), 8, 1, 8, true},
        {"pilRGB.pcx", pillow("im", "pilRGB.pcx"), 8, 3, 24, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunTool(c.command);
        std::vector<uint8_t> file = machine.Read(c.name);
        ASSERT_GE(file.size(), 128u);
        EXPECT_EQ(file[3], c.bitsPerPixel);
        EXPECT_EQ(file[65], c.planes);
        auto slide = machine.Load(c.name);
        ASSERT_EQ(slide->state, SlideReady);
        EXPECT_EQ(slide->info->bmiHeader.biBitCount, c.bitCount);
        RgbPicture ours = SlidePixels(*slide);
        EXPECT_EQ(Difference(ours, DecodeWithNetpbm(machine.HostPath(c.name))), "");
        if (c.paletteMonochrome) continue;
        EXPECT_EQ(Difference(ours, DecodeWithImageMagick(machine.HostPath(c.name))), "");
        if (c.pillowReads) {
            EXPECT_EQ(Difference(ours, DecodeWithPillow(machine.HostPath(c.name))), "");
        }
    }
}

// Pillow writes its two-colour pictures as version 2 with an all-black header palette. The
// program's rule reads that as "no palette" and shows 0 white and 1 black, where Pillow
// shows 0 black and 1 white: the picture comes out inverted against Pillow's, by design.
TEST(DecodePcx, MonochromeWithoutPaletteIsWhiteOnBlackInverse) {
    PictureMachine machine;
    WriteTestPattern(machine.HostPath("base.png"), 67, 45);
    RunTool(
        "/usr/bin/python3 -c \"import sys; from PIL import Image; "
        "Image.open(sys.argv[1]).convert('1').save(sys.argv[2])\" '" +
        machine.HostPath("base.png").string() + "' '" + machine.HostPath("mono.pcx").string() +
        "'");
    std::vector<uint8_t> file = machine.Read("mono.pcx");
    ASSERT_EQ(file[1], 2);
    auto slide = machine.Load("mono.pcx");
    ASSERT_EQ(slide->state, SlideReady);
    EXPECT_EQ(slide->info->bmiHeader.biBitCount, 1);
    EXPECT_EQ(slide->ColourCount(), 2u);
    RgbPicture theirs = DecodeWithPillow(machine.HostPath("mono.pcx"));
    for (uint8_t& v : theirs.rgb) v = uint8_t(255 - v);
    EXPECT_EQ(Difference(SlidePixels(*slide), theirs), "");
}

// Versions 0, 1 and 3 never take the header's palette, where the other readers do: those
// files show the default colours. Versions 2 and 4 take the palette as version 5 does.
TEST(DecodePcx, VersionDecidesWhetherTheHeaderPaletteCounts) {
    PictureMachine machine;
    WriteTestPattern(machine.HostPath("base.png"), 67, 45);
    RunTool("/usr/bin/convert '" + machine.HostPath("base.png").string() +
            "' -colors 16 ppm:- | ppmtopcx 2>/dev/null > '" + machine.HostPath("v5.pcx").string() +
            "'");
    std::vector<uint8_t> v5 = machine.Read("v5.pcx");
    ASSERT_EQ(v5[65], 4);
    auto reference = machine.Load("v5.pcx");
    ASSERT_EQ(reference->state, SlideReady);
    std::vector<uint8_t> indices = SlideIndices(*reference);
    for (int version : {0, 2, 3, 4}) {
        SCOPED_TRACE(version);
        std::vector<uint8_t> file = v5;
        file[1] = uint8_t(version);
        machine.Write("v.pcx", file);
        auto slide = machine.Load("v.pcx");
        ASSERT_EQ(slide->state, SlideReady);
        if (version == 0 || version == 3) {
            EXPECT_EQ(SlidePixels(*slide), ThroughTable(indices, 67, 45, kDefault16));
        } else {
            EXPECT_EQ(Difference(SlidePixels(*slide), DecodeWithNetpbm(machine.HostPath("v5.pcx"))),
                      "");
        }
    }
    // Version 1 never reaches the decoder: its first two bytes match no picture type.
    std::vector<uint8_t> one = v5;
    one[1] = 1;
    machine.Write("v1.pcx", one);
    EXPECT_EQ(machine.Load("v1.pcx")->state, SlideFailed);
}

TEST(DecodePcx, PaletteRules) {
    PictureMachine machine;
    struct Case {
        const char* what;
        PcxFixture fixture;
        uint32_t colours;
        std::vector<uint8_t> firstEntries;  // red, green, blue of entries 0 and 1
    };
    PcxFixture sixteen;
    sixteen.bitsPerPixel = 4;
    sixteen.bytesPerLine = 2;
    sixteen.scanlines = {{0x01, 0x23}, {0x45, 0x67}};
    sixteen.headerPalette = Ramp(16);
    PcxFixture allBlack2 = sixteen;
    allBlack2.version = 2;
    allBlack2.headerPalette.assign(48, 0);
    PcxFixture version3 = sixteen;
    version3.version = 3;
    PcxFixture with256;
    with256.scanlines = {{0, 1, 2, 3}, {4, 5, 6, 7}};
    with256.paletteBlock.push_back(12);
    for (uint8_t v : Ramp(256)) with256.paletteBlock.push_back(v);
    PcxFixture black256 = with256;
    std::fill(black256.paletteBlock.begin() + 1, black256.paletteBlock.end(), 0);
    PcxFixture mono;
    mono.bitsPerPixel = 1;
    mono.bytesPerLine = 2;
    mono.scanlines = {{0xF0, 0}, {0x0F, 0}};
    PcxFixture monoPalette = mono;
    monoPalette.headerPalette = Ramp(16);
    const Case cases[] = {
        {"16 colours, version 5, no 256-colour block", sixteen, 16, {0, 0, 255, 1, 3, 254}},
        {"version 2, all-black palette", allBlack2, 16, {0, 0, 0, 255, 0, 0}},
        {"version 3 with a palette", version3, 16, {0, 0, 0, 255, 0, 0}},
        {"256-colour block", with256, 256, {0, 0, 255, 1, 3, 254}},
        {"all-black 256-colour block", black256, 0, {0, 0, 0, 0, 0, 0}},
        {"monochrome without palette", mono, 2, {255, 255, 255, 0, 0, 0}},
        {"monochrome with palette", monoPalette, 2, {0, 0, 255, 1, 3, 254}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine.Write("pal.pcx", c.fixture.Bytes());
        auto slide = machine.Load("pal.pcx");
        ASSERT_EQ(slide->state, SlideReady);
        EXPECT_EQ(slide->ColourCount(), c.colours);
        EXPECT_EQ(slide->info->bmiHeader.biClrImportant, c.colours);
        const RGBQUAD* t = slide->info->bmiColors;
        EXPECT_EQ((std::vector<uint8_t>{t[0].rgbRed, t[0].rgbGreen, t[0].rgbBlue, t[1].rgbRed,
                                        t[1].rgbGreen, t[1].rgbBlue}),
                  c.firstEntries);
    }
}

// A 640-pixel 4-plane picture has 80 bytes per plane line and a 320-byte 4-bit row; each
// pixel is plane 0 + 2 x plane 1 + 4 x plane 2 + 8 x plane 3. Three planes make the same
// 4-bit, 16-colour form.
TEST(DecodePcx, BitPlanesBecomeFourBitPixels) {
    PictureMachine machine;
    for (int planes : {2, 3, 4}) {
        SCOPED_TRACE(planes);
        PcxFixture fixture;
        fixture.bitsPerPixel = 1;
        fixture.planes = planes;
        fixture.xmax = 639;
        fixture.ymax = 1;
        fixture.bytesPerLine = 80;
        fixture.headerPalette = Ramp(16);
        std::vector<uint8_t> expected;
        for (int row = 0; row < 2; ++row) {
            std::vector<uint8_t> line;
            for (int p = 0; p < planes; ++p)
                for (int b = 0; b < 80; ++b)
                    line.push_back(uint8_t((b * 37 + p * 91 + row * 13) & 0xFF));
            for (int x = 0; x < 640; ++x) {
                int index = 0;
                for (int p = 0; p < planes; ++p)
                    index |= ((line[p * 80 + x / 8] >> (7 - x % 8)) & 1) << p;
                expected.push_back(uint8_t(index));
            }
            fixture.scanlines.push_back(line);
        }
        machine.Write("planes.pcx", fixture.Bytes());
        auto slide = machine.Load("planes.pcx");
        ASSERT_EQ(slide->state, SlideReady);
        EXPECT_EQ(slide->info->bmiHeader.biBitCount, 4);
        EXPECT_EQ(slide->ColourCount(), 16u);
        EXPECT_EQ(slide->info->bmiHeader.biSizeImage, 2u * 320);
        EXPECT_EQ(SlideIndices(*slide), expected);
    }
}

TEST(ReadPcxRun, CountsValuesAndTheEndOfTheFile) {
    PictureMachine machine;
    machine.Write("runs.bin", {0xC3, 7, 5, 0xC0, 9, 0xFF, 0xBF, 0xC1});
    HFILE file = _lopen("C:\\RUNS.BIN", OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    CRTFILE* stream = _fdopen(file, "rb");
    ASSERT_NE(stream, nullptr);
    std::vector<std::pair<int, int>> runs;
    PcxRun run;
    while (ReadPcxRun(stream, &run)) runs.push_back({run.count, run.value});
    // 0xC1 at the very end lacks its value byte: that is the end of the file too.
    EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{3, 7}, {1, 5}, {0, 9}, {63, 0xBF}}));
    _fclose(stream);
}

TEST(DecodePcx, RunsAndScanlines) {
    PictureMachine machine;
    // 0xC0 is a run of 0 bytes: its value byte is consumed and nothing is written.
    PcxFixture zeroRun;
    zeroRun.rawData = {0xC0, 0x77, 1, 2, 3, 4, 0xC4, 9};
    machine.Write("zero.pcx", zeroRun.Bytes());
    auto zero = machine.Load("zero.pcx");
    ASSERT_EQ(zero->state, SlideReady);
    EXPECT_EQ(SlideIndices(*zero), (std::vector<uint8_t>{1, 2, 3, 4, 9, 9, 9, 9}));

    // Scanlines longer than the row (12 bytes per line for a 5-pixel, 8-byte row) are cut at
    // the row; the surplus never runs into the next row.
    PcxFixture longLines;
    longLines.xmax = 4;
    longLines.ymax = 2;
    longLines.bytesPerLine = 12;
    longLines.scanlines = {{1, 1, 1, 1, 1, 1, 1, 1, 7, 7, 7, 7},
                           {2, 2, 2, 2, 2, 2, 2, 2, 7, 7, 7, 7},
                           {3, 3, 3, 3, 3, 3, 3, 3, 7, 7, 7, 7}};
    machine.Write("long.pcx", longLines.Bytes());
    auto slide = machine.Load("long.pcx");
    ASSERT_EQ(slide->state, SlideReady);
    EXPECT_EQ(SlideIndices(*slide),
              (std::vector<uint8_t>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3}));
    const uint8_t* bits = static_cast<const uint8_t*>(GlobalLock(slide->bits));
    for (int i = 0; i < 3 * 8 + 30; ++i) EXPECT_NE(bits[i], 7) << i;
    GlobalUnlock(slide->bits);

    // A run that crosses the end of a scanline goes on in the next row.
    PcxFixture crossing;
    crossing.rawData = {0xC6, 5, 0xC2, 6};
    machine.Write("cross.pcx", crossing.Bytes());
    auto cross = machine.Load("cross.pcx");
    EXPECT_EQ(SlideIndices(*cross), (std::vector<uint8_t>{5, 5, 5, 5, 5, 5, 6, 6}));

    // Data that end early keep the rows decoded; the rest stay colour 0.
    PcxFixture truncated;
    truncated.xmax = 3;
    truncated.ymax = 3;
    truncated.rawData = {0xC4, 8, 0xC2, 9};
    machine.Write("short.pcx", truncated.Bytes());
    auto shortSlide = machine.Load("short.pcx");
    ASSERT_EQ(shortSlide->state, SlideReady);
    EXPECT_EQ(SlideIndices(*shortSlide),
              (std::vector<uint8_t>{8, 8, 8, 8, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // The same in a wide row, where runs are written in wide strokes: data that stop after a
    // run partway through the row leave nothing of those strokes behind it.
    PcxFixture wide;
    wide.xmax = 99;
    wide.ymax = 0;
    wide.bytesPerLine = 100;
    for (int i = 0; i < 10; ++i) wide.rawData.insert(wide.rawData.end(), {0xC4, 7});
    machine.Write("wide.pcx", wide.Bytes());
    auto wideSlide = machine.Load("wide.pcx");
    ASSERT_EQ(wideSlide->state, SlideReady);
    std::vector<uint8_t> expected(100, 0);
    std::fill(expected.begin(), expected.begin() + 40, 7);
    EXPECT_EQ(SlideIndices(*wideSlide), expected);
}

TEST(DecodePcx, UnusableHeadersFail) {
    PictureMachine machine;
    PcxFixture valid;
    valid.scanlines = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    struct Case {
        const char* what;
        PcxFixture fixture;
    };
    std::vector<Case> cases;
    auto with = [&](const char* what, auto change) {
        PcxFixture f = valid;
        change(f);
        cases.push_back({what, f});
    };
    with("xmax below xmin", [](PcxFixture& f) {
        f.xmin = 10;
        f.xmax = 2;
    });
    with("ymax below ymin", [](PcxFixture& f) {
        f.ymin = 5;
        f.ymax = 4;
    });
    with("most negative extent", [](PcxFixture& f) {
        f.xmin = 32767;
        f.xmax = -32768;
    });
    with("4 bits in 2 planes", [](PcxFixture& f) {
        f.bitsPerPixel = 4;
        f.planes = 2;
    });
    with("8 bits in 2 planes", [](PcxFixture& f) { f.planes = 2; });
    with("0 planes", [](PcxFixture& f) { f.planes = 0; });
    with("24 bits in 1 plane", [](PcxFixture& f) { f.bitsPerPixel = 24; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine.Write("bad.pcx", c.fixture.Bytes());
        auto slide = machine.Load("bad.pcx");
        EXPECT_EQ(slide->state, SlideFailed);
        EXPECT_EQ(slide->info, nullptr);
    }
    std::vector<uint8_t> header = valid.Bytes();
    header.resize(127);
    machine.Write("stub.pcx", header);
    EXPECT_EQ(machine.Load("stub.pcx")->state, SlideFailed);
}

// Only 8-bit pictures take the 256-colour block: the last 769 bytes of another layout that
// happen to start with 12 are picture data.
TEST(DecodePcx, PaletteBlockOnlyFor8BitPictures) {
    PictureMachine machine;
    PcxFixture mono;
    mono.bitsPerPixel = 1;
    mono.xmax = 7;
    mono.ymax = 0;
    mono.bytesPerLine = 1;
    mono.rawData.push_back(0x55);
    mono.rawData.push_back(12);
    mono.rawData.resize(1 + 769, 0x11);
    mono.rawData[1] = 12;
    machine.Write("mono.pcx", mono.Bytes());
    auto slide = machine.Load("mono.pcx");
    ASSERT_EQ(slide->state, SlideReady);
    EXPECT_EQ(slide->ColourCount(), 2u);
}

// Input during the decode stops it after the current scanline; unlike the GIF decoder this
// one leaves inputPending alone.
TEST(DecodePcx, InputStopsTheDecodeAfterTheCurrentRow) {
    PictureMachine machine;
    PcxFixture fixture;
    fixture.ymax = 2;
    fixture.scanlines = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}};
    machine.Write("keys.pcx", fixture.Bytes());
    GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON);
    inputPending = 0;
    winhost::InjectButton(0, true, 5, 5);
    auto slide = machine.Load("keys.pcx");
    ASSERT_EQ(slide->state, SlideReady);
    EXPECT_EQ(inputPending, 0);
    EXPECT_EQ(SlideIndices(*slide), (std::vector<uint8_t>{1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// The decoder asks its caller after every scanline but the last, and stops at the first yes
// with the rows before it kept.

TEST(DecodePcx, AsksAfterEveryRowButTheLastAndKeepsTheRowsBeforeAYes) {
    PictureMachine machine;
    PcxFixture fixture;
    fixture.ymax = 3;
    fixture.scanlines = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}};
    machine.Write("ask.pcx", fixture.Bytes());
    struct Case {
        int yes;  // 0: never
        std::vector<uint8_t> firsts;
        int questions;
    };
    for (const Case& c :
         {Case{1, {1, 0, 0, 0}, 1}, Case{3, {1, 2, 3, 0}, 3}, Case{0, {1, 2, 3, 4}, 3}}) {
        questionsAsked = 0;
        yesAtQuestion = c.yes;
        EXPECT_EQ(FirstByteOfEachRow("ask.pcx", DecodePcx, YesAtTheChosenQuestion), c.firsts)
            << "yes at question " << c.yes;
        EXPECT_EQ(questionsAsked, c.questions) << "yes at question " << c.yes;
    }
}

TEST(DecodePcx, MemoryShortageFails) {
    PictureMachine machine;
    PcxFixture fixture;
    fixture.scanlines = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    machine.Write("mem.pcx", fixture.Bytes());
    winhost::testing::FailAllocation(3);  // the name, info, then the pixel block
    auto slide = machine.Load("mem.pcx");
    winhost::testing::FailAllocation(0);
    EXPECT_EQ(slide->state, SlideFailed);
    EXPECT_EQ(slide->bits, nullptr);
    ASSERT_NE(slide->info, nullptr);
    EXPECT_EQ(slide->info->bmiHeader.biWidth, 4);
}

}  // namespace
}  // namespace imaging_test
