// The files of a CD-ROM drive holding an ISO 9660 image, read where they lie in the image:
// a disc built here byte by byte holds a file recorded in two extents, the second stored
// before the first, so that only a reader that follows the extents in order reads it right.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <win/windows.h>
#include <winhost/testing.h>

namespace {

namespace fs = std::filesystem;

constexpr size_t kSector = 2048;
constexpr uint32_t kFirstPart = 2 * kSector;  // every extent but the last is whole sectors
constexpr uint32_t kSecondPart = 1000;
constexpr uint32_t kSplitSize = kFirstPart + kSecondPart;

char PatternAt(uint32_t i) {
    return static_cast<char>((i * 7 + i / 251) & 0xFF);
}

void Both32(std::string& image, size_t at, uint32_t v) {  // little-endian, then big-endian
    for (int i = 0; i < 4; ++i) {
        image[at + i] = static_cast<char>(v >> (8 * i));
        image[at + 7 - i] = static_cast<char>(v >> (8 * i));
    }
}

// One directory record at `at`; returns its length.
size_t Record(std::string& image, size_t at, const std::string& name, uint32_t sector,
              uint32_t size, uint8_t flags) {
    const size_t length = (33 + name.size() + 1) & ~size_t{1};  // padded to an even length
    image[at] = static_cast<char>(length);
    Both32(image, at + 2, sector);
    Both32(image, at + 10, size);
    const char when[7] = {97, 6, 15, 12, 34, 56, 0};  // 1997-06-15 12:34:56 UTC
    for (int i = 0; i < 7; ++i) image[at + 18 + i] = when[i];
    image[at + 25] = static_cast<char>(flags);
    image[at + 28] = 1;  // volume sequence number
    image[at + 32] = static_cast<char>(name.size());
    image.replace(at + 33, name.size(), name);
    return length;
}

// Sector 16 the primary volume descriptor, 20 the root folder, 23 PLAIN.TXT, 24 the second
// extent of SPLIT.BIN, 30-31 its first.
std::string Disc() {
    std::string image(32 * kSector, '\0');
    const size_t pvd = 16 * kSector;
    image[pvd] = 1;
    image.replace(pvd + 1, 5, "CD001");
    image[pvd + 6] = 1;
    image.replace(pvd + 40, 32, std::string("SPLITDISC").append(23, ' '));
    Record(image, pvd + 156, std::string(1, '\0'), 20, kSector, 0x02);
    image[17 * kSector] = static_cast<char>(0xFF);  // the set's terminator
    image.replace(17 * kSector + 1, 5, "CD001");
    size_t at = 20 * kSector;
    at += Record(image, at, std::string(1, '\0'), 20, kSector, 0x02);
    at += Record(image, at, std::string(1, '\1'), 20, kSector, 0x02);
    at += Record(image, at, "PLAIN.TXT;1", 23, 11, 0);
    at += Record(image, at, "SPLIT.BIN;1", 30, kFirstPart, 0x80);  // more extents follow
    Record(image, at, "SPLIT.BIN;1", 24, kSecondPart, 0);
    image.replace(23 * kSector, 11, "hello world");
    for (uint32_t i = 0; i < kFirstPart; ++i) image[30 * kSector + i] = PatternAt(i);
    for (uint32_t i = 0; i < kSecondPart; ++i) image[24 * kSector + i] = PatternAt(kFirstPart + i);
    return image;
}

std::string Pattern(uint32_t from, uint32_t count) {
    std::string bytes;
    for (uint32_t i = from; i < from + count; ++i) bytes += PatternAt(i);
    return bytes;
}

std::string Read(HFILE file, UINT bytes) {
    std::string out(bytes, '\0');
    UINT got = _lread(file, out.data(), bytes);
    if (got == static_cast<UINT>(HFILE_ERROR)) return "<error>";
    out.resize(got);
    return out;
}

std::set<std::string> FilesBelow(const fs::path& folder) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (!e.is_directory()) files.insert(fs::relative(e.path(), folder).string());
    return files;
}

TEST(IsoImageDrive, FilesAreReadAtTheirExtentsAndNothingIsUnpacked) {
    winhost::testing::TestMachine machine(
        "[drive C]\npath = drive_c\n[drive D]\nimage = disc.iso\nkind = cdrom\n");
    machine.WriteFile("disc.iso", Disc());
    const std::set<std::string> before = FilesBelow(machine.prefix());

    _find_t found{};
    ASSERT_EQ(_dos_findfirst("D:\\SPLIT.BIN", 0, &found), 0u);
    EXPECT_EQ(static_cast<uint32_t>(found.size), kSplitSize);
    EXPECT_EQ(+found.wr_date, (17 << 9) | (6 << 5) | 15);  // 1997-06-15
    EXPECT_NE(found.attrib & _A_RDONLY, 0);

    HFILE file = _lopen("d:\\split.bin", OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_llseek(file, 0, FILE_END), static_cast<LONG>(kSplitSize));
    struct Step {
        LONG offset;
        int origin;
        UINT bytes;
        uint32_t from, count;  // the bytes of the file it reads
    } steps[] = {
        {0, FILE_BEGIN, 16, 0, 16},
        {kFirstPart - 6, FILE_BEGIN, 12, kFirstPart - 6, 12},  // across the two extents
        {100, FILE_CURRENT, 8, kFirstPart + 106, 8},
        {-6, FILE_END, 100, kSplitSize - 6, 6},  // a read ends at the file's end
        {0, FILE_CURRENT, 100, kSplitSize, 0},
        {kFirstPart, FILE_BEGIN, kSecondPart, kFirstPart, kSecondPart},
    };
    for (const Step& s : steps) {
        LONG at = _llseek(file, s.offset, s.origin);
        EXPECT_EQ(at, static_cast<LONG>(s.from)) << s.offset;
        EXPECT_EQ(Read(file, s.bytes), Pattern(s.from, s.count)) << s.offset;
    }
    // A duplicate shares the file position, as DOS handles do.
    EXPECT_EQ(_llseek(file, 10, FILE_BEGIN), 10);
    HFILE copy = _dup(file);
    ASSERT_NE(copy, HFILE_ERROR);
    EXPECT_EQ(Read(copy, 4), Pattern(10, 4));
    EXPECT_EQ(Read(file, 4), Pattern(14, 4));
    _close(copy);
    EXPECT_EQ(_llseek(file, -1, FILE_BEGIN), HFILE_ERROR);
    _lclose(file);

    // The whole file copied off the disc; nothing else is written anywhere.
    ASSERT_TRUE(CopyFile("D:\\SPLIT.BIN", "C:\\COPY.BIN", FALSE));
    EXPECT_EQ(machine.ReadFile("drive_c/COPY.BIN"), Pattern(0, kSplitSize));
    HFILE plain = _lopen("D:\\PLAIN.TXT", OF_READ);
    ASSERT_NE(plain, HFILE_ERROR);
    EXPECT_EQ(Read(plain, 64), "hello world");
    _lclose(plain);
    EXPECT_EQ(_lopen("D:\\PLAIN.TXT", OF_READWRITE), HFILE_ERROR);
    std::set<std::string> after = before;
    after.insert("drive_c/COPY.BIN");
    EXPECT_EQ(FilesBelow(machine.prefix()), after);
}

}  // namespace
