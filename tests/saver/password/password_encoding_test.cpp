/*
 * Checks the password encoding from its smallest step up to the whole. XorIfAllowed changes one
 * character if the result stays in the allowed set, ScrambleText applies the scrambling to a text
 * in place, and EncodePassword ignores the case of the typed text before scrambling it. The
 * allowed set matters because the stored form is written to a profile file, whose syntax reserves
 * some characters.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "password/password_encoding.h"

namespace {

std::string Encoded(std::string text) {
    EncodePassword(text.data());
    return text;
}

// Scrambles a copy as it stands; unlike Encoded it does not change the case first.
std::string Scrambled(std::string text) {
    ScrambleText(text.data());
    return text;
}

const char* const kPasswords[] = {
    "A",
    "AB",
    "SECRET",
    "PASSWORD123",
    "ZZZZZZZZZZZZZZZZZZZZ",
    "Q1W2E3R4",
    "!@$%^&*()",
    "12345678901234567890",
    "~{}|<>?/",
};

TEST(ScrambleText, KeepsTheLengthAndGivesTheSameFormForTheSameText) {
    for (const char* password : kPasswords) {
        SCOPED_TRACE(password);
        std::string once = Scrambled(password);
        EXPECT_EQ(once.size(), std::string(password).size());
        EXPECT_EQ(Scrambled(password), once);
    }
}

TEST(ScrambleText, ChangesTheText) {
    for (const char* password : {"SECRET", "PASSWORD123", "Q1W2E3R4", "AB"}) {
        // The left side is a std::string, so this compares characters and not pointers.
        EXPECT_NE(Scrambled(password), password) << password;
    }
}

TEST(ScrambleText, EmptyTextStaysEmpty) {
    EXPECT_EQ(Scrambled(""), "");
}

TEST(ScrambleText, OutputStaysInTheAllowedSet) {
    // Texts made only of allowed characters never leave the set: the profile line that
    // holds the stored form keeps every character.
    std::mt19937 random(7);
    // The set is collected by asking the predicate about all 256 byte values, so the test follows
    // any change to it. The fixed seed gives the same texts in each run.
    std::string allowed;
    for (int c = 0; c < 256; ++c)
        if (IsAllowedPasswordCharacter(static_cast<uint8_t>(c)))
            allowed.push_back(static_cast<char>(c));
    for (int round = 0; round < 500; ++round) {
        std::string text;
        // Gives lengths from 1 to 20; the empty text has its own test.
        size_t length = 1 + random() % 20;
        for (size_t i = 0; i < length; ++i) text.push_back(allowed[random() % allowed.size()]);
        std::string out = Scrambled(text);
        for (char c : out) {
            ASSERT_TRUE(IsAllowedPasswordCharacter(static_cast<uint8_t>(c)))
                << "text " << text << " gave " << out;
        }
    }
}

TEST(AllowedSet, HoldsNoCharacterTheProfileSyntaxReserves) {
    for (char c : std::string(" []=;\"'#\t\r\n")) {
        EXPECT_FALSE(IsAllowedPasswordCharacter(static_cast<uint8_t>(c))) << int(c);
    }
    EXPECT_FALSE(IsAllowedPasswordCharacter(0x7F));
    EXPECT_FALSE(IsAllowedPasswordCharacter(0xE9));
    for (char c : std::string("AZaz09!~@"))
        EXPECT_TRUE(IsAllowedPasswordCharacter(static_cast<uint8_t>(c)));
}

TEST(XorIfAllowed, ReplacesOnlyWithAnAllowedCharacter) {
    char c = 'A';
    EXPECT_TRUE(XorIfAllowed(c, 1));  // 'A' ^ 1 = '@'
    EXPECT_EQ(c, '@');
    c = 'A';
    EXPECT_FALSE(XorIfAllowed(c, 'A'));  // would be NUL
    EXPECT_EQ(c, 'A');
    c = 'A';
    EXPECT_FALSE(XorIfAllowed(c, 0x61));  // would be a blank
    EXPECT_EQ(c, 'A');
    c = 'A';
    EXPECT_TRUE(XorIfAllowed(c, 0x101));  // only the low 8 bits count
    EXPECT_EQ(c, '@');
}

TEST(EncodePassword, OneCharacterIsMixedWithTheLengthAndTheConstant) {
    // "a" -> "A" -> 'A' ^ 1 = '@' -> '@' ^ 0x15 = 'U'.
    EXPECT_EQ(kScrambleConstant, 0x15);
    EXPECT_EQ(Encoded("a"), "U");
}

TEST(EncodePassword, CaseOfTheTypedTextDoesNotMatter) {
    EXPECT_EQ(Encoded("secret"), Encoded("SECRET"));
    EXPECT_EQ(Encoded("SeCrEt9"), Encoded("sEcReT9"));
    // Ties the two functions together: encoding equals scrambling the upper-case text.
    EXPECT_EQ(Encoded("secret"), Scrambled("SECRET"));
}

}  // namespace
