// The readers of the saver front-end's outside input.
#include "frontend/saver_command_line.h"

#include <algorithm>

namespace frontend {
namespace {

// The whole argument must match, so "--pictures=x" is not taken for "--pictures".
bool IsSwitch(const std::string& argument, const char* name) {
    return argument == name;
}

// Also given the first two characters of the joined form, as in "/p:123".
bool IsPreviewSwitch(const std::string& a) {
    return a == "/p" || a == "-p" || a == "/P" || a == "-P";
}

// 1 to 3600 in decimal digits; 0 for anything else.
int Seconds(const std::string& text) {
    // Four digits at most keep the sum below 10000. "0042" gives 42, while "0" and "3601" both
    // give 0, which the caller refuses.
    if (text.empty() || text.size() > 4) return 0;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value <= 3600 ? value : 0;
}

// The settings switched on by --NAME and off by --no-NAME.
const char* FlagSwitchKey(const std::string& a) {
    static const std::pair<const char*, const char*> kFlags[] = {{"transitions", "Transitions"},
                                                                 {"file-names", "ShowFileName"},
                                                                 {"fit-to-screen", "FitToScreen"}};
    // Both spellings give the same key; the caller reads on or off from the "--no-" prefix.
    for (const auto& [name, key] : kFlags)
        if (a == std::string("--") + name || a == std::string("--no-") + name) return key;
    return nullptr;
}

// The settings that take one of a few words: --order, --clock, --fill and --motion, each word
// giving its keys' values. Null when `a` is none of them.
struct WordChoice {
    // Null in the empty entry that fills up a switch with only two words, so it must be tested
    // before it is compared.
    const char* word;
    const char* key;
    const char* value;
    const char* key2 = nullptr;  // a second key the word sets, or null
    const char* value2 = nullptr;
};
// One switch with its words. The array holds three choices; a switch with more words needs it
// enlarged.
struct WordSwitch {
    const char* name;
    const char* words;  // for the error line
    WordChoice choices[3];
};
// "shuffle" and "random" set both Order and Random, while "sequence" sets Random alone and gives
// no value for Order. The words in each error text are written out by hand and must be kept in
// step with the choices.
const WordSwitch kWordSwitches[] = {
    {"--order",
     "shuffle, random or sequence",
     {{"shuffle", "Order", "Shuffle", "Random", "TRUE"},
      {"random", "Order", "Random", "Random", "TRUE"},
      {"sequence", "Random", "FALSE"}}},
    {"--clock",
     "off, time or date",
     {{"off", "Clock", "Off"}, {"time", "Clock", "Time"}, {"date", "Clock", "TimeAndDate"}}},
    {"--fill",
     "off, blurred or pairs",
     {{"off", "Fill", "Off"}, {"blurred", "Fill", "Blurred"}, {"pairs", "Fill", "Pairs"}}},
    {"--motion",
     "off, gentle or lively",
     {{"off", "Motion", "Off"}, {"gentle", "Motion", "Gentle"}, {"lively", "Motion", "Lively"}}},
    {"--monitors",
     "different or same",
     {{"different", "Monitors", "Different"}, {"same", "Monitors", "Same"}, {}}},
};

// The pointer leads into the constant table, so it stays valid for the whole run.
const WordSwitch* WordSwitchOf(const std::string& a) {
    for (const WordSwitch& s : kWordSwitches)
        if (a == s.name) return &s;
    return nullptr;
}

}  // namespace

std::string TrimmedBlanks(std::string text) {
    size_t start = text.find_first_not_of(" \t\r\n");
    // Text of blanks alone has no first character to cut from and gives an empty string.
    if (start == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

// Reads the arguments once from left to right, the first matching branch taking each. A branch
// that uses the next argument as its value also moves `i` past it, or the value would be read
// again as a switch. An error ends the reading at once and leaves in the result what was read
// before it, so `error` has to be looked at first. Settings are appended in the order given,
// repeated keys included.
SaverCommandLine ParseSaverCommandLine(const std::vector<std::string>& arguments) {
    SaverCommandLine line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Guards each look at arguments[i + 1] below.
        bool hasNext = i + 1 < arguments.size();
        if (IsSwitch(a, "--pictures")) {
            if (!hasNext || arguments[i + 1].empty()) {
                line.error = "--pictures needs a folder";
                return line;
            }
            line.pictureFolders.push_back(arguments[++i]);
        } else if (a.rfind("--pictures=", 0) == 0) {
            // 11 is the length of "--pictures=".
            line.pictureFolders.push_back(a.substr(11));
        } else if (IsSwitch(a, "-root") || IsSwitch(a, "--root")) {
            line.root = true;
        } else if (IsSwitch(a, "-window-id") || IsSwitch(a, "--window-id") || IsPreviewSwitch(a)) {
            // A missing value and an unreadable one both end as an empty id, so one error covers
            // them.
            std::optional<unsigned long> id =
                hasNext ? ParseWindowId(arguments[i + 1]) : std::nullopt;
            if (!id) {
                line.error = a + " needs a window id";
                return line;
            }
            ++i;
            line.windowId = id;
            // Once set, preview stays set: "/p 5 -window-id 7" gives window 7, still as a preview.
            line.preview = line.preview || IsPreviewSwitch(a);
        } else if (a.size() > 3 && IsPreviewSwitch(a.substr(0, 2)) && a[2] == ':') {
            // The joined form, "/p:123", with the id from the fourth character on. "/p:" alone is
            // too short and goes on to the program's arguments.
            std::optional<unsigned long> id = ParseWindowId(a.substr(3));
            if (!id) {
                line.error = a + ": not a window id";
                return line;
            }
            line.windowId = id;
            line.preview = true;
        } else if (IsSwitch(a, "--monitor-show")) {
            // The value is checked here in full, so a show that is set has an index and count that
            // fit together.
            line.monitorShow = hasNext ? ParseMonitorShow(arguments[i + 1]) : std::nullopt;
            if (!line.monitorShow) {
                line.error = "--monitor-show needs INDEX/COUNT/SEED";
                return line;
            }
            ++i;
        } else if (IsSwitch(a, "--monitor-place")) {
            // The shuffle's place the run on monitor 0 read at its start: the shows begin
            // from it together, whatever the first of them has written since.
            if (!hasNext) {
                line.error = "--monitor-place needs the shuffle's place";
                return line;
            }
            line.settings.emplace_back("ShufflePlace", arguments[++i]);
        } else if (IsSwitch(a, "--install-xscreensaver")) {
            line.installInDaemon = true;
        } else if (IsSwitch(a, "-window") || IsSwitch(a, "--window")) {
            line.ownWindow = true;
            line.preview = true;
        } else if (IsSwitch(a, "--slide-time")) {
            // 0 stands for a missing value as well as for a bad one. The number is written anew,
            // so "007" is stored as "7".
            int seconds = hasNext ? Seconds(arguments[i + 1]) : 0;
            if (seconds == 0) {
                line.error = "--slide-time needs a number of seconds from 1 to 3600";
                return line;
            }
            line.settings.emplace_back("SlideTime", std::to_string(seconds));
            ++i;
        } else if (IsSwitch(a, "--caption")) {
            // The caption's template, as typed: its fields are filled in by the show.
            if (!hasNext) {
                line.error = "--caption needs a template, such as \"{date} · {folder}\"";
                return line;
            }
            line.settings.emplace_back("Caption", arguments[++i]);
        } else if (const WordSwitch* choice = WordSwitchOf(a)) {
            const WordChoice* chosen = nullptr;
            // Without a next argument nothing can match, and the error below names the words
            // allowed.
            for (const WordChoice& c : choice->choices)
                if (hasNext && c.word && arguments[i + 1] == c.word) chosen = &c;
            if (!chosen) {
                line.error = a + " needs one of " + choice->words;
                return line;
            }
            line.settings.emplace_back(chosen->key, chosen->value);
            // "--order shuffle" thus adds Order=Shuffle and then Random=TRUE.
            if (chosen->key2) line.settings.emplace_back(chosen->key2, chosen->value2);
            ++i;
        } else if (const char* key = FlagSwitchKey(a)) {
            line.settings.emplace_back(key, a.rfind("--no-", 0) == 0 ? "FALSE" : "TRUE");
        } else if (IsSwitch(a, "-install") || IsSwitch(a, "-fps") || IsSwitch(a, "-no-fps")) {
            // The daemon's common switches that mean nothing to this saver.
        } else if (IsSwitch(a, "-visual")) {
            // This switch brings a value, which is skipped so that it does not land among the
            // program's arguments; a missing one is no error.
            if (hasNext) ++i;
        } else if (IsSwitch(a, "--help")) {
            line.help = true;
        } else if (IsSwitch(a, "--version")) {
            line.version = true;
        } else {
            // Only the first unknown "--" switch is noted, and reading goes on. The argument is
            // still passed on below, as are those with a single dash or a slash and a bare "--".
            if (a.rfind("--", 0) == 0 && a.size() > 2 && line.unknownSwitch.empty())
                line.unknownSwitch = a;
            line.programArguments.push_back(a);
        }
    }
    return line;
}

namespace {

// A decimal number below 2^32 that ends at `end` or at the next '/'.
std::optional<uint32_t> DecimalPart(std::string_view& text) {
    // Takes its part off the front of `text`, so repeated calls read the parts in turn. Without a
    // slash the rest is the part, and `text` becomes empty.
    size_t slash = text.find('/');
    std::string_view digits = text.substr(0, slash);
    text = slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);
    // Ten digits reach 9999999999 at most, which 64 bits hold easily; the test against 2^32 comes
    // after the loop.
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + uint64_t(c - '0');
    }
    if (value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<uint32_t>(value);
}

}  // namespace

std::optional<MonitorShow> ParseMonitorShow(std::string_view text) {
    // With exactly two slashes the third call below reads to the end of the text, so "1/2/3/4" is
    // refused here.
    if (std::count(text.begin(), text.end(), '/') != 2) return std::nullopt;
    // The three calls must stay in this order, as each one shortens `text`.
    auto index = DecimalPart(text);
    auto count = DecimalPart(text);
    auto seed = DecimalPart(text);
    // The index runs from 1 to count - 1, so the count is at least 2: "1/2/7" passes, "0/2/7" and
    // "2/2/7" do not. The range is checked before the numbers are narrowed to int.
    if (!index || !count || !seed || *index == 0 || *index >= *count || *count > kMostMonitors)
        return std::nullopt;
    return MonitorShow{int(*index), int(*count), *seed};
}

std::string DescribeMonitorShow(const MonitorShow& show) {
    // The form that ParseMonitorShow reads back: index 1, count 3 and seed 42 give "1/3/42".
    return std::to_string(show.index) + "/" + std::to_string(show.count) + "/" +
           std::to_string(show.seed);
}

std::optional<unsigned long> ParseWindowId(std::string_view text) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    unsigned base = 10;
    // At least one character must follow the prefix; "0x" alone is read as decimal and fails at
    // the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    unsigned long value = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        // Tested before multiplying, since the product would wrap round unnoticed. With a 32-bit
        // long, 429496729 may take a final 5 (4294967295) but not a 6.
        if (value > (~0ul - digit) / base) return std::nullopt;  // too large
        value = value * base + digit;
    }
    // Zero names no window, so "0" and "0x0" are refused like bad text.
    if (value == 0) return std::nullopt;
    return value;
}

std::string ImageDirectoryOf(std::string_view text, std::string_view home) {
    std::string found;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // After the last line this lies past the end of the text, which ends the loop.
        pos = end + 1;
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos) continue;
        line.remove_prefix(start);
        constexpr std::string_view kKey = "imageDirectory:";
        // The name must match exactly, letter case included, with only spaces and tabs before it.
        if (line.substr(0, kKey.size()) != kKey) continue;
        std::string value = TrimmedBlanks(std::string(line.substr(kKey.size())));
        // With home "/h", "~" gives "/h" and "~/pics" gives "/h/pics", as substr(1) keeps the
        // slash. "~other" stays as written.
        if (value == "~")
            value = std::string(home);
        else if (value.rfind("~/", 0) == 0)
            value = std::string(home) + value.substr(1);
        found = value;  // the last one stands, as the resource reader has it
    }
    // Empty when no line has the key, or when the last one that has it gives no value.
    return found;
}

}  // namespace frontend
