// LoadBmp: Windows bitmaps written by independent tools come out pixel for pixel as those
// tools' own readers see them; the limits and the hostile headers end in their states.
#include <gtest/gtest.h>

#include <cstring>

#include "picture_tools.h"

namespace imaging_test {
namespace {

// A bitmap file built field by field: 14-byte file header, a header of `headerSize` bytes
// (the 40-byte fields first), the colour table, then the pixel data.
struct BitmapFixture {
    int32_t width = 4;
    int32_t height = 2;
    uint16_t bitCount = 8;
    uint32_t compression = 0;
    uint32_t clrUsed = 0;
    uint32_t headerSize = 40;
    std::vector<uint8_t> table;   // RGBQUADs
    std::vector<uint8_t> pixels;  // as stored
    int64_t offBitsOverride = -1;

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out;
        uint32_t offBits = 14 + headerSize + uint32_t(table.size());
        if (offBitsOverride >= 0) offBits = uint32_t(offBitsOverride);
        out.push_back('B');
        out.push_back('M');
        Put32(out, offBits + uint32_t(pixels.size()));  // bfSize
        Put32(out, 0);                                  // reserved words
        Put32(out, offBits);
        Put32(out, headerSize);
        Put32(out, uint32_t(width));
        Put32(out, uint32_t(height));
        Put16(out, 1);  // planes
        Put16(out, bitCount);
        Put32(out, compression);
        Put32(out, uint32_t(pixels.size()));  // biSizeImage
        Put32(out, 2835);                     // 72 dpi
        Put32(out, 2835);
        Put32(out, clrUsed);
        Put32(out, 0);  // biClrImportant
        out.resize(14 + headerSize, 0);
        out.insert(out.end(), table.begin(), table.end());
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }
};

std::vector<uint8_t> GreyTable(int entries) {
    std::vector<uint8_t> table;
    for (int i = 0; i < entries; ++i) {
        uint8_t v = uint8_t(i * 255 / std::max(entries - 1, 1));
        table.insert(table.end(), {v, v, v, 0});
    }
    return table;
}

// Files that ImageMagick and Pillow wrote, in every depth and header form they write.
TEST(LoadBmp, MatchesPillowOnFilesOtherToolsWrote) {
    PictureMachine machine;
    WriteTestPattern(machine.HostPath("base.png"), 67, 45);
    struct Case {
        const char* name;
        std::string command;  // writes the file from base.png
        uint16_t bitCount;
        uint32_t headerSizeInFile;
    };
    std::string base = "'" + machine.HostPath("base.png").string() + "'";
    auto im = [&](const std::string& options, const char* format, const char* name) {
        return "/usr/bin/convert " + base + " -compress none " + options + " " + format + ":'" +
               machine.HostPath(name).string() + "'";
    };
    auto pillow = [&](const std::string& expression, const char* name) {
        return "/usr/bin/python3 -c \"import sys; from PIL import Image; im = "
               "Image.open(sys.argv[1]); " +
               expression + ".save(sys.argv[2])\" " + base + " '" +
               machine.HostPath(name).string() + "'";
    };
    const Case cases[] = {
        {"im1.bmp", im("-colors 2 -type palette", "BMP3", "im1.bmp"), 1, 40},
        {"im4.bmp", im("-colors 16 -type palette", "BMP3", "im4.bmp"), 4, 40},
        {"im8.bmp", im("-colors 200 -type palette", "BMP3", "im8.bmp"), 8, 40},
        {"im24.bmp", im("-type truecolor", "BMP3", "im24.bmp"), 24, 40},
        {"im8v5.bmp", im("-colors 100 -type palette", "BMP", "im8v5.bmp"), 8, 124},
        {"im24v5.bmp", im("-type truecolor", "BMP", "im24v5.bmp"), 24, 124},
        {"pil1.bmp", pillow("im.convert('1')", "pil1.bmp"), 1, 40},
        {"pilL.bmp", pillow("im.convert('L')", "pilL.bmp"), 8, 40},
        {"pilP.bmp", pillow("im.quantize(37)", "pilP.bmp"), 8, 40},
        {"pilRGB.bmp", pillow("im", "pilRGB.bmp"), 24, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& command = c.command;
        RunTool(command);
        std::vector<uint8_t> file = machine.Read(c.name);
        ASSERT_GE(file.size(), 18u);
        ASSERT_EQ(file[14], c.headerSizeInFile);
        ASSERT_EQ(file[30], 0) << "uncompressed";
        if (c.headerSizeInFile == 124) {
            // The 108-byte form is the 124-byte one without its last four fields (rendering
            // intent and colour profile): made from the same file, it must decode the same.
            std::vector<uint8_t> v4 = file;
            v4.erase(v4.begin() + 14 + 108, v4.begin() + 14 + 124);
            v4[14] = 108;
            uint32_t size = uint32_t(v4.size());
            uint32_t offBits = (v4[10] | v4[11] << 8 | v4[12] << 16 | v4[13] << 24) - 16;
            for (int i = 0; i < 4; ++i) {
                v4[2 + i] = uint8_t(size >> (8 * i));
                v4[10 + i] = uint8_t(offBits >> (8 * i));
            }
            machine.Write("v4.bmp", v4);
            auto slide = machine.Load("v4.bmp");
            ASSERT_EQ(slide->state, SlideReady);
            EXPECT_EQ(slide->info->bmiHeader.biSize, 40u);
            EXPECT_EQ(Difference(SlidePixels(*slide), DecodeWithPillow(machine.HostPath(c.name))),
                      "");
        }

        auto slide = machine.Load(c.name);
        ASSERT_EQ(slide->state, SlideReady);
        EXPECT_EQ(slide->info->bmiHeader.biSize, 40u);
        EXPECT_EQ(slide->info->bmiHeader.biBitCount, c.bitCount);
        EXPECT_EQ(slide->lockedBits, nullptr);
        EXPECT_EQ(Difference(SlidePixels(*slide), DecodeWithPillow(machine.HostPath(c.name))), "");
    }
}

// 16- and 32-bit bitmaps are widened to 24 bits through their colour masks: the usual masks
// without bit fields (Pillow's 32-bit files), the masks of the 124-byte header (ImageMagick's
// 5-6-5, 5-5-5 and alpha files), and masks after a 40-byte header.
TEST(LoadBmp, SixteenAndThirtyTwoBitsBecomeTwentyFourBits) {
    PictureMachine machine;
    WriteTestPattern(machine.HostPath("base.png"), 67, 45);
    std::string base = "'" + machine.HostPath("base.png").string() + "'";
    auto out = [&](const char* name) { return "'" + machine.HostPath(name).string() + "'"; };
    std::string convert = "/usr/bin/convert " + base;
    const struct {
        const char* name;
        std::string command;
        uint16_t bitCountInFile;
    } cases[] = {
        {"pil32.bmp",
         "/usr/bin/python3 -c \"import sys; from PIL import Image; "
         "Image.open(sys.argv[1]).convert('RGBA').save(sys.argv[2])\" " +
             base + " " + out("pil32.bmp"),
         32},
        {"im565.bmp", convert + " -define bmp:subtype=RGB565 BMP:" + out("im565.bmp"), 16},
        {"im555.bmp", convert + " -define bmp:subtype=RGB555 BMP:" + out("im555.bmp"), 16},
        {"im32.bmp",
         convert + " -alpha set -channel A -evaluate set 60% +channel BMP:" + out("im32.bmp"), 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunTool(c.command);
        std::vector<uint8_t> file = machine.Read(c.name);
        ASSERT_GE(file.size(), 54u);
        ASSERT_EQ(file[28], c.bitCountInFile);
        auto slide = machine.Load(c.name);
        ASSERT_EQ(slide->state, SlideReady);
        EXPECT_EQ(slide->info->bmiHeader.biBitCount, 24);
        EXPECT_EQ(slide->info->bmiHeader.biCompression, uint32_t(BI_RGB));
        EXPECT_EQ(slide->ColourCount(), 0u);
        EXPECT_EQ(Difference(SlidePixels(*slide), DecodeWithPillow(machine.HostPath(c.name))), "");
    }

    // 5-6-5 masks after a 40-byte header, rows top-down: red, green, blue and white.
    BitmapFixture masked;
    masked.bitCount = 16;
    masked.compression = 3;
    masked.width = 2;
    masked.height = -2;
    masked.table = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
    masked.pixels = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF};
    machine.Write("masked.bmp", masked.Bytes());
    auto slide = machine.Load("masked.bmp");
    ASSERT_EQ(slide->state, SlideReady);
    EXPECT_EQ(SlidePixels(*slide).rgb,
              (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}));
}

TEST(LoadBmp, RunLengthDataIsKeptAsItStands) {
    PictureMachine machine;
    WriteTestPattern(machine.HostPath("base.png"), 40, 30);
    for (const char* depth : {"16", "200"}) {
        SCOPED_TRACE(depth);
        RunTool("/usr/bin/convert '" + machine.HostPath("base.png").string() + "' -colors " +
                depth + " -type palette -compress RLE BMP3:'" +
                machine.HostPath("rle.bmp").string() + "'");
        std::vector<uint8_t> file = machine.Read("rle.bmp");
        uint32_t offBits = file[10] | file[11] << 8 | file[12] << 16 | file[13] << 24;
        uint32_t compression = file[30];
        ASSERT_TRUE(compression == BI_RLE4 || compression == BI_RLE8);

        auto slide = machine.Load("rle.bmp");
        ASSERT_EQ(slide->state, SlideReady);
        EXPECT_EQ(slide->info->bmiHeader.biCompression, compression);
        EXPECT_EQ(slide->info->bmiHeader.biSizeImage, file.size() - offBits);
        const uint8_t* bits = static_cast<const uint8_t*>(GlobalLock(slide->bits));
        EXPECT_EQ(std::memcmp(bits, file.data() + offBits, file.size() - offBits), 0);
        GlobalUnlock(slide->bits);
    }
}

TEST(LoadBmp, FileSizeLimitIsTwoMillionBytes) {
    PictureMachine machine;
    BitmapFixture fixture;
    fixture.bitCount = 24;
    fixture.width = 100;
    fixture.height = 100;
    fixture.pixels.assign(300 * 100, 0x5A);
    std::vector<uint8_t> file = fixture.Bytes();
    file.resize(2000000, 0);  // trailing bytes after the pixel data
    machine.Write("limit.bmp", file);
    EXPECT_EQ(machine.Load("limit.bmp")->state, SlideReady);
    file.push_back(0);
    machine.Write("over.bmp", file);
    auto over = machine.Load("over.bmp");
    EXPECT_EQ(over->state, SlideNoMemory);
    EXPECT_EQ(over->bits, nullptr);
}

TEST(LoadBmp, ColourCountRule) {
    PictureMachine machine;
    BitmapFixture eight;
    eight.table = GreyTable(256);
    eight.pixels = {0, 85, 170, 255, 1, 2, 3, 4};
    machine.Write("eight.bmp", eight.Bytes());
    auto slide = machine.Load("eight.bmp");
    ASSERT_EQ(slide->state, SlideReady);
    EXPECT_EQ(slide->ColourCount(), 256u);
    EXPECT_EQ(slide->info->bmiColors[255].rgbRed, 255);

    BitmapFixture truecolour;
    truecolour.bitCount = 24;
    truecolour.pixels.assign(12 * 2, 7);
    machine.Write("true.bmp", truecolour.Bytes());
    auto trueSlide = machine.Load("true.bmp");
    ASSERT_EQ(trueSlide->state, SlideReady);
    EXPECT_EQ(trueSlide->ColourCount(), 0u);
    EXPECT_EQ(LocalSize(trueSlide->info), 40u);  // no colour table at all
}

// The 12-byte header of the older form is not supported; this loader calls that a memory
// shortage, like the program it follows.
TEST(LoadBmp, CoreHeaderIsRefusedAsNoMemory) {
    PictureMachine machine;
    std::vector<uint8_t> file = {'B', 'M'};
    Put32(file, 14 + 12 + 6 + 4);
    Put32(file, 0);
    Put32(file, 14 + 12 + 6);
    Put32(file, 12);
    Put16(file, 2);  // width
    Put16(file, 1);  // height
    Put16(file, 1);
    Put16(file, 1);
    file.insert(file.end(), {0, 0, 0, 255, 255, 255, 0x40, 0, 0, 0});
    machine.Write("core.bmp", file);
    EXPECT_EQ(machine.Load("core.bmp")->state, SlideNoMemory);

    // The same from ImageMagick's writer of that form.
    WriteTestPattern(machine.HostPath("base.png"), 20, 10);
    RunTool("/usr/bin/convert '" + machine.HostPath("base.png").string() + "' BMP2:'" +
            machine.HostPath("os2.bmp").string() + "'");
    ASSERT_EQ(machine.Read("os2.bmp").at(14), 12);
    EXPECT_EQ(machine.Load("os2.bmp")->state, SlideNoMemory);
}

TEST(LoadBmp, TopDownRowsAreTurnedOver) {
    PictureMachine machine;
    BitmapFixture bottomUp;
    bottomUp.table = GreyTable(256);
    bottomUp.height = 3;
    bottomUp.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // bottom row first
    machine.Write("up.bmp", bottomUp.Bytes());
    BitmapFixture topDown = bottomUp;
    topDown.height = -3;
    topDown.pixels = {9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4};  // top row first
    machine.Write("down.bmp", topDown.Bytes());

    auto up = machine.Load("up.bmp");
    auto down = machine.Load("down.bmp");
    ASSERT_EQ(down->state, SlideReady);
    EXPECT_EQ(down->info->bmiHeader.biHeight, 3);
    EXPECT_EQ(SlideIndices(*down), SlideIndices(*up));
    EXPECT_EQ(SlideIndices(*down)[0], 9);
}

// A short file keeps what it has; the rows it lacks are colour 0.
TEST(LoadBmp, TruncatedPixelDataLeavesColourZero) {
    PictureMachine machine;
    BitmapFixture fixture;
    fixture.table = GreyTable(256);
    fixture.width = 4;
    fixture.height = 300;
    fixture.pixels.assign(4 * 300, 9);
    std::vector<uint8_t> file = fixture.Bytes();
    file.resize(file.size() - 4 * 299);  // only the bottom row is left
    machine.Write("short.bmp", file);
    auto slide = machine.Load("short.bmp");
    ASSERT_EQ(slide->state, SlideReady);
    std::vector<uint8_t> indices = SlideIndices(*slide);
    EXPECT_EQ(indices[299 * 4], 9);  // the bottom row
    EXPECT_EQ(indices[0], 0);        // the top row
    EXPECT_GE(GlobalSize(slide->bits), 4u * 300);
}

// Headers that would place or size something outside the file end in SlideFailed, and the
// kinds the display does not draw are refused the same way.
TEST(LoadBmp, HostileAndUndrawableHeadersFail) {
    PictureMachine machine;
    BitmapFixture valid;
    valid.table = GreyTable(256);
    valid.pixels.assign(8, 1);
    struct Case {
        const char* what;
        BitmapFixture fixture;
    };
    std::vector<Case> cases;
    auto with = [&](const char* what, auto change) {
        BitmapFixture f = valid;
        change(f);
        cases.push_back({what, f});
    };
    with("pixels before the headers end", [](BitmapFixture& f) { f.offBitsOverride = 50; });
    with("pixels before the file header ends", [](BitmapFixture& f) { f.offBitsOverride = 2; });
    with("pixels past the end of the file", [](BitmapFixture& f) {
        f.offBitsOverride = 5000;
        f.pixels.clear();
    });
    with("bit fields with 8 bits", [](BitmapFixture& f) { f.compression = 3; });
    with("bit fields whose masks are not in the file", [](BitmapFixture& f) {
        f.bitCount = 16;
        f.compression = 3;
        f.table.clear();
    });
    with("32-bit rows beyond what a file within the limit holds", [](BitmapFixture& f) {
        f.bitCount = 32;
        f.table.clear();
        f.width = 2000;
        f.height = 2000;
    });
    with("RLE8 with 4 bits", [](BitmapFixture& f) {
        f.bitCount = 4;
        f.compression = 1;
    });
    with("embedded JPEG", [](BitmapFixture& f) { f.compression = 4; });
    with("2 bits", [](BitmapFixture& f) { f.bitCount = 2; });
    with("width 0", [](BitmapFixture& f) { f.width = 0; });
    with("negative width", [](BitmapFixture& f) { f.width = -4; });
    with("height 0", [](BitmapFixture& f) { f.height = 0; });
    with("huge picture in a small file", [](BitmapFixture& f) {
        f.width = 30000;
        f.height = 30000;
    });
    with("width that overflows 32 bits", [](BitmapFixture& f) { f.width = 0x7FFFFFFF; });
    with("most negative height", [](BitmapFixture& f) { f.height = INT32_MIN; });
    with("top-down run-length data", [](BitmapFixture& f) {
        f.compression = 1;
        f.height = -2;
    });
    with("run-length data of no bytes", [](BitmapFixture& f) {
        f.compression = 1;
        f.pixels.clear();
    });
    with("unknown header size", [](BitmapFixture& f) { f.headerSize = 41; });
    with("header size near 4 GB", [](BitmapFixture& f) { f.headerSize = 0xFFFFFFF0u; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes;
        if (c.fixture.headerSize > 124) {
            bytes = valid.Bytes();
            bytes[14] = 0xF0;
            bytes[15] = bytes[16] = bytes[17] = 0xFF;
        } else {
            bytes = c.fixture.Bytes();
        }
        machine.Write("bad.bmp", bytes);
        EXPECT_EQ(machine.Load("bad.bmp")->state, SlideFailed);
    }
    for (size_t length : {2u, 13u, 14u, 17u}) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> bytes = valid.Bytes();
        bytes.resize(length);
        machine.Write("stub.bmp", bytes);
        EXPECT_EQ(machine.Load("stub.bmp")->state, SlideFailed);
    }
}

// A colour table that claims more entries than the bit count can index, or than the file
// holds, is cut to what can be used; entries the file lacks are black.
TEST(LoadBmp, ColourTableIsBoundedByTheBitCountAndTheFile) {
    PictureMachine machine;
    BitmapFixture many;
    many.clrUsed = 100000;
    many.table = GreyTable(256);
    many.pixels.assign(8, 255);
    machine.Write("many.bmp", many.Bytes());
    auto slide = machine.Load("many.bmp");
    ASSERT_EQ(slide->state, SlideReady);
    EXPECT_EQ(slide->ColourCount(), 256u);

    BitmapFixture few;
    few.table = GreyTable(256);
    few.table.resize(4 * 10);  // only 10 of the 256 entries in the file
    few.pixels = {9, 200, 0, 0, 0, 0, 0, 0};
    machine.Write("few.bmp", few.Bytes());
    auto fewSlide = machine.Load("few.bmp");
    ASSERT_EQ(fewSlide->state, SlideReady);
    EXPECT_EQ(fewSlide->ColourCount(), 256u);
    EXPECT_EQ(fewSlide->info->bmiColors[9].rgbRed, GreyTable(256)[4 * 9]);
    EXPECT_EQ(fewSlide->info->bmiColors[200].rgbRed, 0);

    // A 24-bit bitmap keeps only the whole entries of its optional table: three stray bytes
    // between header and pixels are no entry.
    BitmapFixture stray;
    stray.bitCount = 24;
    stray.clrUsed = 1;
    stray.table = {1, 2, 3};
    stray.pixels.assign(12 * 2, 7);
    machine.Write("stray.bmp", stray.Bytes());
    auto straySlide = machine.Load("stray.bmp");
    ASSERT_EQ(straySlide->state, SlideReady);
    EXPECT_EQ(straySlide->ColourCount(), 0u);
    EXPECT_EQ(SlidePixels(*straySlide).rgb[0], 7);
}

TEST(LoadBmp, PixelBlockThatCannotBeHadIsNoMemory) {
    PictureMachine machine;
    BitmapFixture fixture;
    fixture.table = GreyTable(256);
    fixture.pixels.assign(8, 3);
    machine.Write("small.bmp", fixture.Bytes());
    winhost::testing::FailAllocation(2);  // the first is the slide's copy of the name
    auto slide = machine.Load("small.bmp");
    winhost::testing::FailAllocation(0);
    EXPECT_EQ(slide->state, SlideNoMemory);
    EXPECT_EQ(slide->bits, nullptr);
}

}  // namespace
}  // namespace imaging_test
