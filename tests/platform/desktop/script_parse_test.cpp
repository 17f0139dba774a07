// ParseScript: timed input, answers and their quoting, and the errors that refuse a script
// with its file and line.
#include <gtest/gtest.h>

#include <win/windows.h>
#include <winhost/script.h>
#include <winhost/testing.h>

#include "desktop/script_player.h"

namespace {

using winhost::DialogAction;
using winhost::ParseScript;
using winhost::ScriptAnswer;
using winhost::ScriptEvent;

// Parses text that is expected to be valid. A refusal is recorded with the parser's message but
// does not stop the test; the caller then gets an empty script, so check the sizes with ASSERT
// before indexing into it.
winhost::Script Parse(const std::string& text) {
    std::string message;
    auto script = ParseScript(text, "test.script", &message);
    EXPECT_TRUE(script.has_value()) << message;
    return script ? *script : winhost::Script{};
}

// The lines are deliberately out of order: 1300, 1000, 1200 must come back as 1000, 1200, 1300.
// Command words, modifiers and key names are read in either case.
TEST(ScriptParse, TimedInputInTimeOrder) {
    winhost::Script s = Parse(
        "# a comment line\n"
        "at 1300 key alt+F4        # closes the window\n"
        "at 1000 mouse 320 -5\n"
        "AT 1200 Key shift+ctrl+a\n"
        "at 1400 type \"New User\"\n"
        "at 1500 click right 10 10\n"
        "at 1500 snapshot after-fade\n"
        "\n"
        "at 60000 quit\r\n");
    // Seven events from nine lines: the comment line and the blank one give none. It must be an
    // ASSERT, because the checks below index up to 6.
    ASSERT_EQ(s.events.size(), 7u);
    EXPECT_EQ(s.file, "test.script");
    const ScriptEvent& mouse = s.events[0];
    EXPECT_EQ(mouse.at, 1000u);
    EXPECT_EQ(mouse.kind, ScriptEvent::Kind::Mouse);
    EXPECT_EQ(mouse.x, 320);
    EXPECT_EQ(mouse.y, -5);
    // An event keeps the line it was written on, not its place after sorting. The mouse line is
    // third because the comment above it counts.
    EXPECT_EQ(mouse.line, 3);
    const ScriptEvent& chord = s.events[1];
    EXPECT_EQ(chord.kind, ScriptEvent::Kind::Key);
    // A letter key is stored as its capital, so a written "a" compares equal to 'A'; shift is told
    // apart only by its own flag.
    EXPECT_EQ(chord.virtualKey, (unsigned)'A');
    EXPECT_TRUE(chord.shift && chord.ctrl && !chord.alt);
    const ScriptEvent& altF4 = s.events[2];
    EXPECT_EQ(altF4.virtualKey, (unsigned)VK_F4);
    EXPECT_TRUE(altF4.alt && !altF4.shift && !altF4.ctrl);
    EXPECT_EQ(s.events[3].kind, ScriptEvent::Kind::Type);
    EXPECT_EQ(s.events[3].text, "New User");
    EXPECT_EQ(s.events[4].kind, ScriptEvent::Kind::Click);
    // The word "right" is stored as button number 1.
    EXPECT_EQ(s.events[4].button, 1);
    // Two events at one time keep the order written.
    EXPECT_EQ(s.events[5].kind, ScriptEvent::Kind::Snapshot);
    EXPECT_EQ(s.events[5].text, "after-fade");
    // This line ends in a carriage return and a newline, and the return must not become part of
    // the word "quit".
    EXPECT_EQ(s.events[6].kind, ScriptEvent::Kind::Quit);
    EXPECT_EQ(s.events[6].at, 60000u);
}

// Key names are the VK_ constants without their prefix, in either case; a digit or letter stands
// for its own key, so "z" gives 'Z'.
TEST(ScriptParse, KeyNames) {
    struct Case {
        const char* name;
        unsigned vk;
    };
    const Case cases[] = {{"SPACE", VK_SPACE},
                          {"RETURN", VK_RETURN},
                          {"ESCAPE", VK_ESCAPE},
                          {"TAB", VK_TAB},
                          {"LEFT", VK_LEFT},
                          {"F1", VK_F1},
                          {"F12", VK_F12},
                          {"7", '7'},
                          {"z", 'Z'},
                          {"NUMPAD5", VK_NUMPAD5},
                          {"delete", VK_DELETE},
                          {"OEM_PLUS", VK_OEM_PLUS}};
    for (const Case& c : cases) {
        // Names the key in a failure, including one reported from inside Parse, where the loop's
        // case is not visible.
        SCOPED_TRACE(c.name);
        winhost::Script s = Parse(std::string("at 1 key ") + c.name + "\n");
        ASSERT_EQ(s.events.size(), 1u);
        EXPECT_EQ(s.events[0].virtualKey, c.vk);
    }
}

// One script holds both forms of answer: a dialog block that runs to its "end", and single lines
// for the other kinds. Backslashes are escaped twice here, once for C++ and once for the script,
// so work out the script's own text before changing a literal.
TEST(ScriptParse, AnswersAndQuoting) {
    winhost::Script s = Parse(
        "when dialog 2001\n"
        "  set 107 \"secret \\\"word\\\"\"\n"
        "  check 529\n"
        "  uncheck 519\n"
        "  select 504 \"TAVEX_PHOTO1\"\n"
        "  scroll 523 PageUp\n"
        "  click 2007\n"
        "  press 1\n"
        "end\n"
        "when dialog PREFBOX\n"
        "end\n"
        "when messagebox \"Zebnet Online\" press yes\n"
        "when messagebox * press ok\n"
        "when savefile choose \"C:\\DOCS\\LETTER.ULM\"\n"
        "when openfile choose \"C:\\\\\"\n"
        "when openfile cancel\n"
        "when help start\n");
    ASSERT_EQ(s.answers.size(), 8u);
    const ScriptAnswer& dialog = s.answers[0];
    EXPECT_EQ(dialog.kind, ScriptAnswer::Kind::Dialog);
    // The target stays text even when it is a number, since a dialog may also be given by name, as
    // PREFBOX is below.
    EXPECT_EQ(dialog.target, "2001");
    ASSERT_EQ(dialog.actions.size(), 7u);
    EXPECT_EQ(dialog.actions[0].kind, DialogAction::Kind::Set);
    EXPECT_EQ(dialog.actions[0].control, 107);
    // Inside quotes the script writes \" for a quote mark, so \"word\" is stored as "word" with
    // its marks.
    EXPECT_EQ(dialog.actions[0].text, "secret \"word\"");
    EXPECT_EQ(dialog.actions[1].kind, DialogAction::Kind::Check);
    EXPECT_EQ(dialog.actions[2].kind, DialogAction::Kind::Uncheck);
    EXPECT_EQ(dialog.actions[3].kind, DialogAction::Kind::Select);
    EXPECT_EQ(dialog.actions[3].text, "TAVEX_PHOTO1");
    EXPECT_EQ(dialog.actions[4].kind, DialogAction::Kind::Scroll);
    // Scroll directions are stored in lower case, unlike the selected text above, which keeps its
    // capitals.
    EXPECT_EQ(dialog.actions[4].text, "pageup");
    EXPECT_EQ(dialog.actions[5].kind, DialogAction::Kind::Click);
    EXPECT_EQ(dialog.actions[6].kind, DialogAction::Kind::Press);
    EXPECT_EQ(dialog.actions[6].control, 1);
    EXPECT_EQ(dialog.actions[6].line, 8);
    EXPECT_EQ(s.answers[1].target, "PREFBOX");
    // A block without actions is valid and still counts as an answer.
    EXPECT_TRUE(s.answers[1].actions.empty());
    EXPECT_EQ(s.answers[2].kind, ScriptAnswer::Kind::MessageBox);
    EXPECT_EQ(s.answers[2].target, "Zebnet Online");
    EXPECT_EQ(s.answers[2].button, "yes");
    EXPECT_EQ(s.answers[3].target, "*");
    EXPECT_EQ(s.answers[4].kind, ScriptAnswer::Kind::SaveFile);
    // A single backslash before a letter is kept as it is, so ordinary paths need no doubling.
    EXPECT_EQ(s.answers[4].path, std::optional<std::string>("C:\\DOCS\\LETTER.ULM"));
    EXPECT_EQ(s.answers[5].path, std::optional<std::string>("C:\\"));
    EXPECT_EQ(s.answers[6].kind, ScriptAnswer::Kind::OpenFile);
    // Cancel is told from a chosen file by the path having no value.
    EXPECT_FALSE(s.answers[6].path.has_value());
    EXPECT_EQ(s.answers[7].kind, ScriptAnswer::Kind::Help);
}

// Taking an answer uses it up, and the earliest unused one that matches is given. Answers that do
// not match are passed over without being used. The split literals keep the C of CRAN out of the
// hex escape before it.
TEST(ScriptParse, AnswersAreTakenOnceInTheOrderWritten) {
    winhost::testing::TestMachine machine;  // the installed script goes with the machine
    winhost::Script s = Parse(
        "when messagebox \"Zebnet Online\" press no\n"
        "when messagebox * press ok\n"
        "when dialog PREFBOX\nend\n"
        "when dialog 2003\nend\n"
        "when dialog \xC9"
        "CRAN\nend\n");
    winhost::InstallScript(s);
    using K = ScriptAnswer::Kind;
    ScriptAnswer* first = winhost::TakeAnswer(K::MessageBox, "Zebnet Online");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->button, "no");
    // The same caption now falls through to the "*" answer, because the exact one is spent.
    ScriptAnswer* second = winhost::TakeAnswer(K::MessageBox, "Zebnet Online");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->button, "ok");
    // Both message box answers are used, so even a matching caption finds nothing.
    EXPECT_EQ(winhost::TakeAnswer(K::MessageBox, "Zebnet Online"), nullptr);
    // The number matches although the name "Configure" does not; either is enough. The unused
    // PREFBOX block written earlier is skipped and stays available for the lookup by name below.
    EXPECT_NE(winhost::TakeAnswer(K::Dialog, "2003", "Configure"), nullptr);
    EXPECT_EQ(winhost::TakeAnswer(K::Dialog, "2003"), nullptr);
    EXPECT_NE(winhost::TakeAnswer(K::Dialog, "7", "prefbox"), nullptr);  // by name, any case
    // Names are matched in the 1252 code page's case, as Windows matches resource names.
    EXPECT_EQ(winhost::TakeAnswer(K::Dialog, "8",
                                  "\xC9"
                                  "CRAN_"),
              nullptr);
    // E9 is the small form of C9 in that code page. The failed lookup of the longer name just
    // before did not use the answer up.
    EXPECT_NE(winhost::TakeAnswer(K::Dialog, "8", "\xE9\x63ran"), nullptr);
    EXPECT_EQ(winhost::TakeAnswer(K::SaveFile, ""), nullptr);
}

TEST(ScriptParse, ErrorsNameTheFileAndTheLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"at 100 jump\n", "test.script:1: unknown command \"jump\""},
        {"wait 100\n", "test.script:1: unknown command \"wait\""},
        {"at -5 quit\n", "test.script:1: bad time \"-5\""},
        {"at 99999999999999999999 quit\n", "test.script:1: bad time \"99999999999999999999\""},
        {"at 1\n", "test.script:1: missing words: at TIME COMMAND"},
        {"at 1 mouse 10\n", "test.script:1: missing words: at TIME mouse X Y"},
        {"at 1 mouse 10 20 30\n", "test.script:1: unexpected \"30\""},
        {"at 1 mouse 1.5 2\n", "test.script:1: bad number \"1.5\""},
        {"at 1 key meta+A\n", "test.script:1: unknown modifier \"meta\""},
        {"at 1 key F25\n", "test.script:1: unknown key \"F25\""},
        {"at 1 click left 1 2 3\n", "test.script:1: unexpected \"3\""},
        {"at 1 click side 1 2\n", "test.script:1: unknown button \"side\""},
        {"at 1 snapshot ../../etc/x\n", "test.script:1: bad snapshot name \"../../etc/x\""},
        {"at 1 type \"open\n", "test.script:1: the quoted text is not closed"},
        {"at 1 type \"a\"b\n", "test.script:1: a blank must follow the closing quote"},
        {"\n\nwhen dialog 2001\n  set 107\nend\n", "test.script:4: missing words: set ID TEXT"},
        {"when dialog 2001\n  check x\nend\n", "test.script:2: bad control id \"x\""},
        {"when dialog 2001\n  scroll 5 sideways\nend\n",
         "test.script:2: unknown scroll direction \"sideways\""},
        {"when dialog 2001\n  wiggle 5\nend\n", "test.script:2: unknown dialog action \"wiggle\""},
        {"at 1 quit\nwhen dialog 2001\n  press 1\n",
         "test.script:2: the \"when dialog\" block has no end"},
        {"when messagebox Caption press\n",
         "test.script:1: missing words: when messagebox CAPTION press BUTTON"},
        {"when savefile pick \"C:\\A\"\n",
         "test.script:1: expected choose or cancel, not \"pick\""},
        {"when help stop\n", "test.script:1: expected start, not \"stop\""},
        {"when printer start\n", "test.script:1: unknown answer \"printer\""},
        {"end\n", "test.script:1: end without a \"when dialog\" block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string message;
        // A refused script gives no value at all, not the part read before the error.
        EXPECT_FALSE(ParseScript(c.script, "test.script", &message).has_value());
        EXPECT_EQ(message, c.message);
    }
}

TEST(ScriptParse, AnUnansweredDialogEndsTheRunWith97) {
    winhost::testing::TestMachine machine;
    // The statement runs in a child process, so the exit does not end the test program and the
    // script installed there never reaches the parent.
    EXPECT_EXIT(
        {
            winhost::InstallScript(Parse("when messagebox Other press ok\n"));
            winhost::Unanswered("dialog 2001");
        },
        ::testing::ExitedWithCode(97), "dialog 2001 has no answer in the script");
    // No script is installed in this process, which is why the message differs from the one above.
    EXPECT_EXIT(winhost::Unanswered("messagebox \"Driver Error\""), ::testing::ExitedWithCode(97),
                "nothing can give one");
}

// Parse itself checks that the text is accepted; these lines add that blanks and comments leave
// nothing behind.
TEST(ScriptParse, AnEmptyScriptIsFine) {
    EXPECT_TRUE(Parse("").events.empty());
    EXPECT_TRUE(Parse("   \n# only a comment\n").answers.empty());
}

}  // namespace
