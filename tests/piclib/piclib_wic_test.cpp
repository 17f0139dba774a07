// PICLIB.DLL over the system's imaging component: each call bound by its ordinal, the
// formats it serves, pictures turned upright by their EXIF orientation, fitted into the
// box while decoding, transparency on black, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "piclib/piclib.h"

namespace {

// A Unix path of the build machine as Wine's drive Z: shows it.
std::string OnDriveZ(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return "Z:" + path;
}

struct Library {
    HMODULE module = nullptr;
    decltype(&PICOPEN) open = nullptr;
    decltype(&PICCLOSE) close = nullptr;
    decltype(&PICSETTARGET) setTarget = nullptr;
    decltype(&PICDESCRIBEBITMAP) describe = nullptr;
    decltype(&PICWRITEROWS) writeRows = nullptr;
    decltype(&PICGETTEXT) getText = nullptr;

    template <typename Call>
    void Bind(uint16_t ordinal, Call& call) {
        call = reinterpret_cast<Call>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, MAKEINTRESOURCE(ordinal))));
    }
    Library() {
        module = LoadLibraryA(OnDriveZ(PICLIB_LIBRARY).c_str());
        if (!module) return;
        Bind(PIC_ORD_OPEN, open);
        Bind(PIC_ORD_CLOSE, close);
        Bind(PIC_ORD_SET_TARGET, setTarget);
        Bind(PIC_ORD_DESCRIBE_BITMAP, describe);
        Bind(PIC_ORD_WRITE_ROWS, writeRows);
        Bind(PIC_ORD_GET_TEXT, getText);
    }
    ~Library() {
        if (module) FreeLibrary(module);
    }
};

std::string Fixture(const char* name) {
    return OnDriveZ(std::string(PICLIB_FIXTURES) + "/" + name);
}

struct Decoded {
    int16_t result = -1;
    LONG width = 0, height = 0;
    std::vector<BYTE> bits;  // bottom row first, BGR
    // The colour at (x, y), y counted from the top, as 0xRRGGBB.
    unsigned At(LONG x, LONG y) const {
        size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
        const BYTE* p = bits.data() + size_t(height - 1 - y) * stride + size_t(x) * 3;
        return unsigned(p[2]) << 16 | unsigned(p[1]) << 8 | p[0];
    }
};

Decoded Read(const Library& pic, const char* name, LONG boxWidth = 0, LONG boxHeight = 0) {
    Decoded out;
    uint16_t image = 0;
    out.result = pic.open(Fixture(name).c_str(), &image);
    if (out.result != PIC_OK) return out;
    pic.setTarget(image, boxWidth, boxHeight);
    BITMAPINFOHEADER header{};
    out.result = pic.describe(image, &header);
    if (out.result == PIC_OK) {
        out.width = header.biWidth;
        out.height = header.biHeight;
        out.bits.resize(header.biSizeImage);
        out.result = pic.writeRows(image, out.bits.data(), header.biSizeImage);
    }
    pic.close(image);
    return out;
}

// Within a few steps of the colour, as JPEG and scaling leave it.
bool Near(unsigned got, unsigned wanted) {
    for (int shift = 0; shift < 24; shift += 8) {
        int a = int(got >> shift & 0xFF), b = int(wanted >> shift & 0xFF);
        if (a - b > 24 || b - a > 24) return false;
    }
    return true;
}

}  // namespace

TEST(PicLibOnWindows, EveryCallIsBoundByItsOrdinal) {
    Library pic;
    ASSERT_NE(pic.module, nullptr);
    EXPECT_TRUE(pic.open && pic.close && pic.setTarget && pic.describe && pic.writeRows);
}

TEST(PicLibOnWindows, ReadsTheFormatsUprightAndFitted) {
    Library pic;
    ASSERT_TRUE(pic.open);
    // Stored on its side, 64 x 48 red | blue: upright 48 x 64, red above blue.
    Decoded side = Read(pic, "side.jpg");
    ASSERT_EQ(side.result, PIC_OK);
    EXPECT_EQ(side.width, 48);
    EXPECT_EQ(side.height, 64);
    EXPECT_TRUE(Near(side.At(24, 8), 0xFF0000)) << std::hex << side.At(24, 8);
    EXPECT_TRUE(Near(side.At(24, 56), 0x0000FF)) << std::hex << side.At(24, 56);

    // A 4000 x 3000 photo fitted into 800 x 600 while it is decoded.
    Decoded large = Read(pic, "large.jpg", 800, 600);
    ASSERT_EQ(large.result, PIC_OK);
    EXPECT_EQ(large.width, 800);
    EXPECT_EQ(large.height, 600);
    EXPECT_TRUE(Near(large.At(400, 300), 0xC03020)) << std::hex << large.At(400, 300);

    // Half-transparent green on black; a TIFF of one colour; never enlarged.
    Decoded half = Read(pic, "half.png", 400, 300);
    ASSERT_EQ(half.result, PIC_OK);
    EXPECT_EQ(half.width, 40);
    EXPECT_TRUE(Near(half.At(10, 10), 0x008000)) << std::hex << half.At(10, 10);
    Decoded solid = Read(pic, "solid.tif");
    ASSERT_EQ(solid.result, PIC_OK);
    EXPECT_EQ(solid.width, 50);
    EXPECT_EQ(solid.height, 40);
    EXPECT_TRUE(Near(solid.At(49, 39), 0x2040C0)) << std::hex << solid.At(49, 39);
}

TEST(PicLibOnWindows, RefusesWhatItDoesNotServe) {
    Library pic;
    ASSERT_TRUE(pic.open);
    struct Case {
        const char* file;
        int16_t expected;
    };
    const Case cases[] = {
        {"noise.bin", PIC_ERR_NOT_A_PICTURE},
        {"plain.bmp", PIC_ERR_NOT_A_PICTURE},  // the saver reads bitmaps itself
        {"cut.jpg", PIC_ERR_DAMAGED},          // a JPEG by its first bytes, no picture after them
        {"missing.jpg", PIC_ERR_CANNOT_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Read(pic, c.file).result, c.expected);
    }
    uint16_t image = 0;
    EXPECT_EQ(pic.open(nullptr, &image), PIC_ERR_BAD_ARGUMENT);
    EXPECT_EQ(pic.close(99), PIC_ERR_BAD_HANDLE);
}

// The photo's words come from the file's own bytes, as in the Linux build: EXIF in a JPEG,
// PNG text; a field the file does not say is PIC_ERR_NO_TEXT, a short buffer cuts at a
// character's end.
TEST(PicLibOnWindows, GivesThePhotosOwnWords) {
    Library pic;
    ASSERT_NE(pic.getText, nullptr);
    struct Case {
        const char* file;
        uint16_t field;
        int16_t result;
        const char* text;
    } cases[] = {
        {"words.jpg", PIC_TEXT_DATE_TAKEN, PIC_OK, "2026-07-14 18:03:09"},
        {"words.jpg", PIC_TEXT_CAMERA, PIC_OK, "Canon EOS 5D"},
        {"words.jpg", PIC_TEXT_TITLE, PIC_OK, "Abend am See"},
        {"words.png", PIC_TEXT_TITLE, PIC_OK, "\xD0\x9C\xD0\xBE\xD1\x80\xD0\xB5"},
        {"words.png", PIC_TEXT_CAMERA, PIC_ERR_NO_TEXT, ""},
        {"words.jpg", 9, PIC_ERR_BAD_ARGUMENT, ""},
    };
    for (const Case& c : cases) {
        uint16_t image = 0;
        ASSERT_EQ(pic.open(Fixture(c.file).c_str(), &image), PIC_OK) << c.file;
        char text[64] = "x";
        EXPECT_EQ(pic.getText(image, c.field, text, sizeof text), c.result) << c.file << c.field;
        EXPECT_STREQ(text, c.text) << c.file << c.field;
        if (c.field == PIC_TEXT_TITLE && c.result == PIC_OK && c.text[0] == '\xD0') {
            char shortText[4] = "";  // room for one Cyrillic letter and a half
            EXPECT_EQ(pic.getText(image, c.field, shortText, sizeof shortText), PIC_OK);
            EXPECT_STREQ(shortText, "\xD0\x9C");
        }
        pic.close(image);
    }
}
