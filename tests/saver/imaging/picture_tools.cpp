/*
 * Helpers that let a test compare pictures decoded by the program with those of outside decoders.
 * Slides are unpacked from their device-independent bitmaps, and outside tools' output is read
 * back from netpbm files, so both sides end as an RgbPicture that Difference can compare. The
 * outside path runs a shell command through RunTool, parses the result with ReadNetpbm and deletes
 * the temporary file. PictureMachine puts files on the emulated drive C, and FirstByteOfEachRow
 * drives a stream decoder directly, with a shared question counter to choose where it is
 * interrupted. The Put functions build fixture bytes.
 */
#include "picture_tools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace imaging_test {

namespace {

// Quotes a path for the shell, so blanks and brackets reach the tool unchanged. The path itself
// must hold no single quote, which would end the quoting.
std::string Quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

RgbPicture ConvertedBy(const std::string& commandBeforeOutput, const std::filesystem::path& file) {
    std::filesystem::path out = file;
    out += ".reference.ppm";
    RunTool(commandBeforeOutput + " " + Quoted(out));
    RgbPicture picture = ReadNetpbm(out);
    std::filesystem::remove(out);
    return picture;
}

}  // namespace

std::string Difference(const RgbPicture& ours, const RgbPicture& theirs) {
    std::ostringstream text;
    // Sizes are compared first because the loop below turns an offset into coordinates with one
    // common width.
    if (ours.width != theirs.width || ours.height != theirs.height) {
        text << "size " << ours.width << "x" << ours.height << " against " << theirs.width << "x"
             << theirs.height;
        return text.str();
    }
    for (size_t i = 0; i + 2 < ours.rgb.size() && i + 2 < theirs.rgb.size(); i += 3) {
        if (ours.rgb[i] != theirs.rgb[i] || ours.rgb[i + 1] != theirs.rgb[i + 1] ||
            ours.rgb[i + 2] != theirs.rgb[i + 2]) {
            size_t pixel = i / 3;
            // With a width of 4, offset 15 is pixel 5, reported as (1, 1). The samples are cast to
            // int because a stream would print uint8_t as a character.
            text << "pixel (" << pixel % ours.width << ", " << pixel / ours.width
                 << "): " << int(ours.rgb[i]) << "," << int(ours.rgb[i + 1]) << ","
                 << int(ours.rgb[i + 2]) << " against " << int(theirs.rgb[i]) << ","
                 << int(theirs.rgb[i + 1]) << "," << int(theirs.rgb[i + 2]);
            return text.str();
        }
    }
    return "";
}

std::vector<uint8_t> SlideIndices(const Slide& slide) {
    const BITMAPINFOHEADER& h = slide.info->bmiHeader;
    int bitCount = h.biBitCount;
    // Bitmap rows are padded to a multiple of 4 bytes: 9 pixels of 4 bits are 36 bits, (36 + 31) /
    // 32 = 2 words, so 8 bytes.
    size_t stride = ((size_t(h.biWidth) * bitCount + 31) / 32) * 4;
    const uint8_t* bits = static_cast<const uint8_t*>(GlobalLock(slide.bits));
    std::vector<uint8_t> indices;
    for (int y = 0; y < h.biHeight; ++y) {
        // The rows are stored bottom-up, so y = 0 reads the last stored row.
        const uint8_t* row = bits + size_t(h.biHeight - 1 - y) * stride;
        for (int x = 0; x < h.biWidth; ++x) {
            switch (bitCount) {
                case 1:
                    // The leftmost pixel is in the highest bit: x = 10 reads byte 1 shifted right
                    // by 5.
                    indices.push_back((row[x / 8] >> (7 - x % 8)) & 1);
                    break;
                case 4:
                    // The even pixel is in the high half of the byte: 0x3A gives 3, then 10.
                    indices.push_back(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15);
                    break;
                // One byte per pixel is assumed here, so 24-bit slides must not come this way;
                // SlidePixels handles them itself.
                default:
                    indices.push_back(row[x]);
                    break;
            }
        }
    }
    GlobalUnlock(slide.bits);
    return indices;
}

// True-colour slides are copied directly, while the others go through SlideIndices and the colour
// table. A biClrUsed of 0 means a full table, such as 1 << 4 = 16 entries for 4 bits.
RgbPicture SlidePixels(const Slide& slide) {
    RgbPicture picture;
    const BITMAPINFOHEADER& h = slide.info->bmiHeader;
    picture.width = h.biWidth;
    picture.height = h.biHeight;
    if (h.biBitCount == 24) {
        size_t stride = ((size_t(h.biWidth) * 24 + 31) / 32) * 4;
        const uint8_t* bits = static_cast<const uint8_t*>(GlobalLock(slide.bits));
        for (int y = 0; y < h.biHeight; ++y) {
            const uint8_t* row = bits + size_t(h.biHeight - 1 - y) * stride;
            for (int x = 0; x < h.biWidth; ++x) {
                // The bitmap holds blue, green, red; reading offsets 2, 1, 0 gives the red-first
                // order of RgbPicture.
                picture.rgb.push_back(row[3 * x + 2]);
                picture.rgb.push_back(row[3 * x + 1]);
                picture.rgb.push_back(row[3 * x]);
            }
        }
        GlobalUnlock(slide.bits);
        return picture;
    }
    // An index past the colours in use has no colour of its own: it shows black here, as
    // the entries that the table leaves zero.
    uint32_t colours = h.biClrUsed != 0 ? h.biClrUsed : (1u << h.biBitCount);
    for (uint8_t index : SlideIndices(slide)) {
        RGBQUAD q = index < colours ? slide.info->bmiColors[index] : RGBQUAD{0, 0, 0, 0};
        picture.rgb.push_back(q.rgbRed);
        picture.rgb.push_back(q.rgbGreen);
        picture.rgb.push_back(q.rgbBlue);
    }
    return picture;
}

RgbPicture ReadNetpbm(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    RgbPicture picture;
    size_t at = 0;
    // Gives the next header word, skipping white space and # comments before it. It stops on the
    // white space after the word without consuming it, and gives an empty string at the end of the
    // data.
    auto token = [&]() {
        while (at < bytes.size()) {
            if (bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n') ++at;
            } else if (std::isspace(bytes[at])) {
                ++at;
            } else {
                break;
            }
        }
        std::string t;
        while (at < bytes.size() && !std::isspace(bytes[at])) t += char(bytes[at++]);
        return t;
    };
    std::string magic = token();
    picture.width = std::stoi(token());
    picture.height = std::stoi(token());
    // The P4 header has no maximum value, so asking for another token there would eat into the
    // samples.
    int maxValue = magic == "P4" ? 1 : std::stoi(token());
    EXPECT_EQ(maxValue == 1 || maxValue == 255, true) << file;
    // Just one byte is skipped, since a first sample of 10 or 32 would look like white space too.
    ++at;  // the single white space before the samples
    size_t count = size_t(picture.width) * picture.height;
    if (magic == "P6") {
        picture.rgb.assign(bytes.begin() + at, bytes.begin() + at + 3 * count);
    } else if (magic == "P5") {
        for (size_t i = 0; i < count; ++i) picture.rgb.insert(picture.rgb.end(), 3, bytes[at + i]);
    } else if (magic == "P4") {
        // P4 rows are padded to whole bytes: 10 pixels take 2 bytes.
        size_t rowBytes = (picture.width + 7) / 8;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                // A set bit means black in P4, the reverse of the grey scale in P5.
                bool black = (bytes[at + y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
                picture.rgb.insert(picture.rgb.end(), 3, black ? 0 : 255);
            }
        }
    } else {
        ADD_FAILURE() << "not a binary netpbm file: " << file;
    }
    return picture;
}

// ASSERT_EQ needs a function that returns void, so no status goes back to the caller; a failure
// leaves just this function.
void RunTool(const std::string& command) {
    int status = std::system(command.c_str());
    ASSERT_EQ(status, 0) << command;
}

// ConvertedBy adds the output path after the input, which makes them sys.argv[2] and sys.argv[1].
// Converting to RGB first makes palette pictures come out as P6.
RgbPicture DecodeWithPillow(const std::filesystem::path& file) {
    return ConvertedBy(
        "/usr/bin/python3 -c \"import sys; from PIL import Image; "
        "Image.open(sys.argv[1]).convert('RGB').save(sys.argv[2], 'PPM')\" " +
            Quoted(file),
        file);
}

// This builds its own command because the output name needs the ppm: prefix directly before it,
// where ConvertedBy would put a blank. The [0] picks the first frame, and a depth of 8 keeps the
// maximum value at the 255 that ReadNetpbm expects.
RgbPicture DecodeWithImageMagick(const std::filesystem::path& file) {
    std::filesystem::path out = file;
    out += ".reference.ppm";
    RunTool("/usr/bin/convert " + Quoted(file.string() + "[0]") + " -depth 8 ppm:" + Quoted(out));
    RgbPicture picture = ReadNetpbm(out);
    std::filesystem::remove(out);
    return picture;
}

RgbPicture DecodeWithNetpbm(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::string tool = (ext == ".gif" || ext == ".GIF") ? "giftopnm" : "pcxtoppm";
    // The tools write to standard output, so the command ends with > and ConvertedBy supplies the
    // redirection target.
    return ConvertedBy(tool + " " + Quoted(file) + " 2>/dev/null >", file);
}

// Red rises from 0 to 255 across and green downwards, while blue jumps between 25 and 225 in
// blocks of 7 by 5 pixels. The max calls avoid a division by zero when a side is 1. The script
// sits inside double quotes for the shell, so it must use single quotes only.
void WriteTestPattern(const std::filesystem::path& file, int width, int height) {
    std::ostringstream script;
    script << "/usr/bin/python3 -c \"import sys\nfrom PIL import Image\n"
           << "w, h = " << width << ", " << height << "\n"
           << "im = Image.new('RGB', (w, h))\npx = im.load()\n"
           << "for y in range(h):\n"
           << "    for x in range(w):\n"
           << "        px[x, y] = ((x * 255) // max(w - 1, 1), (y * 255) // max(h - 1, 1), "
              "((x // 7 + y // 5) % 2) * 200 + 25)\n"
           << "im.save(sys.argv[1])\" " << Quoted(file);
    RunTool(script.str());
}

PictureMachine::PictureMachine() = default;

std::filesystem::path PictureMachine::HostPath(const std::string& name) const {
    return machine_.driveC() / name;
}

void PictureMachine::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(HostPath(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> PictureMachine::Read(const std::string& name) const {
    std::ifstream in(HostPath(name), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

std::unique_ptr<Slide> PictureMachine::Load(const std::string& name) const {
    // The temporary string lives until the full expression ends, so the pointer stays valid
    // throughout the Slide constructor.
    return std::make_unique<Slide>(("C:\\" + name).c_str());
}

// Nothing here resets these two, so a test must set them before each decode whose questions it
// counts.
int questionsAsked = 0;
int yesAtQuestion = 0;
bool YesAtTheChosenQuestion() {
    // Counting starts at 1: with yesAtQuestion at 3 the answers are no, no, yes, then no again.
    return ++questionsAsked == yesAtQuestion;
}

std::vector<uint8_t> FirstByteOfEachRow(const std::string& name, StreamDecoder decode,
                                        InputArrived inputArrived) {
    std::vector<uint8_t> firsts;
    HFILE file = _lopen(("C:\\" + name).c_str(), OF_READ);
    if (file == HFILE_ERROR) return firsts;
    DecodedPicture picture;
    DecodeResult result = DecodeThroughStream(file, decode, picture, inputArrived);
    _lclose(file);
    if (result == DecodeResult::kDecoded && picture.info->bmiHeader.biBitCount == 8) {
        const BITMAPINFOHEADER& header = picture.info->bmiHeader;
        // Rounds the row length up to 4 bytes: a width of 5 gives 8.
        const uint32_t stride = (uint32_t(header.biWidth) + 3) & ~3u;
        const BYTE* rows = static_cast<const BYTE*>(GlobalLock(picture.bits));
        for (int r = header.biHeight - 1; r >= 0; --r) firsts.push_back(rows[r * stride]);
        GlobalUnlock(picture.bits);
    }
    // The blocks are released whatever the result was, each by the call that matches its kind of
    // handle.
    if (picture.bits != nullptr) GlobalFree(picture.bits);
    if (picture.info != nullptr) LocalFree(picture.info);
    return firsts;
}

// Low byte first: 0x1234 becomes 34 12, and bits above the sixteenth are dropped.
void Put16(std::vector<uint8_t>& out, unsigned value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

}  // namespace imaging_test
