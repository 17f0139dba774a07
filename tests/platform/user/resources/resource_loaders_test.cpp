// The resource loaders over this test's own compiled resources (resources_test.rc), as a
// program sees them: string tables, raw resources, icons, the version block and the module
// table that the module definition produced.
#include <win/windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <winhost/module_registry.h>

#include "user/resource_icon.h"

// Each test asks a loader for known entries and compares the answers with literals, so an edit to
// resources_test.rc or the module definition has to be matched here. The tests share no variables;
// they reach the running program's own module through a null instance, its handle or its file
// name. The two extern "C" functions are there to be exported: the last test calls them through
// the addresses in the export table and tells them apart by their results, 1 and 2.
extern "C" int TestProcOne() {
    return 1;
}
// Already in capitals, unlike TestProcOne; the export table is expected to list both names in
// capitals.
extern "C" int TESTPROCTWO() {
    return 2;
}

namespace {

// The size goes to the loader unchecked, so it must not exceed the 256 bytes of the local buffer.
std::string Load(UINT id, int size = 256) {
    char buffer[256];
    // With this fill, a missing string compares equal to "" only if the loader itself writes the
    // terminator.
    std::memset(buffer, 'x', sizeof buffer);
    int count = LoadStringA(nullptr, id, buffer, size);
    EXPECT_EQ(static_cast<size_t>(count), std::strlen(buffer)) << "id " << id;
    return buffer;
}

TEST(StringTables, FindsStringsInEveryBlock) {
    // String tables hold ids in blocks of 16, so 15 closes the first block and 16 opens the
    // second; 113 = 7 * 16 + 1 is the second entry of the eighth.
    struct Case {
        UINT id;
        const char* text;
    } cases[] = {
        {1, "First"},
        {15, "Last of block one"},
        {16, "First of block two"},
        {113, "Driver Error"},
        {200, "Tab\there, and \"quotes\""},
        {1000, "Caf\xe9 cr\xe8me"},  // code page 1252 survives the UTF-16 of the .res
        {2, ""},                     // a gap inside a block
        {17, ""},
        {4000, ""},  // a block that does not exist
    };
    for (const auto& c : cases) EXPECT_EQ(Load(c.id), c.text) << "id " << c.id;
}

TEST(StringTables, CutsToTheBufferAndAlwaysTerminates) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // The size counts the terminator: 6 leaves room for five characters, and the size of 1 below
    // for none.
    EXPECT_EQ(LoadStringA(nullptr, 113, buffer, 6), 5);
    EXPECT_STREQ(buffer, "Drive");
    EXPECT_EQ(LoadStringA(nullptr, 113, buffer, 1), 0);
    EXPECT_STREQ(buffer, "");
    // With no room or no buffer, only the returned count of 0 is checked.
    EXPECT_EQ(LoadStringA(nullptr, 113, buffer, 0), 0);
    EXPECT_EQ(LoadStringA(nullptr, 113, nullptr, 8), 0);
}

TEST(RawResources, NumberedAndNamedRawResources) {
    HRSRC named = FindResourceA(nullptr, "rawbytes", RT_RCDATA);  // names match in any case
    ASSERT_NE(named, nullptr);
    // Asserted, not just expected, because the memcmp below reads six bytes.
    ASSERT_EQ(SizeofResource(nullptr, named), 6u);
    const auto* bytes =
        static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, named)));
    ASSERT_NE(bytes, nullptr);
    const unsigned char expected[] = {1, 2, 3, 4, 'A', 'B'};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof expected), 0);

    HRSRC seven = FindResourceA(nullptr, MAKEINTRESOURCE(7), RT_RCDATA);
    ASSERT_NE(seven, nullptr);
    // "#7" is the text form of the integer id 7, so it must give the same handle.
    EXPECT_EQ(FindResourceA(nullptr, "#7", RT_RCDATA), seven);
    EXPECT_EQ(SizeofResource(nullptr, seven), 5u);

    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCE(8), RT_RCDATA), nullptr);
    // Id and type must both match: 7 exists as raw data but not as a dialog.
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCE(7), RT_DIALOG), nullptr);
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
}

TEST(Icons, ModuleIconsAndSystemIcons) {
    HICON icon = LoadIconA(winhost::ProgramInstance(), MAKEINTRESOURCE(100));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconA(winhost::ProgramInstance(), MAKEINTRESOURCE(100)), icon);  // loaded once
    // The group's 32 x 32 image is chosen; its masked left column is transparent.
    const winhost::IconImage* image = winhost::IconFromHandle(icon);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 32);
    ASSERT_EQ(image->height, 32);
    // Pixels are 0xAARRGGBB, row by row from the top, so the shift leaves the alpha; index 31 * 32
    // + 5 is row 31, column 5.
    EXPECT_EQ(image->pixels[0] >> 24, 0u);
    EXPECT_EQ(image->pixels[1], 0xFF00C800u);            // top row: (0, 200, 0)
    EXPECT_EQ(image->pixels[31 * 32 + 5], 0xFF00C8F8u);  // bottom row: blue 31 * 8
    EXPECT_NE(LoadIconA(winhost::ProgramInstance(), "NamedIcon"), nullptr);
    EXPECT_EQ(LoadIconA(winhost::ProgramInstance(), MAKEINTRESOURCE(101)), nullptr);
    for (LPCSTR id : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK})
        EXPECT_NE(LoadIconA(nullptr, id), nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_HAND), LoadIconA(nullptr, IDI_EXCLAMATION));
    // For icons a null instance means the system's set, so the program's own icon 100 is not found
    // through it.
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCE(100)), nullptr);
}

TEST(VersionInfo, FixedPartTranslationAndTexts) {
    // Starts at 99 so that the 0 checked below proves the call wrote it.
    DWORD handle = 99;
    DWORD size = GetFileVersionInfoSizeA("RESTEST.EXE", &handle);
    EXPECT_EQ(handle, 0u);
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    // The size was asked for by bare name in capitals; a full path in lower case must reach the
    // same block.
    ASSERT_TRUE(GetFileVersionInfoA("C:\\PROGRAMS\\restest.exe", 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &length));
    EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00070000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000089u);

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<LPVOID*>(&translation), &length));
    ASSERT_EQ(length, 4u);
    // Language 0x0409 and code page 1252 (0x04E4) together spell the key 040904E4 used below.
    EXPECT_EQ(translation[0], 0x409);
    EXPECT_EQ(translation[1], 1252);

    struct Case {
        const char* key;
        const char* text;
    } cases[] = {
        {"\\StringFileInfo\\040904E4\\FileDescription", "Rename function for Ulmar 7 driver"},
        {"\\StringFileInfo\\040904e4\\internalname", "ULMSAVE"},
        {"\\StringFileInfo\\040904E4\\FileVersion", "7.0.0.137"},
    };
    for (const auto& c : cases) {
        char* text = nullptr;
        ASSERT_TRUE(VerQueryValueA(block.data(), c.key, reinterpret_cast<LPVOID*>(&text), &length))
            << c.key;
        EXPECT_STREQ(text, c.text);
        // The length includes the terminator, so "ULMSAVE" gives 8.
        EXPECT_EQ(length, std::strlen(c.text) + 1);
    }
    char* missing = nullptr;
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904E4\\Comments",
                                reinterpret_cast<LPVOID*>(&missing), &length));
    EXPECT_EQ(GetFileVersionInfoSizeA("NOSUCH.DLL", &handle), 0u);
}

TEST(ModuleImage, DefinitionGivesNameDescriptionAndExports) {
    winhost::Module* module = winhost::FindModule("restest.exe");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(winhost::ProgramInstance(), winhost::HandleOfModule(module));
    const winhost::ModuleImage* image = module->image;
    EXPECT_STREQ(image->name, "RESTEST");
    EXPECT_STREQ(image->description, "Resource loader tests");
    EXPECT_FALSE(image->library);
    // Guards the indexing of both entries below.
    ASSERT_EQ(image->exportCount, 2u);
    EXPECT_STREQ(image->exports[0].name, "TESTPROCONE");
    // The ordinals are 3 and 4 although the entries sit at 0 and 1, so an ordinal is not an index
    // into this table.
    EXPECT_EQ(image->exports[0].ordinal, 3);
    EXPECT_EQ(reinterpret_cast<int (*)()>(image->exports[0].address)(), 1);
    EXPECT_STREQ(image->exports[1].name, "TESTPROCTWO");
    EXPECT_EQ(image->exports[1].ordinal, 4);
    EXPECT_EQ(reinterpret_cast<int (*)()>(image->exports[1].address)(), 2);
}

}  // namespace
