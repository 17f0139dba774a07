// The headless script's parser: a script text into timed input and answers, with the
// names of the keys a script may press.
#include <winhost/script.h>

#include <algorithm>
#include <limits>

#include <win/user.h>

#include "kernel/ansi_case.h"

namespace winhost {
namespace {

// Turns a script text into timed events and answers, or into one error message with file and line.
// ParseScript cuts the text into lines, Tokenize cuts a line into tokens, and Parser::Line sends
// them to the code for "at" lines, "when" lines or the inside of a dialog block. An open block is
// the one state that changes how later lines are read. The first error ends the parse, and Finish
// must run after the last line, since it finds an unclosed block and puts the events in time
// order.
struct Token {
    std::string text;
    bool quoted = false;
};

std::string Lower(std::string text) {
    // The cast to unsigned char keeps bytes from 128 up from turning negative where char is
    // signed.
    for (char& c : text) c = static_cast<char>(AnsiToLower(static_cast<unsigned char>(c)));
    return text;
}

std::string UpperText(std::string text) {
    for (char& c : text) c = static_cast<char>(AnsiToUpper(static_cast<unsigned char>(c)));
    return text;
}

// Splits a line into words and quoted texts; "#" at the start of a word begins a comment.
bool Tokenize(const std::string& line, std::vector<Token>* tokens, std::string* what) {
    size_t i = 0, n = line.size();
    while (i < n) {
        char c = line[i];
        // A carriage return counts as a blank, so lines ending in CR LF read the same as lines
        // ending in LF.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // This is reached only where a token would start, so a#b stays one word and a "#" inside
        // quotes is plain text.
        if (c == '#') break;
        Token token;
        if (c == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                char d = line[i];
                // A backslash is special only before a quote or another backslash, so "C:\new"
                // keeps its backslash and "a\"b" gives a"b. A path that ends in a backslash must
                // double it: in "C:\dir\" the last two characters read as an escaped quote and the
                // text stays open.
                if (d == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    token.text += line[i + 1];
                    i += 2;
                    continue;
                }
                if (d == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                token.text += d;
                ++i;
            }
            if (!closed) {
                *what = "the quoted text is not closed";
                return false;
            }
            // Without this check "a"b would silently become two tokens.
            if (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                *what = "a blank must follow the closing quote";
                return false;
            }
        } else {
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                if (line[i] == '"') {
                    *what = "a quote inside a word";
                    return false;
                }
                token.text += line[i++];
            }
        }
        // An empty quoted text is pushed too, so "" counts as a word in the later word counts.
        tokens->push_back(token);
    }
    return true;
}

// Reads plain decimal digits only, without sign or blanks, and writes the value only on success.
// At most 19 digits are taken, leading zeros included: the largest such number,
// 9999999999999999999, is below 2^64, so the sum cannot wrap before it is compared with the limit.
bool ParseUnsigned(const std::string& text, uint64_t limit, uint64_t* value) {
    if (text.empty() || text.size() > 19) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > limit) return false;
    *value = v;
    return true;
}

// Accepts -1000000 to 1000000. The sign is cut off before the digits are read, so "-" alone fails
// as an empty number and "--5" fails on its second sign.
bool ParseCoordinate(const std::string& text, int* value) {
    bool negative = !text.empty() && text[0] == '-';
    uint64_t v;
    if (!ParseUnsigned(negative ? text.substr(1) : text, 1000000, &v)) return false;
    *value = negative ? -static_cast<int>(v) : static_cast<int>(v);
    return true;
}

struct KeyName {
    const char* name;
    unsigned vk;
};

// Holds the keys that KeyCode does not compute. The names must be in upper case, because KeyCode
// raises the script's name before comparing. A key goes by its VK_ name alone: RETURN works, ENTER
// is unknown.
constexpr KeyName kKeys[] = {
    {"BACK", VK_BACK},
    {"TAB", VK_TAB},
    {"CLEAR", VK_CLEAR},
    {"RETURN", VK_RETURN},
    {"SHIFT", VK_SHIFT},
    {"CONTROL", VK_CONTROL},
    {"MENU", VK_MENU},
    {"PAUSE", VK_PAUSE},
    {"CAPITAL", VK_CAPITAL},
    {"ESCAPE", VK_ESCAPE},
    {"SPACE", VK_SPACE},
    {"PRIOR", VK_PRIOR},
    {"NEXT", VK_NEXT},
    {"END", VK_END},
    {"HOME", VK_HOME},
    {"LEFT", VK_LEFT},
    {"UP", VK_UP},
    {"RIGHT", VK_RIGHT},
    {"DOWN", VK_DOWN},
    {"SELECT", VK_SELECT},
    {"PRINT", VK_PRINT},
    {"EXECUTE", VK_EXECUTE},
    {"SNAPSHOT", VK_SNAPSHOT},
    {"INSERT", VK_INSERT},
    {"DELETE", VK_DELETE},
    {"HELP", VK_HELP},
    {"CANCEL", VK_CANCEL},
    {"LWIN", VK_LWIN},
    {"RWIN", VK_RWIN},
    {"APPS", VK_APPS},
    {"MULTIPLY", VK_MULTIPLY},
    {"ADD", VK_ADD},
    {"SEPARATOR", VK_SEPARATOR},
    {"SUBTRACT", VK_SUBTRACT},
    {"DECIMAL", VK_DECIMAL},
    {"DIVIDE", VK_DIVIDE},
    {"NUMLOCK", VK_NUMLOCK},
    {"SCROLL", VK_SCROLL},
    {"LSHIFT", VK_LSHIFT},
    {"RSHIFT", VK_RSHIFT},
    {"LCONTROL", VK_LCONTROL},
    {"RCONTROL", VK_RCONTROL},
    {"LMENU", VK_LMENU},
    {"RMENU", VK_RMENU},
    {"OEM_1", VK_OEM_1},
    {"OEM_PLUS", VK_OEM_PLUS},
    {"OEM_COMMA", VK_OEM_COMMA},
    {"OEM_MINUS", VK_OEM_MINUS},
    {"OEM_PERIOD", VK_OEM_PERIOD},
    {"OEM_2", VK_OEM_2},
    {"OEM_3", VK_OEM_3},
    {"OEM_4", VK_OEM_4},
    {"OEM_5", VK_OEM_5},
    {"OEM_6", VK_OEM_6},
    {"OEM_7", VK_OEM_7},
};

// A key name as VK_ without its prefix: A..Z, 0..9, F1..F24, NUMPAD0..NUMPAD9 and the rest.
bool KeyCode(const std::string& name, unsigned* vk) {
    std::string upper = UpperText(name);
    // The virtual key codes of letters and digits equal their upper-case ASCII codes, so "a" gives
    // 0x41.
    if (upper.size() == 1 &&
        ((upper[0] >= 'A' && upper[0] <= 'Z') || (upper[0] >= '0' && upper[0] <= '9'))) {
        *vk = static_cast<unsigned char>(upper[0]);
        return true;
    }
    uint64_t n;
    // The function key codes follow one another, so "f12" gives VK_F1 + 11. "F" alone was already
    // taken as a letter, and F0 or F25 falls through to the table, which has neither.
    if (upper.size() >= 2 && upper[0] == 'F' && ParseUnsigned(upper.substr(1), 24, &n) && n >= 1) {
        *vk = VK_F1 + static_cast<unsigned>(n - 1);
        return true;
    }
    // The exact length keeps out names such as NUMPAD10.
    if (upper.rfind("NUMPAD", 0) == 0 && upper.size() == 7 && upper[6] >= '0' && upper[6] <= '9') {
        *vk = VK_NUMPAD0 + static_cast<unsigned>(upper[6] - '0');
        return true;
    }
    for (const KeyName& k : kKeys)
        if (upper == k.name) {
            *vk = k.vk;
            return true;
        }
    return false;
}

// Collects the script while lines are fed in by rising number. After a method returns false the
// message is set and the parser should get no more lines.
class Parser {
  public:
    Parser(const std::string& file, std::string* message) : file_(file), message_(message) {}

    // Always returns false, so a caller can report and leave in one statement.
    bool Fail(int line, const std::string& what) {
        *message_ = file_ + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    // Blank and comment lines have no tokens and are accepted everywhere, also inside a block. The
    // block test comes before the other commands, because a dialog block has its own set of words
    // and "end" is valid only there.
    bool Line(int number, std::vector<Token>& t) {
        if (t.empty()) return true;
        std::string command = Lower(t[0].text);
        if (block_) return BlockLine(number, t, command);
        // Outside a block a quoted first word is never a command, so "at" in quotes is refused
        // here.
        if (t[0].quoted) return Fail(number, "unknown command \"" + t[0].text + "\"");
        if (command == "at") return AtLine(number, t);
        if (command == "when") return WhenLine(number, t);
        if (command == "end") return Fail(number, "end without a \"when dialog\" block");
        return Fail(number, "unknown command \"" + t[0].text + "\"");
    }

    bool Finish() {
        // Reports the line that opened the block, since the end of the text would not show which
        // one is open.
        if (block_) return Fail(blockLine_, "the \"when dialog\" block has no end");
        // Lines may be written in any time order. The stable sort keeps events of equal time as
        // written: times 200, 100 (key), 100 (click) become key, click, 200.
        std::stable_sort(script_.events.begin(), script_.events.end(),
                         [](const ScriptEvent& a, const ScriptEvent& b) { return a.at < b.at; });
        return true;
    }

    Script& script() { return script_; }

  private:
    // The wanted count includes the command words themselves, so "at 5 quit" counts as 3. With too
    // many words, t[wanted] is the first surplus one and is named in the message.
    bool Count(int number, const std::vector<Token>& t, size_t wanted, const char* usage) {
        if (t.size() < wanted) return Fail(number, std::string("missing words: ") + usage);
        if (t.size() > wanted) return Fail(number, "unexpected \"" + t[wanted].text + "\"");
        return true;
    }

    // Fills a local event and appends it only once the whole line has been checked.
    bool AtLine(int number, std::vector<Token>& t) {
        if (t.size() < 3) return Fail(number, "missing words: at TIME COMMAND");
        ScriptEvent e;
        e.line = number;
        // The limit is the signed 64-bit maximum although the field is unsigned. A parsed time
        // therefore can't equal UINT64_MAX, which NextScriptEventTime returns for "no event".
        if (!ParseUnsigned(t[1].text, std::numeric_limits<int64_t>::max(), &e.at))
            return Fail(number, "bad time \"" + t[1].text + "\"");
        std::string what = Lower(t[2].text);
        if (what == "mouse") {
            if (!Count(number, t, 5, "at TIME mouse X Y")) return false;
            e.kind = ScriptEvent::Kind::Mouse;
            if (!ParseCoordinate(t[3].text, &e.x))
                return Fail(number, "bad number \"" + t[3].text + "\"");
            if (!ParseCoordinate(t[4].text, &e.y))
                return Fail(number, "bad number \"" + t[4].text + "\"");
        } else if (what == "key") {
            if (!Count(number, t, 4, "at TIME key NAME")) return false;
            e.kind = ScriptEvent::Kind::Key;
            std::string keyName = t[3].text;
            // Peels modifiers off the front: "ctrl+shift+a" sets ctrl, then shift, and leaves "a".
            // A plus at the very end is not split off, so "ctrl+" stays whole and fails as an
            // unknown key; the plus key is written OEM_PLUS.
            for (;;) {
                size_t plus = keyName.find('+');
                if (plus == std::string::npos || plus + 1 == keyName.size()) break;
                std::string modifier = Lower(keyName.substr(0, plus));
                if (modifier == "shift")
                    e.shift = true;
                else if (modifier == "ctrl")
                    e.ctrl = true;
                else if (modifier == "alt")
                    e.alt = true;
                else
                    return Fail(number, "unknown modifier \"" + keyName.substr(0, plus) + "\"");
                keyName = keyName.substr(plus + 1);
            }
            if (!KeyCode(keyName, &e.virtualKey))
                return Fail(number, "unknown key \"" + keyName + "\"");
        } else if (what == "type") {
            if (!Count(number, t, 4, "at TIME type TEXT")) return false;
            e.kind = ScriptEvent::Kind::Type;
            // Text with blanks must be quoted to arrive as one token; otherwise Count refuses the
            // extra words.
            e.text = t[3].text;
        } else if (what == "click") {
            if (!Count(number, t, 6, "at TIME click BUTTON X Y")) return false;
            e.kind = ScriptEvent::Kind::Click;
            std::string button = Lower(t[3].text);
            if (button == "left")
                e.button = 0;
            else if (button == "right")
                e.button = 1;
            else if (button == "middle")
                e.button = 2;
            else
                return Fail(number, "unknown button \"" + t[3].text + "\"");
            if (!ParseCoordinate(t[4].text, &e.x))
                return Fail(number, "bad number \"" + t[4].text + "\"");
            if (!ParseCoordinate(t[5].text, &e.y))
                return Fail(number, "bad number \"" + t[5].text + "\"");
        } else if (what == "snapshot") {
            if (!Count(number, t, 4, "at TIME snapshot NAME")) return false;
            e.kind = ScriptEvent::Kind::Snapshot;
            e.text = t[3].text;
            // The name is a file in the snapshot folder, never a path out of it.
            if (e.text.empty() || e.text == "." || e.text == ".." ||
                e.text.find_first_of("/\\") != std::string::npos)
                return Fail(number, "bad snapshot name \"" + e.text + "\"");
        } else if (what == "quit") {
            if (!Count(number, t, 3, "at TIME quit")) return false;
            e.kind = ScriptEvent::Kind::Quit;
        } else {
            return Fail(number, "unknown command \"" + t[2].text + "\"");
        }
        script_.events.push_back(e);
        return true;
    }

    // Appends one answer per line, in the order written, which is the order TakeAnswer searches.
    bool WhenLine(int number, std::vector<Token>& t) {
        if (t.size() < 2) return Fail(number, "missing words: when WHAT ...");
        std::string what = Lower(t[1].text);
        ScriptAnswer a;
        a.line = number;
        if (what == "dialog") {
            if (!Count(number, t, 3, "when dialog ID-OR-NAME")) return false;
            a.kind = ScriptAnswer::Kind::Dialog;
            a.target = t[2].text;
            if (a.target.empty()) return Fail(number, "the dialog has no name");
            // The answer goes in before its actions are known, so that BlockLine can add them to
            // the last answer. The early return keeps it from being appended a second time below.
            script_.answers.push_back(a);
            block_ = true;
            blockLine_ = number;
            return true;
        }
        if (what == "messagebox") {
            if (!Count(number, t, 5, "when messagebox CAPTION press BUTTON")) return false;
            if (Lower(t[3].text) != "press")
                return Fail(number, "expected press, not \"" + t[3].text + "\"");
            static const char* buttons[] = {"ok",    "cancel", "yes",  "no",
                                            "retry", "ignore", "abort"};
            std::string button = Lower(t[4].text);
            if (std::find(std::begin(buttons), std::end(buttons), button) == std::end(buttons))
                return Fail(number, "unknown button \"" + t[4].text + "\"");
            a.kind = ScriptAnswer::Kind::MessageBox;
            a.target = t[2].text;
            // Kept in lower case, because AnswerMessageBoxFromScript compares it exactly with the
            // names of the box's buttons.
            a.button = button;
        } else if (what == "savefile" || what == "openfile") {
            a.kind =
                what == "savefile" ? ScriptAnswer::Kind::SaveFile : ScriptAnswer::Kind::OpenFile;
            // Only the bare word cancels; a quoted "cancel" goes on to the other branch, which
            // demands choose and a path.
            if (t.size() >= 3 && Lower(t[2].text) == "cancel" && !t[2].quoted) {
                if (!Count(number, t, 3, "when savefile cancel")) return false;
                // No path means cancel to AnswerFileDialogFromScript. An empty path after choose
                // is still a value and so still a choice.
                a.path.reset();
            } else {
                if (!Count(number, t, 4, "when savefile choose PATH")) return false;
                if (Lower(t[2].text) != "choose")
                    return Fail(number, "expected choose or cancel, not \"" + t[2].text + "\"");
                a.path = t[3].text;
            }
        } else if (what == "help") {
            if (!Count(number, t, 3, "when help start")) return false;
            if (Lower(t[2].text) != "start")
                return Fail(number, "expected start, not \"" + t[2].text + "\"");
            a.kind = ScriptAnswer::Kind::Help;
        } else {
            return Fail(number, "unknown answer \"" + t[1].text + "\"");
        }
        script_.answers.push_back(a);
        return true;
    }

    // Ids are held to 16 bits, 0 to 65535, and must be numbers.
    bool ControlId(int number, const Token& token, int* id) {
        uint64_t v;
        if (!ParseUnsigned(token.text, 65535, &v))
            return Fail(number, "bad control id \"" + token.text + "\"");
        *id = static_cast<int>(v);
        return true;
    }

    // Handles one line between "when dialog" and "end". Each action joins the answer that opened
    // the block.
    bool BlockLine(int number, std::vector<Token>& t, const std::string& command) {
        // A quoted "end" does not close the block; it drops through to the unknown action error.
        if (command == "end" && !t[0].quoted) {
            if (!Count(number, t, 1, "end")) return false;
            block_ = false;
            return true;
        }
        DialogAction action;
        action.line = number;
        if (command == "set" || command == "select") {
            if (!Count(number, t, 3, command == "set" ? "set ID TEXT" : "select ID TEXT"))
                return false;
            action.kind = command == "set" ? DialogAction::Kind::Set : DialogAction::Kind::Select;
            if (!ControlId(number, t[1], &action.control)) return false;
            action.text = t[2].text;
        } else if (command == "check" || command == "uncheck" || command == "click" ||
                   command == "press") {
            // The joined usage text is a temporary that lives until the call returns, long enough
            // for Count to copy it into a message.
            if (!Count(number, t, 2, (command + " ID").c_str())) return false;
            action.kind = command == "check"     ? DialogAction::Kind::Check
                          : command == "uncheck" ? DialogAction::Kind::Uncheck
                          : command == "click"   ? DialogAction::Kind::Click
                                                 : DialogAction::Kind::Press;
            if (!ControlId(number, t[1], &action.control)) return false;
        } else if (command == "scroll") {
            if (!Count(number, t, 3, "scroll ID DIRECTION")) return false;
            action.kind = DialogAction::Kind::Scroll;
            if (!ControlId(number, t[1], &action.control)) return false;
            static const char* ways[] = {"up", "down", "pageup", "pagedown", "top", "bottom"};
            // Stored in lower case, so an accepted direction is exactly one of the six words
            // above.
            action.text = Lower(t[2].text);
            if (std::find(std::begin(ways), std::end(ways), action.text) == std::end(ways))
                return Fail(number, "unknown scroll direction \"" + t[2].text + "\"");
        } else if (command == "at" || command == "when") {
            return Fail(number,
                        "\"" + t[0].text + "\" inside a \"when dialog\" block (missing end?)");
        } else {
            return Fail(number, "unknown dialog action \"" + t[0].text + "\"");
        }
        // The last answer is the open dialog: while block_ is set, Line sends nothing to WhenLine,
        // so no other answer can follow it.
        script_.answers.back().actions.push_back(action);
        return true;
    }

    std::string file_;
    std::string* message_;
    Script script_;
    bool block_ = false;
    int blockLine_ = 0;
};

}  // namespace

// Returns no script at all after an error, never the part read so far. The message may be null
// when the caller does not want the text.
std::optional<Script> ParseScript(const std::string& text, const std::string& file,
                                  std::string* message) {
    std::string ignored;
    if (!message) message = &ignored;
    Parser parser(file, message);
    int number = 0;
    size_t start = 0;
    // The test allows start to equal the size, so an empty text or one ending in a newline yields
    // a last empty line, which is harmless. For "a\n" the second round starts at 2, reads an empty
    // line and stops.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        ++number;
        // Looks at the raw line before it is split, so a NUL is refused even inside a comment.
        if (line.find('\0') != std::string::npos) {
            parser.Fail(number, "a NUL character");
            return std::nullopt;
        }
        std::vector<Token> tokens;
        std::string what;
        if (!Tokenize(line, &tokens, &what)) {
            parser.Fail(number, what);
            return std::nullopt;
        }
        if (!parser.Line(number, tokens)) return std::nullopt;
        if (end == text.size()) break;
        start = end + 1;
    }
    if (!parser.Finish()) return std::nullopt;
    // Moves the script out of the parser, which must not be used after this.
    Script script = std::move(parser.script());
    script.file = file;
    return script;
}

}  // namespace winhost
