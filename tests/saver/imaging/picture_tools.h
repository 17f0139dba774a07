// What the loader tests share: files on the test machine, slides made from them, the decoded
// picture as plain RGB rows, and the independent decoders (Pillow, ImageMagick, netpbm) run
// on the same files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <win/windows.h>
#include <winhost/testing.h>

#include "imaging/decoded_picture.h"
#include "imaging/picture_stream.h"
#include "slideshow/slide.h"

namespace imaging_test {

// A picture as 8-bit red, green, blue triplets, top row first.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    bool operator==(const RgbPicture&) const = default;
};

// The first mismatching pixel, or "" when both are equal; for test messages.
std::string Difference(const RgbPicture& ours, const RgbPicture& theirs);

// The slide's decoded picture (1, 4, 8 or 24 bits, uncompressed, bottom-up) through its colour
// table, read straight from `info` and `bits`.
RgbPicture SlidePixels(const Slide& slide);

// Colour-table indices of the slide's picture, top row first (1, 4 and 8 bits only).
std::vector<uint8_t> SlideIndices(const Slide& slide);

// Reads a PBM, PGM or PPM file (binary forms) as RGB.
RgbPicture ReadNetpbm(const std::filesystem::path& file);

// Runs a shell command; the test fails when it does not exit with 0.
void RunTool(const std::string& command);

// The independent decoders, each writing the picture as PPM and reading it back.
RgbPicture DecodeWithPillow(const std::filesystem::path& file);
RgbPicture DecodeWithImageMagick(const std::filesystem::path& file);
// pcxtoppm or giftopnm, by the file's extension.
RgbPicture DecodeWithNetpbm(const std::filesystem::path& file);

// Writes a synthetic test picture (a smooth colour pattern with sharp edges) as PNG.
void WriteTestPattern(const std::filesystem::path& file, int width, int height);

// A machine whose drive C holds the test's pictures.
class PictureMachine {
  public:
    PictureMachine();
    // Host path of C:\<name>.
    std::filesystem::path HostPath(const std::string& name) const;
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::vector<uint8_t> Read(const std::string& name) const;
    // A slide made from C:\<name>.
    std::unique_ptr<Slide> Load(const std::string& name) const;

  private:
    winhost::testing::TestMachine machine_;
};

// An InputArrived that counts its questions in questionsAsked and answers yes to question
// number yesAtQuestion (never, when that is 0).
extern int questionsAsked;
extern int yesAtQuestion;
bool YesAtTheChosenQuestion();

// Runs a stream decoder (DecodeGif, DecodePcx) on C:\<name> as the slide does, asking
// `inputArrived` after each row, and gives the first byte of each row of an 8-bit picture,
// top row first; empty when the decoder gave no picture.
std::vector<uint8_t> FirstByteOfEachRow(const std::string& name, StreamDecoder decode,
                                        InputArrived inputArrived);

// Little-endian byte building for fixtures.
void Put16(std::vector<uint8_t>& out, unsigned value);
void Put32(std::vector<uint8_t>& out, uint32_t value);

}  // namespace imaging_test
