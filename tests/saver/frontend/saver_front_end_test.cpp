// The saver front-end's readers of outside input: its command line as the daemon, a menu
// entry or a person gives it; the daemon's ~/.xscreensaver; window ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/daemon_programs.h"
#include "frontend/saver_command_line.h"

namespace {

using Arguments = std::vector<std::string>;

// Each row's words go through ParseSaverCommandLine once and every field of the result is compared
// with the row. Words the front-end does not know, such as /s and /c, must come back in
// programArguments, in order; known switches and their values must not.
TEST(SaverFrontEnd, CommandLines) {
    struct Case {
        Arguments given;
        Arguments folders;
        bool root;
        unsigned long windowId;  // 0: none
        // A window id after /p means a preview inside a window that exists already; -window alone
        // means a preview with no id, for which ownWindow is set. No row has ownWindow without
        // preview.
        bool preview, ownWindow;
        Arguments program;
        std::string error;
    } cases[] = {
        {{"--pictures", "/a b", "--pictures=/c", "/s"},
         {"/a b", "/c"},
         false,
         0,
         false,
         false,
         {"/s"},
         ""},
        // The daemon turns -root into --root and may add its own common switches.
        {{"--file-names", "--root", "-install", "-visual", "default"},
         {},
         true,
         0,
         false,
         false,
         {},
         ""},
        {{"-window-id", "0x2a00007"}, {}, false, 0x2a00007, false, false, {}, ""},
        {{"/p", "1234"}, {}, false, 1234, true, false, {}, ""},
        {{"/p:0x10"}, {}, false, 16, true, false, {}, ""},
        {{"-window"}, {}, false, 0, true, true, {}, ""},
        {{"/c"}, {}, false, 0, false, false, {"/c"}, ""},
        {{"--pictures"}, {}, false, 0, false, false, {}, "--pictures needs a folder"},
        {{"-window-id", "12ab"}, {}, false, 0, false, false, {}, "-window-id needs a window id"},
        {{"--slide-time", "0"},
         {},
         false,
         0,
         false,
         false,
         {},
         "--slide-time needs a number of seconds from 1 to 3600"},
    };
    for (const Case& c : cases) {
        std::string shown;
        // The joined words label a failure, since the rows have no names.
        for (const std::string& a : c.given) shown += a + " ";
        frontend::SaverCommandLine line = frontend::ParseSaverCommandLine(c.given);
        EXPECT_EQ(line.error, c.error) << shown;
        // A refused line is judged by its error text alone, so the other columns of an error row
        // are fillers and promise nothing about the fields.
        if (!c.error.empty()) continue;
        EXPECT_EQ(line.pictureFolders, c.folders) << shown;
        EXPECT_EQ(line.root, c.root) << shown;
        // An absent id and a stored 0 look alike here. WindowIds below checks separately that the
        // text "0" gives no id.
        EXPECT_EQ(line.windowId.value_or(0), c.windowId) << shown;
        EXPECT_EQ(line.preview, c.preview) << shown;
        EXPECT_EQ(line.ownWindow, c.ownWindow) << shown;
        EXPECT_EQ(line.programArguments, c.program) << shown;
    }
}

// Switches that take a value, plain ones and --no- forms all end as pairs of key and text; the
// truth values are the words TRUE and FALSE.
TEST(SaverFrontEnd, SettingSwitchesBecomeSettings) {
    auto line = frontend::ParseSaverCommandLine(
        {"--slide-time", "12", "--transitions", "--no-file-names", "--fit-to-screen"});
    using Setting = std::pair<std::string, std::string>;
    // Vectors compare in order and by length, so the settings must follow the order of the
    // switches, with no extra pair. The key need not resemble the switch: --no-file-names gives
    // ShowFileName.
    std::vector<Setting> expected = {{"SlideTime", "12"},
                                     {"Transitions", "TRUE"},
                                     {"ShowFileName", "FALSE"},
                                     {"FitToScreen", "TRUE"}};
    EXPECT_EQ(line.settings, expected);
    // The value 12 must be consumed together with --slide-time; left behind, it would show up
    // here.
    EXPECT_TRUE(line.programArguments.empty());
}

// The second argument is the home folder that replaces a leading ~, so ~/Bilder becomes
// /home/u/Bilder. Blanks around the value go while those inside it stay, and the last of several
// entries wins. A missing or empty entry gives an empty string.
TEST(SaverFrontEnd, ImageDirectoryOfTheDaemonsSettings) {
    struct Case {
        std::string text, expected;
    } cases[] = {
        {"mode: one\nimageDirectory:\t/srv/photos  \nlock: False\n", "/srv/photos"},
        {"imageDirectory: ~/Bilder/Sommer am See\n", "/home/u/Bilder/Sommer am See"},
        {"imageDirectory:\n", ""},
        {"# imageDirectory: /not\nprograms: a \\\n  imageDirectory: /x\n", "/x"},
        {"imageDirectory: /first\nimageDirectory: /second\n", "/second"},
        {"textFile: /etc/motd\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontend::ImageDirectoryOf(c.text, "/home/u"), c.expected) << c.text;
}

TEST(SaverFrontEnd, WindowIds) {
    // Hexadecimal and decimal forms of one id: 0x1e00000 is 31457280, and 3 more is 31457283.
    EXPECT_EQ(frontend::ParseWindowId("0x1e00003").value_or(0), 0x1e00003u);
    EXPECT_EQ(frontend::ParseWindowId("31457283").value_or(0), 31457283u);
    // Refused are empty text, zero, a sign, a prefix without digits, a trailing blank, and a
    // number too large for 64 bits. The whole text must be the number, so a valid start is not
    // enough.
    for (const char* bad : {"", "0", "-5", "0x", "12 ", "99999999999999999999999"})
        EXPECT_FALSE(frontend::ParseWindowId(bad).has_value()) << bad;
}

// lumisca joins the daemon's list of hacks; the rest of the settings stays as it was.
TEST(SaverFrontEnd, LumiscaJoinsTheDaemonsPrograms) {
    // The entry ends in a backslash and the letter n, two characters of the settings text and not
    // a line break. The rows add what follows: a backslash and a real line break where the list
    // goes on, or only the line break where it ends.
    const std::string entry = "\t\t\t\t\"Lumisca\"\tlumisca --root\t\t\t\t    \\n";
    // The daemon's defaults carry a star before each key. When the user's settings have no list,
    // this one is copied without the star, up to the first line that does not end in a backslash;
    // mode and pointerHysteresis must stay out of the result.
    const std::string defaults =
        "*mode: random\n*programs:\t\t\\\n\t\tmaze --root \\n\\\n- GL: \t\tgears -root \\n\n"
        "*pointerHysteresis: 10\n";
    // In a list that runs over several lines lumisca becomes the first entry, ahead of qix. Where
    // lumisca is listed already, the text must come back unchanged and only the flag tells.
    struct Case {
        const char* name;
        std::string settings, expected;
        bool already;
    } cases[] = {
        {"a list of its own",
         "timeout: 0:10:00\nprograms:\t\\\n\t\tqix -root \\n\\\n\t\tmaze -root \\n\nlock: False\n",
         "timeout: 0:10:00\nprograms:\t\\\n" + entry +
             "\\\n\t\tqix -root \\n\\\n\t\tmaze -root "
             "\\n\nlock: False\n",
         false},
        {"a list on one line", "programs: qix -root\n", "programs: qix -root \\\n" + entry + "\n",
         false},
        {"no list: the daemon's own, with lumisca", "timeout: 0:10:00\n",
         "timeout: 0:10:00\nprograms:\t\t\\\n" + entry +
             "\\\n\t\tmaze --root \\n\\\n- GL: \t\tgears -root \\n\n",
         false},
        {"no file", "",
         "programs:\t\t\\\n" + entry + "\\\n\t\tmaze --root \\n\\\n- GL: \t\tgears -root \\n\n",
         false},
        {"listed already", "programs: \\\n  lumisca --root \\n\n",
         "programs: \\\n  lumisca --root \\n\n", true},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so that a flag set by one row cannot carry into the next.
        bool already = false;
        EXPECT_EQ(frontend::WithLumiscaProgram(c.settings, defaults, &already), c.expected)
            << c.name;
        // Checked after the call above, which fills the flag through its pointer.
        EXPECT_EQ(already, c.already) << c.name;
    }
}

}  // namespace

// The switches that take a word: each word its keys' values, anything else an error line.
TEST(SaverFrontEnd, WordSwitchesBecomeSettingsOrSayWhatTheyTake) {
    using Setting = std::pair<std::string, std::string>;
    // One word may give several settings: shuffle sets both Order and Random, while sequence sets
    // only Random to FALSE and leaves Order out. Words are matched with their case, so "Time" is
    // refused where "time" is taken. An empty argument is a value; only a missing one is an error.
    struct Case {
        std::vector<std::string> given;
        std::vector<Setting> settings;
        std::string error;
    } cases[] = {
        {{"--order", "shuffle"}, {{"Order", "Shuffle"}, {"Random", "TRUE"}}, ""},
        {{"--order", "random"}, {{"Order", "Random"}, {"Random", "TRUE"}}, ""},
        {{"--order", "sequence"}, {{"Random", "FALSE"}}, ""},
        {{"--clock", "date", "--fill", "off"}, {{"Clock", "TimeAndDate"}, {"Fill", "Off"}}, ""},
        {{"--clock", "time"}, {{"Clock", "Time"}}, ""},
        {{"--fill", "blurred"}, {{"Fill", "Blurred"}}, ""},
        {{"--fill", "pairs", "--motion", "lively"}, {{"Fill", "Pairs"}, {"Motion", "Lively"}}, ""},
        {{"--motion", "gentle"}, {{"Motion", "Gentle"}}, ""},
        {{"--motion", "off"}, {{"Motion", "Off"}}, ""},
        {{"--fill", "stretched"}, {}, "--fill needs one of off, blurred or pairs"},
        {{"--motion", "fast"}, {}, "--motion needs one of off, gentle or lively"},
        {{"--monitors", "same"}, {{"Monitors", "Same"}}, ""},
        {{"--monitors", "different"}, {{"Monitors", "Different"}}, ""},
        {{"--monitors", "all"}, {}, "--monitors needs one of different or same"},
        // The shuffle's place monitor 0's show read at its start, for the shows it starts.
        {{"--monitor-place", "7;30:2"}, {{"ShufflePlace", "7;30:2"}}, ""},
        {{"--monitor-place", ""}, {{"ShufflePlace", ""}}, ""},
        {{"--monitor-place"}, {}, "--monitor-place needs the shuffle's place"},
        {{"--order"}, {}, "--order needs one of shuffle, random or sequence"},
        {{"--clock", "Time"}, {}, "--clock needs one of off, time or date"},
        // The caption's template is taken as typed, braces, blanks and UTF-8 included.
        {{"--caption", "{date} \xC2\xB7 {folder}"}, {{"Caption", "{date} \xC2\xB7 {folder}"}}, ""},
        {{"--caption", ""}, {{"Caption", ""}}, ""},
        {{"--caption"}, {}, "--caption needs a template, such as \"{date} \xC2\xB7 {folder}\""},
    };
    for (const Case& c : cases) {
        frontend::SaverCommandLine line = frontend::ParseSaverCommandLine(c.given);
        EXPECT_EQ(line.error, c.error) << c.given[0];
        // Settings of a refused line are left unchecked; the empty lists in those rows are
        // fillers.
        if (c.error.empty()) {
            EXPECT_EQ(line.settings, c.settings) << c.given[0];
        }
    }
}

// Every choice the daemon's settings pane offers (its XML's arg-set switches) is a command line
// the saver takes, and the word choices are all there: a choice the pane shows but the saver
// refused would end the hack at once.
TEST(SaverFrontEnd, EveryChoiceOfTheDaemonsPaneIsASwitchTheSaverTakes) {
    std::ifstream file(LUMISCA_XML);
    ASSERT_TRUE(file) << LUMISCA_XML;
    std::stringstream text;
    text << file.rdbuf();
    const std::string xml = text.str();
    std::vector<std::string> offered;
    const std::string mark = "arg-set=\"";
    // Searching again from at + 1 steps past the match just handled, so the loop moves on and
    // ends. From arg-set="--fill pairs" the nine characters of the mark are skipped and the text
    // up to the next quote, --fill pairs, is kept.
    for (size_t at = xml.find(mark); at != std::string::npos; at = xml.find(mark, at + 1)) {
        size_t from = at + mark.size();
        offered.push_back(xml.substr(from, xml.find('"', from) - from));
    }
    // The loop after this one would pass on an empty list, so these fixed choices also prove that
    // the search found the pane's switches.
    for (const char* wanted :
         {"--fill pairs", "--fill blurred", "--fill off", "--motion off", "--motion gentle",
          "--motion lively", "--clock time", "--order shuffle"})
        EXPECT_NE(std::find(offered.begin(), offered.end(), wanted), offered.end()) << wanted;
    for (const std::string& choice : offered) {
        std::vector<std::string> words;
        // Splitting at blanks makes --fill pairs two arguments; a choice whose value held a blank
        // itself would come apart here.
        std::istringstream split(choice);
        for (std::string word; split >> word;) words.push_back(word);
        frontend::SaverCommandLine line = frontend::ParseSaverCommandLine(words);
        EXPECT_EQ(line.error, "") << choice;
        // A choice of two or more words must leave at least one setting. A single word may leave
        // none, as it need not be a switch that sets something.
        EXPECT_FALSE(line.settings.empty() && words.size() > 1) << choice;
    }
}

// The switch a show on several monitors starts the others with: read back as written, and
// anything else refused, never a monitor beyond the count.
TEST(SaverFrontEnd, MonitorShowSwitchReadsBackWhatItWrites) {
    // The edges of the valid range: index 3 is the last of 4 monitors, as counting starts at 0,
    // and the seed is the largest that 32 bits hold.
    frontend::MonitorShow show{3, 4, 4294967295u};
    auto read = frontend::ParseMonitorShow(frontend::DescribeMonitorShow(show));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->index, 3);
    EXPECT_EQ(read->count, 4);
    EXPECT_EQ(read->seed, 4294967295u);
    // Besides malformed text these hold index 0, an index equal to the count (2/2), a count of 17
    // and a seed one above 32 bits.
    for (const char* bad : {"", "1/2", "0/2/5", "2/2/5", "1/17/5", "1/2/4294967296", "1/2/x",
                            "1//5", "1/2/5/", "-1/2/5", "1/2/ 5"})
        EXPECT_FALSE(frontend::ParseMonitorShow(bad).has_value()) << bad;
    frontend::SaverCommandLine line = frontend::ParseSaverCommandLine({"--monitor-show", "1/2"});
    EXPECT_EQ(line.error, "--monitor-show needs INDEX/COUNT/SEED");
}

// Every value the daemon's settings pane puts in (its XML's args with a value for "%": the
// picture folder, the slide time, the caption's template) is a line the front-end reads, none
// of it passed on to the saver.
TEST(SaverFrontEnd, EveryValueOfTheDaemonsPaneIsUnderstood) {
    std::ifstream in(LUMISCA_XML);
    // Stream buffer iterators keep every blank and line break. A file that did not open gives an
    // empty string, which the next check catches.
    std::string xml((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(xml.empty());
    int seen = 0;
    // The leading blank and the equals sign keep arg-set out of the matches.
    for (const std::string attribute : {" arg=\""}) {
        for (size_t at = xml.find(attribute); at != std::string::npos;
             at = xml.find(attribute, at + 1)) {
            size_t start = at + attribute.size(), end = xml.find('"', start);
            std::string value = xml.substr(start, end - start);
            std::vector<std::string> given;
            // With "--caption %", 11 characters long, the first blank is at 9, so from becomes 10;
            // the last word ends at 11 and from becomes 12, which ends the loop.
            for (size_t from = 0; from <= value.size();) {
                size_t blank = value.find(' ', from);
                if (blank == std::string::npos) blank = value.size();
                std::string word = value.substr(from, blank - from);
                // The placeholder is filled after the split, so the template stays one argument
                // despite its blank. The 7 lies within the slide time's 1 to 3600. Calling rfind
                // with position 0 asks whether the value starts with the text.
                if (word == "%") word = value.rfind("--caption", 0) == 0 ? "{date} {title}" : "7";
                // Relies on the line above having turned the placeholder into 7, so the two must
                // keep their order.
                if (value.rfind("--pictures", 0) == 0 && word == "7") word = "/tmp";
                if (!word.empty()) given.push_back(word);
                from = blank + 1;
            }
            frontend::SaverCommandLine line = frontend::ParseSaverCommandLine(given);
            EXPECT_EQ(line.error, "") << value;
            EXPECT_EQ(line.unknownSwitch, "") << value;
            if (value.rfind("-root", 0) != 0) {
                EXPECT_TRUE(line.programArguments.empty()) << value;
            }
            ++seen;
        }
    }
    // An exact count: an arg added to or removed from the XML must change this number too.
    EXPECT_EQ(seen, 4);  // with the command's own -root
    EXPECT_NE(xml.find("arg=\"--caption %\""), std::string::npos);
}
