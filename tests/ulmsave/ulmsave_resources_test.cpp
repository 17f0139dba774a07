// ULMSAVE's resource script and module definition, as the build compiles them: the string
// table the program loads by error code and the version block. (Linked into this test so
// that the table can be read in process.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <win/windows.h>

namespace {

TEST(UlmSaveResources, StringTable) {
    // GetModuleHandle finds only a module already in the process and loads nothing, so without the
    // linked-in module every check below would be pointless.
    HMODULE module = GetModuleHandle("ULMSAVE");
    ASSERT_NE(module, nullptr);
    const std::string start = "An error occurred while saving the file '%s'.\n";
    // The ids 4, 5, 32 and 112 are the Win32 error codes their texts describe. The '%s' is
    // compared as stored, since LoadString fills nothing in.
    const std::vector<std::pair<UINT, std::string>> strings = {
        {1, start + "Unknown error."},
        {4, start + "Too many files are open."},
        {5, start + "Access denied: you do not have write access rights."},
        {32, start + "Sharing violation: the file is being used by another application or user."},
        {112, start + "The disk is full."},
        {113, "Driver Error"},
        {114, "Ulmar Files"},
        {115, "Ulmar Runtime Files"},
        {116, "The file '%s' was saved, but the print driver's copy of it could not be deleted."},
    };
    for (const auto& [id, text] : strings) {
        char buffer[256] = "";
        // LoadString returns the characters copied without the terminating null, 12 for "Driver
        // Error", so a text cut short to fit the buffer would fail here too.
        EXPECT_EQ(LoadString(module, id, buffer, sizeof buffer), static_cast<int>(text.size()));
        EXPECT_EQ(buffer, text) << id;
    }
}

TEST(UlmSaveResources, VersionBlock) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSize("ULMSAVE", &handle);
    // A size of 0 means that no version block was found, and there would be nothing to query.
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfo("ULMSAVE", handle, size, block.data()));
    const std::vector<std::pair<std::string, std::string>> values = {
        {"FileDescription", "Rename function for Ulmar 7 driver"},
        {"FileVersion", "7.0.0.137"},
        {"InternalName", "ULMSAVE"},
    };
    for (const auto& [key, value] : values) {
        LPVOID text = nullptr;
        UINT length = 0;
        // VerQueryValue gives a pointer into the block, not a copy, so the block must outlive each
        // use of text.
        ASSERT_TRUE(VerQueryValue(block.data(), ("\\StringFileInfo\\040904e4\\" + key).c_str(),
                                  &text, &length))
            << key;
        EXPECT_STREQ(static_cast<const char*>(text), value.c_str()) << key;
    }
}

}  // namespace
