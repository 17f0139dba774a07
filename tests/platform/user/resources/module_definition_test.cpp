// The module-definition reader of the build: what 16-bit and 32-bit definitions say, and
// an error naming the file and the line for anything it does not understand.
#include <gtest/gtest.h>

#include "module_definition.h"

namespace {

using winhost::tools::ParseModuleDefinition;

// Feeds definition texts straight to ParseModuleDefinition and checks either the fields of the
// result or the exact error message. The parser gets the text, a file name to put in front of its
// messages, and a string that receives the message. Its result is tested as a condition before any
// field is read, since a refused text gives none. Two tests cover accepted definitions and the
// last is a table of refused ones.
TEST(ModuleDefinition, SixteenBitLibraryWithOrdinals) {
    const char* text =
        "; launcher library\n"
        "LIBRARY     ZEBINFO\n"
        "DESCRIPTION 'Zebnet Online launcher'\n"
        "EXETYPE     WINDOWS\n"
        "CODE        PRELOAD MOVEABLE DISCARDABLE\n"
        "DATA        PRELOAD MOVEABLE SINGLE\n"
        "HEAPSIZE    1024\n"
        "SEGMENTS\n"
        "    _TEXT CLASS 'CODE' PRELOAD\n"
        "EXPORTS     WEP @1 RESIDENTNAME\n"
        "    ZEBLAUNCH=ZEBLaunch @12\n"
        "    ZEBISONLINE = ZEBIsOnline @ 5 NODATA 2 ; parameter words\n"
        "    ZEBTABLE @7 DATA\n";
    std::string message;
    auto definition = ParseModuleDefinition(text, "zebinfo.def", &message);
    ASSERT_TRUE(definition) << message;
    EXPECT_EQ(definition->name, "ZEBINFO");
    EXPECT_TRUE(definition->library);
    EXPECT_EQ(definition->description, "Zebnet Online launcher");
    // Must stop the test on a mismatch, because the loop below indexes four entries.
    ASSERT_EQ(definition->exports.size(), 4u);
    // An export without "=" is its own internal name, as WEP and ZEBTABLE show. "@ 5" with a space
    // reads like "@5", and NODATA with its number leaves data false. WEP counts although it stands
    // on the EXPORTS line itself.
    struct Expected {
        const char* name;
        const char* internal;
        uint16_t ordinal;
        bool data;
    } expected[] = {{"WEP", "WEP", 1, false},
                    {"ZEBLAUNCH", "ZEBLaunch", 12, false},
                    {"ZEBISONLINE", "ZEBIsOnline", 5, false},
                    {"ZEBTABLE", "ZEBTABLE", 7, true}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(definition->exports[i].name, expected[i].name);
        EXPECT_EQ(definition->exports[i].internalName, expected[i].internal);
        EXPECT_EQ(definition->exports[i].ordinal, expected[i].ordinal);
        EXPECT_EQ(definition->exports[i].data, expected[i].data);
    }
}

TEST(ModuleDefinition, ProgramWithQuotedDescriptionAndNoExports) {
    std::string message;
    // Lines end in CR LF here, and no CR may end up in the name or the description.
    auto definition = ParseModuleDefinition(
        "NAME lumisca WINDOWAPI\r\nDESCRIPTION \"SCRNSAVE: Tavex Screen Saver\"\r\nSTACKSIZE "
        "5120\r\n",
        "lumisca.def", &message);
    ASSERT_TRUE(definition) << message;
    EXPECT_EQ(definition->name, "lumisca");
    EXPECT_FALSE(definition->library);
    EXPECT_EQ(definition->description, "SCRNSAVE: Tavex Screen Saver");
    EXPECT_TRUE(definition->exports.empty());

    // A doubled quote inside quoted text stands for one: It''s becomes It's. With no NAME or
    // LIBRARY statement the name stays empty and is not derived from "x.def".
    definition = ParseModuleDefinition("DESCRIPTION 'It''s here'\n", "x.def", &message);
    ASSERT_TRUE(definition) << message;
    EXPECT_EQ(definition->description, "It's here");
    EXPECT_EQ(definition->name, "");
}

TEST(ModuleDefinition, ErrorsNameTheFileAndTheLine) {
    // Both ends of the ordinal range are tried: 0 is one below it and 0x10000, 65536, is one
    // above. The 21-digit ordinal does not fit in 64 bits and must be refused, not wrapped into
    // range. Export names clash regardless of case, so "a" repeats "A"; duplicates are reported at
    // the later line and point back to the first. ORPHAN looks like an export, but with no EXPORTS
    // before it, it is read as a statement.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"NAME A\nFROBNICATE 3\n", "bad.def:2: unknown statement \"FROBNICATE\""},
        {"DESCRIPTION 'open\n", "bad.def:1: unclosed quote"},
        {"DESCRIPTION plain\n", "bad.def:1: DESCRIPTION takes one quoted text"},
        {"EXPORTS\n  A @1\n  B @1\n", "bad.def:3: ordinal 1 is used twice (first on line 2)"},
        {"EXPORTS\n  A @1\n  a @2\n", "bad.def:3: \"a\" is exported twice (first on line 2)"},
        {"EXPORTS\n  A @0\n", "bad.def:2: ordinal out of range 1..65535"},
        {"EXPORTS\n  A @777777777777777777777\n", "bad.def:2: ordinal out of range 1..65535"},
        {"EXPORTS\n  A @0x10000\n", "bad.def:2: ordinal out of range 1..65535"},
        {"EXPORTS\n  A @\n", "bad.def:2: \"@\" without an ordinal"},
        {"EXPORTS\n  A=3B @2\n", "bad.def:2: \"3B\" is not a function name"},
        {"EXPORTS\n  A @2 FASTEST\n", "bad.def:2: unknown export attribute \"FASTEST\""},
        {"CODE PRELOAD SPARKLY\n", "bad.def:1: unknown CODE attribute \"SPARKLY\""},
        {"HEAPSIZE lots\n", "bad.def:1: HEAPSIZE takes one number"},
        {"NAME A\nNAME B\n", "bad.def:2: the module is named twice"},
        {"NAME A FASTLOAD\n", "bad.def:1: unknown NAME attribute \"FASTLOAD\""},
        {"  ORPHAN @3\n", "bad.def:1: unknown statement \"ORPHAN\""},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a message from the previous case cannot satisfy this
        // one.
        std::string message;
        EXPECT_FALSE(ParseModuleDefinition(c.text, "bad.def", &message)) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
    }
}

}  // namespace
