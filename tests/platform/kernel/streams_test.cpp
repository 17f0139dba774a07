// The run time's handle duplication and buffered read streams, used as the picture decoders
// use them.
#include <string>

#include <gtest/gtest.h>
#include <win/windows.h>
#include <winhost/testing.h>

namespace {

using winhost::testing::TestMachine;

// Makes test files whose bytes betray a wrong position, then reads them through buffered streams
// opened on duplicated handles. A test opens a handle, duplicates it, and hands the duplicate to
// the stream, which closes it in _fclose while the original stays with the test. A buffer has to
// be set after the stream is opened and before its first read. The term i / 251 breaks the
// pattern's period of 256: byte 0 is 0 but byte 4096 is 16, so a buffer delivered twice shows up.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

TEST(Streams, DecoderPatternReadsEveryByte) {
    TestMachine machine;
    std::string bytes = Pattern(10000);
    machine.WriteFile("drive_c/PIC.PCX", bytes);
    HFILE file = _lopen("C:\\PIC.PCX", OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    CRTFILE* stream = _fdopen(_dup(file), "rb");
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(_setvbuf(stream, nullptr, _IOFBF, 4096), 0);
    ASSERT_EQ(_fseek(stream, 0, SEEK_SET), 0);
    unsigned char header[128];
    ASSERT_EQ(_fread(header, 1, 128, stream), 128u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header), 128), bytes.substr(0, 128));
    // Both calls draw on one stream position, so alternating them must lose no byte, also where
    // the 4096-byte buffer is refilled. Bytes compare as unsigned, which keeps a data byte of 0xFF
    // apart from EOF.
    for (size_t i = 128; i < bytes.size(); ++i) {
        int c = (i % 2) ? _getc(stream) : _fgetc(stream);
        ASSERT_EQ(c, static_cast<unsigned char>(bytes[i])) << i;
    }
    EXPECT_EQ(_getc(stream), EOF);
    // End of file is flagged once a read has failed there, and it doesn't count as an error.
    EXPECT_TRUE(_feof(stream));
    EXPECT_FALSE(_ferror(stream));
    EXPECT_EQ(_fclose(stream), 0);
    // The original handle is still open and usable.
    EXPECT_EQ(_llseek(file, 0, FILE_BEGIN), 0);
    char first;
    EXPECT_EQ(_lread(file, &first, 1), 1u);
    EXPECT_EQ(first, bytes[0]);
    EXPECT_EQ(_lclose(file), 0);
}

TEST(Streams, SeeksInsideAndOutsideTheBuffer) {
    TestMachine machine;
    std::string bytes = Pattern(20000);
    machine.WriteFile("drive_c/PIC.GIF", bytes);
    HFILE file = _lopen("C:\\PIC.GIF", OF_READ);
    CRTFILE* stream = _fdopen(_dup(file), "rb");
    // The stream uses this array until _fclose, so it must outlive the stream.
    char own[4096];
    ASSERT_EQ(_setvbuf(stream, own, _IOFBF, sizeof own), 0);
    struct Seek {
        long offset;
        int origin;
        long expected;
    };
    // Each _getc moves on by one, which the relative seeks must count: after 100 is read the
    // position is 101, and 50 more gives 151; after that read it is 152, and 20 back gives 132.
    // 4095 and 4096 lie on either side of a buffer boundary.
    const Seek seeks[] = {{100, SEEK_SET, 100},     {50, SEEK_CUR, 151},   {-20, SEEK_CUR, 132},
                          {15000, SEEK_SET, 15000}, {-1, SEEK_END, 19999}, {0, SEEK_SET, 0},
                          {4095, SEEK_SET, 4095},   {4096, SEEK_SET, 4096}};
    for (const Seek& s : seeks) {
        ASSERT_EQ(_fseek(stream, s.offset, s.origin), 0);
        EXPECT_EQ(_ftell(stream), s.expected);
        EXPECT_EQ(_getc(stream), static_cast<unsigned char>(bytes[s.expected])) << s.expected;
    }
    EXPECT_NE(_fseek(stream, -1, SEEK_SET), 0);
    // A read across the buffer's end, and a large read straight into memory.
    std::string big(9000, '\0');
    ASSERT_EQ(_fseek(stream, 3000, SEEK_SET), 0);
    EXPECT_EQ(_fread(big.data(), 1, 9000, stream), 9000u);
    EXPECT_EQ(big, bytes.substr(3000, 9000));
    ASSERT_EQ(_fseek(stream, 19990, SEEK_SET), 0);
    // Ten bytes are left at 19990, which is two items of 4 and a rest of 2 that isn't counted.
    EXPECT_EQ(_fread(big.data(), 4, 5, stream), 2u);  // whole items only
    _fclose(stream);
    _lclose(file);
}

TEST(Streams, RefusesWhatItCannotDo) {
    TestMachine machine;
    machine.WriteFile("drive_c/A.BIN", "abc");
    HFILE file = _lopen("C:\\A.BIN", OF_READ);
    HFILE copy = _dup(file);
    ASSERT_NE(copy, HFILE_ERROR);
    // The handle was opened for reading, so a writing mode is refused. The refusal must leave the
    // handle open, as the next stream is made from it.
    EXPECT_EQ(_fdopen(copy, "wb"), nullptr);
    EXPECT_EQ(_fdopen(-1, "rb"), nullptr);
    CRTFILE* stream = _fdopen(copy, "r");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(_getc(stream), 'a');
    EXPECT_NE(_setvbuf(stream, nullptr, _IOFBF, 4096), 0);  // too late once reading began
    // The refused buffer change must not disturb the position or drop what was already buffered.
    EXPECT_EQ(_getc(stream), 'b');
    _fclose(stream);
    EXPECT_EQ(_dup(12345), HFILE_ERROR);
    _lclose(file);
}

}  // namespace
