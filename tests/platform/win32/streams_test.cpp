#include <gtest/gtest.h>

#include <string>

#include <win/windows.h>

#include "test_folder.h"

namespace {

std::string Bytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 1);
    return s;
}

}  // namespace

// The decoders' pattern: dup the slide's handle, a stream on it with a small buffer,
// reads across buffer ends, seeks inside and outside the buffer, EOF at the end.
TEST(Streams, ReadAndSeekThroughASmallBuffer) {
    TestFolder folder;
    const std::string data = Bytes(1000);
    HFILE file = _lopen(folder.Write("pic.bin", data).c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    HFILE copy = _dup(file);
    ASSERT_NE(copy, HFILE_ERROR);
    CRTFILE* stream = _fdopen(copy, "rb");
    ASSERT_NE(stream, nullptr);
    char buffer[64];
    ASSERT_EQ(_setvbuf(stream, buffer, _IOFBF, sizeof buffer), 0);

    EXPECT_EQ(_getc(stream), static_cast<unsigned char>(data[0]));
    char got[100];
    ASSERT_EQ(_fread(got, 1, 100, stream), 100u);
    EXPECT_EQ(std::string(got, 100), data.substr(1, 100));
    EXPECT_EQ(_ftell(stream), 101);
    EXPECT_NE(_setvbuf(stream, nullptr, _IOFBF, 16), 0);  // too late once reading began

    ASSERT_EQ(_fseek(stream, 90, SEEK_SET), 0);  // back inside the buffer
    EXPECT_EQ(_fgetc(stream), static_cast<unsigned char>(data[90]));
    ASSERT_EQ(_fseek(stream, 500, SEEK_CUR), 0);
    EXPECT_EQ(_ftell(stream), 591);
    EXPECT_EQ(_getc(stream), static_cast<unsigned char>(data[591]));
    ASSERT_EQ(_fseek(stream, -4, SEEK_END), 0);
    EXPECT_EQ(_fread(got, 1, 10, stream), 4u);
    EXPECT_EQ(std::string(got, 4), data.substr(996));
    EXPECT_EQ(_getc(stream), EOF);
    EXPECT_NE(_feof(stream), 0);
    EXPECT_EQ(_ferror(stream), 0);
    EXPECT_NE(_fseek(stream, -2000, SEEK_CUR), 0);

    // The duplicate shared the original's position, as DOS handles did.
    EXPECT_EQ(_llseek(file, 0, FILE_CURRENT), 1000);
    EXPECT_EQ(_fclose(stream), 0);
    EXPECT_NE(_lclose(file), HFILE_ERROR);  // the original stays open until closed itself
}

TEST(Streams, OnlyReadStreamsOnOpenHandles) {
    TestFolder folder;
    HFILE file = _lopen(folder.Write("f.bin", "abc").c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_fdopen(file, "wb"), nullptr);
    EXPECT_EQ(_fdopen(file, "r+"), nullptr);
    EXPECT_EQ(_fdopen(HFILE_ERROR, "rb"), nullptr);
    // A large read goes around the buffer and still ends at the file's end.
    CRTFILE* stream = _fdopen(file, "rb");
    ASSERT_NE(stream, nullptr);
    char got[4096];
    EXPECT_EQ(_fread(got, 1, sizeof got, stream), 3u);
    EXPECT_NE(_feof(stream), 0);
    EXPECT_EQ(_fclose(stream), 0);
    EXPECT_EQ(_close(file), -1);  // _fclose closed it
}
