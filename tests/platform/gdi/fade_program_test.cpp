// Runs the fade program headless with a script: the snapshots show the picture black with
// its text, half way up, and in full colour; the transcript has its sound.
#include <gtest/gtest.h>
#include <png.h>
#include <winhost/testing.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Starts the real program as a child process and judges it only by what it leaves behind: its exit
// status, three PNG files and a log. The test first fills the machine's folder with a sound file
// and a timed script, then runs the command to its end, and only then reads the pictures and the
// log from that same folder. ReadPng turns each picture into 0xRRGGBB values, row by row from the
// top, and gives an empty vector when reading fails, which the size checks then catch.
std::vector<uint32_t> ReadPng(const std::filesystem::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // Row stride 0 means tightly packed rows, so pixel i starts at byte 3 * i whatever the width.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    std::vector<uint32_t> out(size_t(image.width) * image.height);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (uint32_t(rgb[3 * i]) << 16) | (uint32_t(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
    return out;
}

TEST(FadeProgram, FadesInByPaletteAnimationAlone) {
    winhost::testing::TestMachine machine{
        "[machine]\nwindows = C:\\WINDOWS\nwave = yes\n\n[screen]\nwidth = 64\nheight = 48\nbits = "
        "8\n\n"
        "[drive C]\npath = drive_c\nkind = fixed\n"};
    // The explicit length 44 keeps the zero bytes: without it the string would end after five
    // characters, at the first zero.
    machine.WriteFile("drive_c/SOUND.WAV",
                      std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0"
                                  "\x11\x2b\0\0\x11\x2b\0\0\x01\0\x08\0data\0\0\0\0",
                                  44));
    machine.WriteFile("fade.script",
                      "at 150 snapshot black\n"
                      "at 350 snapshot half\n"
                      "at 800 snapshot full\n"
                      "at 900 quit\n");
    std::filesystem::path shots = machine.prefix() / "shots";
    // The folder is made before the program starts, as the snapshots are to be written into it.
    std::filesystem::create_directories(shots);
    // The settings stand in front of the program's path, so the shell passes them to this one
    // command and the test's own environment stays as it was.
    std::string command = "WINHOST_DESKTOP=headless WINHOST_PREFIX=" + machine.prefix().string() +
                          " WINHOST_SCRIPT=" + (machine.prefix() / "fade.script").string() +
                          " WINHOST_SNAPSHOT=" + shots.string() +
                          " WINHOST_LOG=" + (machine.prefix() / "transcript.txt").string() +
                          " " WINHOST_BINARY_DIR
                          "/tests/platform/gdi/fade_program/gdi_fade_program";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::vector<uint32_t> black = ReadPng(shots / "black.png");
    std::vector<uint32_t> half = ReadPng(shots / "half.png");
    std::vector<uint32_t> full = ReadPng(shots / "full.png");
    // These sizes must hold before the loop below indexes the vectors; an unreadable picture has
    // size 0 and ends the test here.
    ASSERT_EQ(black.size(), 64u * 48u);
    ASSERT_EQ(half.size(), black.size());
    ASSERT_EQ(full.size(), black.size());
    // Bands at x 0, 16, 32, 48 on row 5: black, then half, then the full colours.
    const uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xC8A028};
    for (int band = 0; band < 4; ++band) {
        // Three pixels into each band, clear of its edge: band 2 gives 320 + 32 + 3 = 355, which
        // is x 35 on row 5.
        size_t at = 5 * 64 + size_t(band) * 16 + 3;
        EXPECT_EQ(black[at], 0u) << band;
        EXPECT_NE(half[at], 0u) << band;
        EXPECT_NE(half[at], colours[band]) << band;
        EXPECT_EQ(full[at], colours[band]) << band;
    }
    // The text is white from the start: white is fixed even without the static colours.
    int white = 0;
    for (uint32_t p : black) white += p == 0xFFFFFF;
    EXPECT_GT(white, 10);
    std::ifstream in(machine.prefix() / "transcript.txt");
    std::stringstream transcript;
    transcript << in.rdbuf();
    EXPECT_NE(transcript.str().find("sound play \"C:\\SOUND.WAV\" flags=0x000b"), std::string::npos)
        << transcript.str();
    EXPECT_NE(transcript.str().find("sound stop"), std::string::npos);
}

}  // namespace
