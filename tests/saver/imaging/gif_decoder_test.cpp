// The GIF decoder: files from three independent encoders decode pixel for pixel as their
// own readers see them, and GIFs built byte by byte show the edge cases.
#include <gtest/gtest.h>

#include <map>

#include <algorithm>
#include <array>
#include <cstring>

#include "imaging/gif_decoder.h"
#include "common/saver_globals.h"
#include "picture_tools.h"

#include <winhost/input.h>

namespace imaging_test {
namespace {

// LZW data that every decoder reads: each index is sent as its own root code, with a clear
// code before the table would make the codes grow, so the code size never changes.
// Codes packed least-significant bit first, `codeSize` bits each.
struct CodeWriter {
    std::vector<uint8_t> out;
    uint32_t buffer = 0;
    int bits = 0;
    int codeSize;
    void operator()(int code) {
        buffer |= uint32_t(code) << bits;
        bits += codeSize;
        while (bits >= 8) {
            out.push_back(uint8_t(buffer));
            buffer >>= 8;
            bits -= 8;
        }
    }
    std::vector<uint8_t> Bytes() {
        if (bits > 0) out.push_back(uint8_t(buffer));
        return out;
    }
};

std::vector<uint8_t> PlainLzw(const std::vector<uint8_t>& indices, int minimumCodeSize,
                              bool endCode = true) {
    CodeWriter put{{}, 0, 0, minimumCodeSize + 1};
    int clear = 1 << minimumCodeSize;
    int run = 0;
    put(clear);
    for (uint8_t index : indices) {
        if (run == clear - 3) {
            put(clear);
            run = 0;
        }
        put(index);
        ++run;
    }
    if (endCode) put(clear + 1);
    return put.Bytes();
}

// Cuts data into sub-blocks of at most `size` bytes and ends them with a zero-length block.
std::vector<uint8_t> SubBlocks(const std::vector<uint8_t>& data, size_t size = 255,
                               bool terminator = true) {
    std::vector<uint8_t> out;
    for (size_t at = 0; at < data.size(); at += size) {
        size_t n = std::min(size, data.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + at, data.begin() + at + n);
    }
    if (terminator) out.push_back(0);
    return out;
}

struct GifImage {
    GifImage(int w, int h, std::vector<uint8_t> data) : width(w), height(h), indices(data) {}
    int width;
    int height;
    std::vector<uint8_t> indices;  // in data order
    bool interlaced = false;
    int localTableBits = -1;    // -1: no local colour table
    int minimumCodeSize = 0;    // 0: from the global table size
    std::vector<uint8_t> data;  // when set, used instead of PlainLzw(indices) in sub-blocks
};

struct GifFile {
    std::string signature = "GIF89a";
    int screenWidth = 0;  // 0: the first image's
    int screenHeight = 0;
    int tableBits = 1;  // global table of 2 << tableBits entries; -1: none
    bool sorted = false;
    std::vector<std::vector<uint8_t>> extensions;  // each: label, then sub-blocks
    std::vector<GifImage> images;
    bool trailer = true;

    // Colour i of the global table: distinct, predictable colours.
    static std::array<uint8_t, 3> Colour(int i) {
        return {uint8_t(i * 3 + 1), uint8_t(255 - i), uint8_t(i * 7 + 5)};
    }

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out(signature.begin(), signature.end());
        Put16(out, screenWidth ? screenWidth : images.at(0).width);
        Put16(out, screenHeight ? screenHeight : images.at(0).height);
        uint8_t flags = 0x70;  // 8 bits of colour resolution
        if (tableBits >= 0) flags |= 0x80 | tableBits;
        if (sorted) flags |= 0x08;
        out.push_back(flags);
        out.push_back(0);  // background
        out.push_back(0);  // aspect
        if (tableBits >= 0) {
            for (int i = 0; i < (2 << tableBits); ++i) {
                auto c = Colour(i);
                out.insert(out.end(), c.begin(), c.end());
            }
        }
        for (const auto& extension : extensions) {
            out.push_back('!');
            out.insert(out.end(), extension.begin(), extension.end());
        }
        for (const GifImage& image : images) {
            out.push_back(',');
            Put16(out, 0);
            Put16(out, 0);
            Put16(out, image.width);
            Put16(out, image.height);
            uint8_t imageFlags = image.interlaced ? 0x40 : 0;
            if (image.localTableBits >= 0) imageFlags |= 0x80 | image.localTableBits;
            out.push_back(imageFlags);
            if (image.localTableBits >= 0) {
                for (int i = 0; i < (2 << image.localTableBits); ++i) {
                    out.insert(out.end(), {uint8_t(200), uint8_t(i), uint8_t(0)});
                }
            }
            int m = image.minimumCodeSize ? image.minimumCodeSize
                                          : std::max(2, (tableBits < 0 ? 7 : tableBits) + 1);
            out.push_back(uint8_t(m));
            std::vector<uint8_t> blocks =
                image.data.empty() ? SubBlocks(PlainLzw(image.indices, m)) : image.data;
            out.insert(out.end(), blocks.begin(), blocks.end());
        }
        if (trailer) out.push_back(';');
        return out;
    }
};

std::vector<uint8_t> Pattern(int width, int height, int colours) {
    std::vector<uint8_t> indices;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) indices.push_back(uint8_t((x + 3 * y) % colours));
    return indices;
}

// Every GIF layout ImageMagick, Pillow and netpbm write: 87a and 89a, interlaced or not,
// 2 to 256 colours, odd widths, one wider than 2049 pixels and two large ones. Each is
// compared with Pillow and with netpbm's reader.
TEST(DecodeGif, MatchesPillowAndNetpbmOnFilesOtherToolsWrote) {
    PictureMachine machine;
    WriteTestPattern(machine.HostPath("base.png"), 67, 45);
    WriteTestPattern(machine.HostPath("wide.png"), 3001, 3);
    std::string base = "'" + machine.HostPath("base.png").string() + "'";
    std::string wide = "'" + machine.HostPath("wide.png").string() + "'";
    auto out = [&](const char* name) { return "'" + machine.HostPath(name).string() + "'"; };
    struct Case {
        std::string name;
        std::string command;
    };
    std::vector<Case> cases;
    for (int colours : {2, 4, 8, 16, 32, 64, 128, 256}) {
        std::string n = std::to_string(colours);
        std::string quantized = "/usr/bin/convert " + base + " -colors " + n;
        cases.push_back({"im" + n + ".gif", quantized + " " + out(("im" + n + ".gif").c_str())});
        cases.push_back({"imi" + n + ".gif",
                         quantized + " -interlace GIF " + out(("imi" + n + ".gif").c_str())});
        cases.push_back({"pil" + n + ".gif",
                         "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                         "Image.open(sys.argv[1]).quantize(" +
                             n +
                             ").save(sys.argv[2], interlace=" + (colours % 3 ? "True" : "False") +
                             ")\" " + base + " " + out(("pil" + n + ".gif").c_str())});
        cases.push_back({"pbm" + n + ".gif",
                         quantized + " ppm:- | ppmtogif " + (colours > 16 ? "-interlace " : "") +
                             "2>/dev/null > " + out(("pbm" + n + ".gif").c_str())});
    }
    cases.push_back({"wide.gif", "/usr/bin/convert " + wide + " -colors 200 " + out("wide.gif")});
    // Pictures of hundreds of kilobytes of indices, whose strings are made long after the
    // output they stand for was written: smooth (long strings) and photo-like.
    cases.push_back(
        {"smooth.gif",
         "/usr/bin/convert -size 700x500 gradient:navy-orange -colors 16 " + out("smooth.gif")});
    cases.push_back({"plasma.gif",
                     "/usr/bin/convert -size 640x480 -seed 3 plasma:fractal "
                     "-colors 256 " +
                         out("plasma.gif")});
    bool saw87a = false;
    bool saw89a = false;
    bool sawInterlaced = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunTool(c.command);
        std::vector<uint8_t> file = machine.Read(c.name);
        ASSERT_GE(file.size(), 13u);
        saw87a |= std::memcmp(file.data(), "GIF87a", 6) == 0;
        saw89a |= std::memcmp(file.data(), "GIF89a", 6) == 0;
        auto slide = machine.Load(c.name);
        ASSERT_EQ(slide->state, SlideReady);
        RgbPicture ours = SlidePixels(*slide);
        EXPECT_EQ(Difference(ours, DecodeWithPillow(machine.HostPath(c.name))), "");
        EXPECT_EQ(Difference(ours, DecodeWithNetpbm(machine.HostPath(c.name))), "");
        // The interlace bit of the first image descriptor, found after the tables.
        size_t at = 13 + ((file[10] & 0x80) ? 3u * (2u << (file[10] & 7)) : 0);
        while (at < file.size() && file[at] == '!') {
            at += 2;
            while (at < file.size() && file[at] != 0) at += file[at] + 1;
            ++at;
        }
        if (at + 9 < file.size() && file[at] == ',') sawInterlaced |= (file[at + 9] & 0x40) != 0;
    }
    EXPECT_TRUE(saw87a);
    EXPECT_TRUE(saw89a);
    EXPECT_TRUE(sawInterlaced);
}

TEST(DecodeGif, SignatureAndVersionTest) {
    PictureMachine machine;
    const struct {
        const char* signature;
        int16_t state;
    } cases[] = {
        {"GIF87a", SlideReady},  {"GIF89a", SlideReady},  {"GIF89z", SlideReady},
        {"GIF12A", SlideReady},  {"GIF87b", SlideFailed}, {"GIF8xa", SlideFailed},
        {"GIF89{", SlideFailed}, {"GIF89@", SlideFailed}, {"GIx89a", SlideFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signature);
        GifFile gif;
        gif.signature = c.signature;
        gif.images.push_back({3, 2, Pattern(3, 2, 4)});
        machine.Write("sig.gif", gif.Bytes());
        EXPECT_EQ(machine.Load("sig.gif")->state, c.state);
    }
}

// The output form follows the global table: 2 colours give 1 bit, 4 to 16 give a 16-colour
// 4-bit bitmap, 32 to 256 a 256-colour 8-bit one. Entries past the file's table are black.
TEST(DecodeGif, OutputFormFollowsTheGlobalTable) {
    PictureMachine machine;
    const struct {
        int tableBits;
        uint16_t bitCount;
        uint32_t colours;
        uint32_t bytesPerRow;  // for a width of 37
    } cases[] = {
        {0, 1, 2, 8},   {1, 4, 16, 20},  {2, 4, 16, 20},
        {3, 4, 16, 20}, {4, 8, 256, 40}, {7, 8, 256, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tableBits);
        int fileColours = 2 << c.tableBits;
        GifFile gif;
        gif.tableBits = c.tableBits;
        gif.images.push_back({37, 5, Pattern(37, 5, fileColours)});
        machine.Write("form.gif", gif.Bytes());
        auto slide = machine.Load("form.gif");
        ASSERT_EQ(slide->state, SlideReady);
        const BITMAPINFOHEADER& h = slide->info->bmiHeader;
        EXPECT_EQ(h.biBitCount, c.bitCount);
        EXPECT_EQ(h.biClrUsed, c.colours);
        EXPECT_EQ(h.biClrImportant, c.colours);
        EXPECT_EQ(h.biSizeImage, 5 * c.bytesPerRow);
        EXPECT_EQ(h.biCompression, uint32_t(BI_RGB));
        EXPECT_EQ(GlobalSize(slide->bits), h.biSizeImage + 1);
        EXPECT_EQ(SlideIndices(*slide), Pattern(37, 5, fileColours));
        for (uint32_t i = 0; i < c.colours; ++i) {
            auto expected =
                int(i) < fileColours ? GifFile::Colour(int(i)) : std::array<uint8_t, 3>{0, 0, 0};
            EXPECT_EQ(slide->info->bmiColors[i].rgbRed, expected[0]) << i;
            EXPECT_EQ(slide->info->bmiColors[i].rgbGreen, expected[1]) << i;
            EXPECT_EQ(slide->info->bmiColors[i].rgbBlue, expected[2]) << i;
        }
    }
}

// Data rows 0..9 of an interlaced 10-row image land on picture rows 0, 8, 4, 2, 6, 1, 3, 5,
// 7, 9.
TEST(DecodeGif, InterlacedRowsGoToTheirPictureRows) {
    PictureMachine machine;
    GifFile gif;
    gif.tableBits = 3;
    GifImage image{2, 10, {}};
    image.interlaced = true;
    for (int r = 0; r < 10; ++r)
        image.indices.insert(image.indices.end(), {uint8_t(r), uint8_t(r)});
    gif.images.push_back(image);
    machine.Write("lace.gif", gif.Bytes());
    auto slide = machine.Load("lace.gif");
    ASSERT_EQ(slide->state, SlideReady);
    std::vector<uint8_t> indices = SlideIndices(*slide);
    const int dataRowOfPictureRow[10] = {0, 5, 3, 6, 2, 7, 4, 8, 1, 9};
    for (int row = 0; row < 10; ++row) EXPECT_EQ(indices[2 * row], dataRowOfPictureRow[row]) << row;
}

// Extensions are skipped, the sorted-table bit changes nothing, only the first of two images
// is shown, at its own size, and a local colour table is passed over.
TEST(DecodeGif, BlocksAroundTheFirstImage) {
    PictureMachine machine;
    GifFile plain;
    plain.tableBits = 2;
    plain.images.push_back({5, 4, Pattern(5, 4, 8)});
    machine.Write("plain.gif", plain.Bytes());
    auto reference = machine.Load("plain.gif");
    ASSERT_EQ(reference->state, SlideReady);

    GifFile sorted = plain;
    sorted.sorted = true;
    GifFile extended = plain;
    extended.extensions.push_back({0xFE, 3, 'h', 'i', '!', 0});  // comment
    extended.extensions.push_back({0xF9, 4, 1, 0, 0, 0, 0});     // graphic control
    extended.extensions.push_back(
        {0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
    GifFile twoImages = plain;
    twoImages.images.push_back({9, 9, Pattern(9, 9, 2)});
    GifFile smallImage = plain;
    smallImage.screenWidth = 300;
    smallImage.screenHeight = 200;
    GifFile localTable = plain;
    localTable.images[0].localTableBits = 2;
    for (const auto& [name, gif] : {std::pair{"sorted", sorted},
                                    {"extended", extended},
                                    {"two", twoImages},
                                    {"small", smallImage},
                                    {"local", localTable}}) {
        SCOPED_TRACE(name);
        machine.Write("case.gif", gif.Bytes());
        auto slide = machine.Load("case.gif");
        ASSERT_EQ(slide->state, SlideReady);
        EXPECT_EQ(slide->info->bmiHeader.biWidth, 5);
        EXPECT_EQ(slide->info->bmiHeader.biHeight, 4);
        EXPECT_EQ(SlidePixels(*slide), SlidePixels(*reference));
    }
}

TEST(DecodeGif, FilesWithoutAPictureFail) {
    PictureMachine machine;
    GifFile base;
    base.images.push_back({4, 4, Pattern(4, 4, 4)});
    std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
    GifFile noGlobal = base;
    noGlobal.tableBits = -1;
    noGlobal.images[0].localTableBits = 1;
    cases.push_back({"no global table, a local one", noGlobal.Bytes()});
    std::vector<uint8_t> bytes = base.Bytes();
    cases.push_back({"header cut short", {bytes.begin(), bytes.begin() + 12}});
    cases.push_back({"table cut short", {bytes.begin(), bytes.begin() + 18}});
    cases.push_back({"descriptor cut short", {bytes.begin(), bytes.begin() + 13 + 12 + 6}});
    std::vector<uint8_t> trailerFirst(bytes.begin(), bytes.begin() + 13 + 12);
    trailerFirst.push_back(';');
    trailerFirst.insert(trailerFirst.end(), bytes.begin() + 13 + 12, bytes.end());
    cases.push_back({"trailer before the image", trailerFirst});
    std::vector<uint8_t> strayByte = bytes;
    strayByte[13 + 12] = 'x';
    cases.push_back({"other byte where a block starts", strayByte});
    cases.push_back({"end of file before any image", {bytes.begin(), bytes.begin() + 13 + 12}});
    GifFile empty = base;
    empty.images[0].width = 0;
    cases.push_back({"image of width 0", empty.Bytes()});
    for (const auto& [what, file] : cases) {
        SCOPED_TRACE(what);
        machine.Write("bad.gif", file);
        EXPECT_EQ(machine.Load("bad.gif")->state, SlideFailed);
    }
}

// Data that end early, or turn bad, leave the rows decoded so far; the rest stay colour 0.
TEST(DecodeGif, PartialPicturesKeepTheirRows) {
    PictureMachine machine;
    const int width = 10;
    const int height = 6;
    std::vector<uint8_t> indices(width * height, 5);
    std::vector<uint8_t> lzw = PlainLzw(indices, 3);
    // Each code is 4 bits: the first 3 rows and a half take 1 + 35 codes, 18 bytes.
    std::vector<uint8_t> firstRows(lzw.begin(), lzw.begin() + 18);

    struct Case {
        const char* what;
        std::vector<uint8_t> data;  // sub-blocks after the minimum code size
        int minimumCodeSize;
        int rowsKept;
    };
    std::vector<uint8_t> truncated = SubBlocks(firstRows, 255, false);
    std::vector<uint8_t> zeroBlock = SubBlocks(firstRows, 255, true);
    zeroBlock.insert(zeroBlock.end(), {5, 0x11, 0x11, 0x11, 0x11, 0x11, 0});  // pixels of 1
    std::vector<uint8_t> badAfterClear = firstRows;
    badAfterClear.push_back(0x08 | 0xF0);  // clear code (8), then code 15: not yet defined
    const Case cases[] = {
        {"file ends inside the data", truncated, 3, 3},
        {"zero-length sub-block before the end code", zeroBlock, 3, 3},
        {"undefined code after a clear code", SubBlocks(badAfterClear), 3, 3},
        {"minimum code size 1", SubBlocks(lzw), 1, 0},
        {"minimum code size 10", SubBlocks(lzw), 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GifFile gif;
        gif.tableBits = 2;
        GifImage image{width, height, indices};
        image.minimumCodeSize = c.minimumCodeSize;
        image.data = c.data;
        gif.images.push_back(image);
        std::vector<uint8_t> file = gif.Bytes();
        if (c.data == truncated) file.resize(file.size() - 1);  // no trailer either
        machine.Write("part.gif", file);
        auto slide = machine.Load("part.gif");
        ASSERT_EQ(slide->state, SlideReady);
        std::vector<uint8_t> got = SlideIndices(*slide);
        for (int row = 0; row < height; ++row) {
            EXPECT_EQ(got[row * width], row < c.rowsKept ? 5 : 0) << "row " << row;
            EXPECT_EQ(got[row * width + width - 1], row < c.rowsKept ? 5 : 0) << "row " << row;
        }
    }
}

// A real LZW encoder (longest match, a clear code only when the table is full), so that
// codes stand for long strings defined long before they are used.
std::vector<uint8_t> CompressingLzw(const std::vector<uint8_t>& indices, int minimumCodeSize) {
    const int clear = 1 << minimumCodeSize;
    CodeWriter put{{}, 0, 0, minimumCodeSize + 1};
    int& codeSize = put.codeSize;
    std::map<std::pair<int, uint8_t>, int> table;
    int nextFree = clear + 2;
    put(clear);
    int current = -1;
    for (uint8_t index : indices) {
        if (current < 0) {
            current = index;
            continue;
        }
        auto it = table.find({current, index});
        if (it != table.end()) {
            current = it->second;
            continue;
        }
        put(current);
        if (nextFree < 4096) {
            table[{current, index}] = nextFree++;
            // The decoder widens its codes once it has defined the code that needs them.
            if (nextFree - 1 == (1 << codeSize) && codeSize < 12) ++codeSize;
        } else {
            put(clear);
            table.clear();
            nextFree = clear + 2;
            codeSize = minimumCodeSize + 1;
        }
        current = index;
    }
    if (current >= 0) put(current);
    put(clear + 1);
    return put.Bytes();
}

// Strings defined at the start and used again after tens of kilobytes of other output: they
// must come out as they were written, however far back that was.
TEST(DecodeGif, StringsDefinedLongBeforeTheirUse) {
    PictureMachine machine;
    std::vector<uint8_t> indices;
    auto varied = [&] {
        for (int i = 0; i < 3000; ++i) indices.push_back(uint8_t((i * 7 + i / 13) % 251));
    };
    varied();
    indices.insert(indices.end(), 90000, 3);  // a few hundred codes of ever longer runs
    varied();
    for (int i = 0; i < 400; ++i) indices.push_back(uint8_t(i % 5));
    indices.insert(indices.end(), 200 - indices.size() % 200, 9);
    GifFile gif;
    gif.tableBits = 7;
    GifImage image{200, int(indices.size() / 200), indices};
    image.data = SubBlocks(CompressingLzw(indices, 8));
    gif.images.push_back(image);
    machine.Write("far.gif", gif.Bytes());
    auto slide = machine.Load("far.gif");
    ASSERT_EQ(slide->state, SlideReady);
    EXPECT_TRUE(SlideIndices(*slide) == indices);
}

// A code past the one being defined names no string; the decode stops there instead of
// following table entries that were never written.
TEST(DecodeGif, CodeBeyondTheTableEndsTheDecode) {
    PictureMachine machine;
    // Minimum code size 2: clear 4, end 5, codes of 3 bits. Clear, 1 (row 0), then 7 while
    // only 6 could be defined next, then pixels for row 1 that must not be shown.
    std::vector<uint8_t> codes = {4, 1, 7, 1, 1, 5};
    std::vector<uint8_t> data;
    uint32_t buffer = 0;
    int bits = 0;
    for (uint8_t code : codes) {
        buffer |= uint32_t(code) << bits;
        bits += 3;
        while (bits >= 8) {
            data.push_back(uint8_t(buffer));
            buffer >>= 8;
            bits -= 8;
        }
    }
    data.push_back(uint8_t(buffer));
    GifFile gif;
    gif.tableBits = 1;
    GifImage image{1, 2, {}};
    image.minimumCodeSize = 2;
    image.data = SubBlocks(data);
    gif.images.push_back(image);
    machine.Write("beyond.gif", gif.Bytes());
    auto slide = machine.Load("beyond.gif");
    ASSERT_EQ(slide->state, SlideReady);
    EXPECT_EQ(SlideIndices(*slide), (std::vector<uint8_t>{1, 0}));
}

// A key pressed while the picture decodes stops it after the row in hand: that row is kept,
// the rest stay colour 0, the slide is still shown, and the queue's answer is left in
// inputPending for the close path.
TEST(DecodeGif, InputStopsTheDecodeAfterTheCurrentRow) {
    PictureMachine machine;
    GifFile gif;
    gif.tableBits = 2;
    gif.images.push_back({10, 6, std::vector<uint8_t>(60, 5)});
    machine.Write("keys.gif", gif.Bytes());
    GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON);  // nothing new before the key
    inputPending = 0;
    winhost::InjectKey(VK_SPACE, true);
    auto slide = machine.Load("keys.gif");
    ASSERT_EQ(slide->state, SlideReady);
    EXPECT_EQ(inputPending & QS_KEY, QS_KEY);
    std::vector<uint8_t> got = SlideIndices(*slide);
    EXPECT_EQ(got[0], 5);
    EXPECT_EQ(got[9], 5);
    EXPECT_EQ(got[10], 0);
    EXPECT_EQ(got[59], 0);
    inputPending = 0;
}

// The decoder asks its caller after every row it finishes, the last one too, and stops at
// the first yes with the rows before it kept.

TEST(DecodeGif, AsksAfterEveryRowAndKeepsTheRowsBeforeAYes) {
    PictureMachine machine;
    GifFile gif;
    gif.tableBits = 7;  // 256 colours: one byte a pixel
    gif.images.push_back({4, 6, std::vector<uint8_t>(24, 5)});
    machine.Write("ask.gif", gif.Bytes());
    for (int yes : {1, 3, 6, 0}) {  // 0: never
        questionsAsked = 0;
        yesAtQuestion = yes;
        std::vector<uint8_t> firsts =
            FirstByteOfEachRow("ask.gif", DecodeGif, YesAtTheChosenQuestion);
        int kept = yes == 0 ? 6 : yes;
        std::vector<uint8_t> expected(6, 0);
        std::fill(expected.begin(), expected.begin() + kept, 5);
        EXPECT_EQ(firsts, expected) << "yes at question " << yes;
        EXPECT_EQ(questionsAsked, kept) << "yes at question " << yes;
    }
}

TEST(DecodeGif, MemoryShortageFails) {
    PictureMachine machine;
    GifFile gif;
    gif.tableBits = 7;
    gif.images.push_back({50, 50, Pattern(50, 50, 256)});
    machine.Write("mem.gif", gif.Bytes());
    // Allocations after the slide's name: info, the row buffer, the LZW work area, the pixel
    // block.
    for (int failing : {3, 4, 5}) {
        SCOPED_TRACE(failing);
        winhost::testing::FailAllocation(failing);
        auto slide = machine.Load("mem.gif");
        winhost::testing::FailAllocation(0);
        EXPECT_EQ(slide->state, SlideFailed);
        EXPECT_EQ(slide->bits, nullptr);
        ASSERT_NE(slide->info, nullptr);  // kept in the slide, released with it
        EXPECT_EQ(slide->info->bmiHeader.biWidth, 50);
    }
}

}  // namespace
}  // namespace imaging_test
