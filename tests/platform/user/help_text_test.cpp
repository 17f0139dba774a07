// winhost's help texts: topics by context, and what is not a help text of ours.
#include <gtest/gtest.h>
#include <winhost/help_text.h>

namespace {

// Parses help texts held in string literals and looks topics up by context number. The first test
// follows a good text through ParseHelpText and TopicFor; the second lists inputs for which the
// parser must return nothing.
TEST(HelpText, TopicsByContextWithTheFirstAsContents) {
    auto help = winhost::ParseHelpText(
        "# a comment\r\n"
        "\n"
        "@topic 0 Contents\r\n"
        "First line.\r\n"
        "\r\n"
        "Second paragraph.\r\n"
        "\r\n"
        "@topic 9000 Passwords\n"
        "# comments inside a topic are left out\n"
        "Type it twice.\n"
        "@topic 4294967295 Last\n");
    ASSERT_TRUE(help);
    ASSERT_EQ(help->topics.size(), 3u);
    // Blank lines between paragraphs stay, those before the next heading go, and CR LF becomes a
    // single line feed.
    EXPECT_EQ(help->topics[0].text, "First line.\n\nSecond paragraph.");
    EXPECT_EQ(winhost::TopicFor(*help, 9000).title, "Passwords");
    EXPECT_EQ(winhost::TopicFor(*help, 9000).text, "Type it twice.");
    EXPECT_EQ(winhost::TopicFor(*help, 4294967295u).title, "Last");
    // A context without a topic gets the first one.
    EXPECT_EQ(winhost::TopicFor(*help, 1234).title, "Contents");
}

TEST(HelpText, WhatIsNotAHelpTextOfOurs) {
    // 4294967296 is one more than 32 bits hold. The last text passes the limit by the length of
    // its heading.
    const std::string cases[] = {
        "",
        "# only a comment\n",
        "text before any topic\n@topic 1 A\n",
        "@topic x Title\n",
        "@topic 4294967296 Too large\n",
        "@topic  9000 Two blanks\n",
        std::string("?_\x03\x00\x0d\x00", 6),  // a binary help file of another viewer
        "@topic 1 A\n" + std::string(winhost::kHelpTextLimit, 'a'),
    };
    for (const std::string& text : cases)
        EXPECT_FALSE(winhost::ParseHelpText(text)) << text.substr(0, 40);
}

}  // namespace
