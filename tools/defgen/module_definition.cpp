/*
 * Turns the text of a module definition into a ModuleDefinition, and that structure plus raw
 * resource bytes into C++ source. Parsing goes line by line: a line is split into tokens, and its
 * first word either selects a statement or, when a list such as EXPORTS is open, the whole line is
 * an entry of that list. The open list, the line number and the result so far are the parser's
 * state between lines, and the first error ends the run with no result. The generator does no
 * checking of its own: it pastes internal names into the source as they are and relies on the
 * parser having accepted only identifiers.
 */
#include "module_definition.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

namespace winhost::tools {
namespace {

// The quoted flag keeps a text such as "DATA" in quotes apart from the bare word, so a name that
// looks like a keyword or attribute can still be written.
struct Token {
    std::string text;
    bool quoted = false;
};

std::string Upper(std::string text) {
    // The lambda takes unsigned char because toupper is undefined for negative values, which a
    // plain char above 0x7f can have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool IsNumber(const std::string& text) {
    if (text.empty()) return false;
    size_t start = 0;
    // The prefix counts only with at least one digit after it: "0x1F" is checked as hexadecimal,
    // while "0x" alone is checked as decimal and fails on the "x".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) start = 2;
    for (size_t i = start; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (start == 2 ? !std::isxdigit(c) : !std::isdigit(c)) return false;
    }
    return true;
}

// The value of a decimal or 0x hexadecimal number (IsNumber), saturated above 65535 so that
// a long run of digits is simply out of range.
unsigned long NumberValue(const std::string& text) {
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    unsigned long value = 0;
    for (size_t i = hex ? 2 : 0; i < text.size(); ++i) {
        int digit = std::isdigit(static_cast<unsigned char>(text[i]))
                        ? text[i] - '0'
                        : std::toupper(static_cast<unsigned char>(text[i])) - 'A' + 10;
        value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
        // Clamping at each step keeps the product small enough for a 32-bit unsigned long. "70000"
        // reaches 7000, then 70000, and is cut to 65536, which the ordinal check still rejects.
        if (value > 65536) value = 65536;
    }
    return value;
}

bool IsIdentifier(const std::string& text) {
    if (text.empty()) return false;
    if (!std::isalpha(static_cast<unsigned char>(text[0])) && text[0] != '_') return false;
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// Splits one line into words and quoted texts; "=" and "@" are words of their own.
// Returns false for an unclosed quote.
bool Tokenize(std::string_view line, std::vector<Token>* tokens) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // A semicolon starts a comment that runs to the end of the line. Inside quotes it is
        // ordinary text, because the quote branch below consumes it first.
        if (c == ';') break;
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '\'' || c == '"') {
            Token token{"", true};
            ++i;
            for (;;) {
                if (i >= line.size()) return false;
                if (line[i] == c) {
                    // With single quotes, 'it''s' yields it's. The other kind of quote needs no
                    // doubling, since only the opening character c can close the text.
                    if (i + 1 < line.size() &&
                        line[i + 1] == c) {  // a doubled quote stands for one
                        token.text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                token.text += line[i++];
            }
            tokens->push_back(token);
            continue;
        }
        if (c == '=' || c == '@') {
            tokens->push_back(Token{std::string(1, c)});
            ++i;
            continue;
        }
        Token token;
        // The character at i is none of these delimiters, as the branches above have handled them
        // all, so each pass takes at least one character and the outer loop moves on. A dot is no
        // delimiter, which keeps module.entry in one token.
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
               line[i] != '=' && line[i] != '@' && line[i] != ';' && line[i] != '\'' &&
               line[i] != '"')
            token.text += line[i++];
        tokens->push_back(token);
    }
    return true;
}

// Tells which list the following lines belong to; None means that a line must start with a
// keyword.
enum class Section { None, Exports, Imports, Segments };

// Shared by CODE, DATA and SEGMENTS entries. The words are looked up after Upper, so they must be
// upper case here; they are checked for spelling and then dropped.
const std::set<std::string> kSegmentAttributes = {
    "PRELOAD",        "LOADONCALL",    "MOVEABLE",    "MOVABLE",     "FIXED",  "DISCARDABLE",
    "NONDISCARDABLE", "SHARED",        "NONSHARED",   "MULTIPLE",    "SINGLE", "NONE",
    "READONLY",       "READWRITE",     "EXECUTEONLY", "EXECUTEREAD", "IMPURE", "PURE",
    "CONFORMING",     "NONCONFORMING", "IOPL",        "NOIOPL"};

// Good for one Run only: the line number, the seen name and the collected definition build up in
// the fields and are not reset.
class Parser {
  public:
    Parser(const std::string& file, std::string* message) : file_(file), message_(message) {}

    std::optional<ModuleDefinition> Run(std::string_view text) {
        size_t start = 0;
        // The "<=" lets the text after the last newline, even if empty, count as a line. When no
        // newline is left, end is text.size() and start becomes one more, which ends the loop.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            ++line_;
            if (!Line(text.substr(start, end - start))) return std::nullopt;
            start = end + 1;
        }
        return definition_;
    }

  private:
    // Returns false so that a check can report and leave in one statement; Run turns that false
    // into nullopt.
    bool Fail(const std::string& what) {
        *message_ = file_ + ":" + std::to_string(line_) + ": " + what;
        return false;
    }

    bool Line(std::string_view line) {
        std::vector<Token> tokens;
        if (!Tokenize(line, &tokens)) return Fail("unclosed quote");
        if (tokens.empty()) return true;
        // A quoted first token gives an empty keyword, which matches no statement, so the line can
        // only be a list entry. Bare keywords are tested before the open list: within EXPORTS, a
        // function called Version must be written in quotes.
        std::string keyword = tokens[0].quoted ? "" : Upper(tokens[0].text);
        std::vector<Token> rest(tokens.begin() + 1, tokens.end());

        if (keyword == "NAME" || keyword == "LIBRARY") return ModuleName(keyword, rest);
        if (keyword == "DESCRIPTION") {
            if (rest.size() != 1 || !rest[0].quoted)
                return Fail("DESCRIPTION takes one quoted text");
            definition_.description = rest[0].text;
            // Every statement other than the three list keywords closes the open list, so entries
            // after it need a new EXPORTS, IMPORTS or SEGMENTS line.
            section_ = Section::None;
            return true;
        }
        if (keyword == "EXPORTS" || keyword == "IMPORTS" || keyword == "SEGMENTS") {
            section_ = keyword == "EXPORTS"   ? Section::Exports
                       : keyword == "IMPORTS" ? Section::Imports
                                              : Section::Segments;
            // The first entry may stand on the keyword's own line, as in EXPORTS Foo @1. The list
            // stays open for the lines that follow.
            return rest.empty() ? true : SectionEntry(rest);
        }
        if (keyword == "HEAPSIZE" || keyword == "STACKSIZE") {
            section_ = Section::None;
            if (rest.size() != 1 || !(IsNumber(rest[0].text) || Upper(rest[0].text) == "MAXVAL"))
                return Fail(keyword + " takes one number");
            return true;
        }
        if (keyword == "CODE" || keyword == "DATA") {
            section_ = Section::None;
            for (const auto& token : rest)
                if (token.quoted || !kSegmentAttributes.count(Upper(token.text)))
                    return Fail("unknown " + keyword + " attribute \"" + token.text + "\"");
            return true;
        }
        if (keyword == "EXETYPE") {
            section_ = Section::None;
            static const std::set<std::string> kinds = {"WINDOWS", "DOS", "OS2", "UNKNOWN", "NT"};
            if (rest.empty() || rest.size() > 2 || !kinds.count(Upper(rest[0].text)))
                return Fail(
                    "EXETYPE takes WINDOWS, DOS, OS2, NT or UNKNOWN and an optional version");
            return true;
        }
        if (keyword == "STUB") {
            section_ = Section::None;
            if (rest.size() != 1) return Fail("STUB takes one file name");
            return true;
        }
        if (keyword == "VERSION") {
            section_ = Section::None;
            if (rest.size() != 1) return Fail("VERSION takes one version number");
            return true;
        }
        if (keyword == "PROTMODE" || keyword == "REALMODE") {
            section_ = Section::None;
            if (!rest.empty()) return Fail(keyword + " takes nothing");
            return true;
        }
        if (section_ != Section::None) return SectionEntry(tokens);
        return Fail("unknown statement \"" + tokens[0].text + "\"");
    }

    bool ModuleName(const std::string& keyword, const std::vector<Token>& rest) {
        // NAME and LIBRARY share this flag, so a file can hold one of them, once.
        if (seenName_) return Fail("the module is named twice");
        seenName_ = true;
        section_ = Section::None;
        definition_.library = keyword == "LIBRARY";
        static const std::set<std::string> programWords = {
            "WINDOWAPI", "WINDOWCOMPAT", "NOTWINDOWCOMPAT", "NEWFILES", "LONGNAMES"};
        static const std::set<std::string> libraryWords = {"INITINSTANCE", "INITGLOBAL",
                                                           "PRIVATELIB"};
        size_t i = 0;
        // The name is optional: LIBRARY INITINSTANCE has an attribute and no name, which leaves
        // the name empty for the caller to fill. The words of both sets are held back here, so
        // NAME PRIVATELIB fails below as an unknown attribute instead of naming the module; quotes
        // make any word a name.
        if (i < rest.size() && (rest[i].quoted || !(programWords.count(Upper(rest[i].text)) ||
                                                    libraryWords.count(Upper(rest[i].text)) ||
                                                    Upper(rest[i].text) == "BASE"))) {
            definition_.name = rest[i].text;
            ++i;
        }
        for (; i < rest.size(); ++i) {
            std::string word = Upper(rest[i].text);
            const auto& allowed = definition_.library ? libraryWords : programWords;
            // BASE=0x10000 arrives as three tokens. Skipping two here and one in the loop header
            // passes over all of them; the address is checked to be a number but not kept.
            if (definition_.library && word == "BASE" && i + 2 < rest.size() &&
                rest[i + 1].text == "=" && IsNumber(rest[i + 2].text)) {
                i += 2;
                continue;
            }
            if (rest[i].quoted || !allowed.count(word))
                return Fail("unknown " + keyword + " attribute \"" + rest[i].text + "\"");
        }
        return true;
    }

    bool SectionEntry(const std::vector<Token>& tokens) {
        switch (section_) {
            case Section::Exports:
                return ExportEntry(tokens);
            case Section::Imports:
                return ImportEntry(tokens);
            case Section::Segments:
                return SegmentEntry(tokens);
            // Line gets here only with a list open, so this case just completes the switch.
            case Section::None:
                break;
        }
        return Fail("unknown statement");
    }

    // name[=internal] [@ordinal] [NONAME|RESIDENTNAME] [NODATA] [DATA] [PRIVATE] [parameter words]
    bool ExportEntry(const std::vector<Token>& tokens) {
        // Worked example: Foo=Bar @5 NONAME 8 gives name Foo, internal name Bar and ordinal 5,
        // while NONAME and the parameter count 8 are accepted without being stored.
        DefExport entry;
        entry.line = line_;
        size_t i = 0;
        if (tokens[i].text == "=" || tokens[i].text == "@") return Fail("export without a name");
        entry.name = tokens[i++].text;
        entry.internalName = entry.name;
        if (i < tokens.size() && tokens[i].text == "=" && !tokens[i].quoted) {
            if (++i >= tokens.size()) return Fail("\"=\" without an internal name");
            entry.internalName = tokens[i++].text;
        }
        // The internal name is written unescaped into the generated source as a C++ name. Without
        // "=" it equals the exported name, so an exported name that is no identifier needs an
        // explicit internal one, as in "My-Func"=MyFunc.
        if (!IsIdentifier(entry.internalName))
            return Fail("\"" + entry.internalName + "\" is not a function name");
        if (i < tokens.size() && tokens[i].text == "@" && !tokens[i].quoted) {
            if (++i >= tokens.size() || !IsNumber(tokens[i].text))
                return Fail("\"@\" without an ordinal");
            unsigned long ordinal = NumberValue(tokens[i].text);
            // Zero is refused because the field uses it for "no ordinal". The range test must come
            // before the cast, which would wrap 65536 to 0.
            if (ordinal == 0 || ordinal > 65535) return Fail("ordinal out of range 1..65535");
            entry.ordinal = static_cast<uint16_t>(ordinal);
            ++i;
        }
        bool sawWords = false;
        for (; i < tokens.size(); ++i) {
            std::string word = Upper(tokens[i].text);
            if (!tokens[i].quoted &&
                (word == "NONAME" || word == "RESIDENTNAME" || word == "NODATA" ||
                 word == "PRIVATE" || word == "CONSTANT")) {
                continue;
            }
            if (!tokens[i].quoted && word == "DATA") {
                entry.data = true;
                continue;
            }
            // One bare number is allowed, before or after the other words; a second falls through
            // to the error.
            if (!tokens[i].quoted && IsNumber(tokens[i].text) && !sawWords) {
                sawWords = true;  // the parameter word count of a 16-bit export
                continue;
            }
            return Fail("unknown export attribute \"" + tokens[i].text + "\"");
        }
        for (const auto& other : definition_.exports) {
            // Names that differ only in case clash, so Foo and FOO cannot both be exported. The
            // name is kept as written.
            if (Upper(other.name) == Upper(entry.name))
                return Fail("\"" + entry.name + "\" is exported twice (first on line " +
                            std::to_string(other.line) + ")");
            // Entries without an ordinal all hold 0, so zero is left out of the comparison.
            if (entry.ordinal != 0 && other.ordinal == entry.ordinal)
                return Fail("ordinal " + std::to_string(entry.ordinal) +
                            " is used twice (first on line " + std::to_string(other.line) + ")");
        }
        definition_.exports.push_back(entry);
        return true;
    }

    // [internal=]module.entry or module.ordinal: resolved by the loader, not by this table.
    bool ImportEntry(const std::vector<Token>& tokens) {
        size_t i = 0;
        // With "internal =" in front, the import itself is the third token; otherwise it is the
        // first. Either way it must be the last token and contain a dot, and nothing of it is
        // stored.
        if (tokens.size() >= 3 && tokens[1].text == "=") i = 2;
        if (i + 1 != tokens.size() || tokens[i].text.find('.') == std::string::npos)
            return Fail("import must read [name=]module.entry");
        return true;
    }

    bool SegmentEntry(const std::vector<Token>& tokens) {
        size_t i = 1;  // the segment name
        // CLASS takes the token after it, so in MYSEG CLASS 'CODE' PRELOAD the checks begin at
        // PRELOAD. A CLASS with nothing after it is not skipped and fails as an unknown attribute.
        if (i + 1 < tokens.size() && Upper(tokens[i].text) == "CLASS") i += 2;
        for (; i < tokens.size(); ++i)
            if (tokens[i].quoted || !kSegmentAttributes.count(Upper(tokens[i].text)))
                return Fail("unknown segment attribute \"" + tokens[i].text + "\"");
        return true;
    }

    std::string file_;
    // Owned by the caller and written only on failure; it must stay valid for the whole Run.
    std::string* message_;
    // Raised before each line is parsed, so the first line is 1.
    int line_ = 0;
    bool seenName_ = false;
    Section section_ = Section::None;
    ModuleDefinition definition_;
};

// Builds a C++ string literal, quotes included, that stays plain printable ASCII. The loop
// variable is unsigned so that byte 0xe9 becomes \351 and not a negative number.
std::string CString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f || c == '?') {
            char octal[8];
            // Always three digits, the most an octal escape can take: byte 1 followed by the
            // character 2 becomes \0012, where \12 would be read as one other character.
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

std::optional<ModuleDefinition> ParseModuleDefinition(std::string_view text,
                                                      const std::string& file,
                                                      std::string* message) {
    return Parser(file, message).Run(text);
}

// Builds the source in an order that matters: declarations, then the two arrays, then the image
// that points to them, then the object that registers the image. Exports keep the order of the
// definition file.
std::string GenerateModuleSource(const ModuleDefinition& definition,
                                 const std::vector<unsigned char>& resources) {
    std::string out;
    out += "// Made by winhost_defgen from the module definition and the compiled resources.\n";
    out += "#include <winhost/module_registry.h>\n\n";
    // The exported functions are declared by name only: the generated table needs their
    // addresses, never their types, so it includes no header of the module.
    std::set<std::string> declared;
    for (const auto& entry : definition.exports) {
        // Several exports may stand for one function: A=F and B=F give one declaration of F but
        // two table rows.
        if (!declared.insert(entry.internalName).second) continue;
        if (entry.data)
            out += "extern \"C\" char " + entry.internalName + ";\n";
        else
            out += "extern \"C\" void " + entry.internalName + "();\n";
    }
    out += "\nnamespace {\n\n";
    if (!definition.exports.empty()) {
        out += "const winhost::ExportEntry kExports[] = {\n";
        for (const auto& entry : definition.exports) {
            // The table has a single function pointer column, so the address of a variable is cast
            // to that type; the row itself does not tell data from functions.
            std::string address = entry.data
                                      ? "reinterpret_cast<void (*)()>(&" + entry.internalName + ")"
                                      : "&" + entry.internalName;
            out += "    {" + CString(entry.name) + ", " + std::to_string(entry.ordinal) + ", " +
                   address + "},\n";
        }
        out += "};\n\n";
    }
    // An empty array is left out because standard C++ has no zero-length arrays; the image then
    // gets nullptr and 0 in its place. The exports above are treated the same way.
    if (!resources.empty()) {
        out += "alignas(8) const unsigned char kResources[] = {";
        for (size_t i = 0; i < resources.size(); ++i) {
            // Starts a new row every 16 bytes, so 20 bytes give rows of 16 and 4.
            if (i % 16 == 0) out += "\n   ";
            char hex[8];
            std::snprintf(hex, sizeof hex, " 0x%02x,", resources[i]);
            out += hex;
        }
        out += "\n};\n\n";
    }
    // The initializers are positional: name, description, library flag, exports and their count,
    // resources and their size. Their order and number must match winhost::ModuleImage.
    out += "const winhost::ModuleImage kImage = {\n";
    out += "    " + CString(definition.name) + ",\n";
    out += "    " + CString(definition.description) + ",\n";
    out += std::string("    ") + (definition.library ? "true" : "false") + ",\n";
    out += definition.exports.empty()
               ? "    nullptr,\n    0,\n"
               : "    kExports,\n    sizeof kExports / sizeof kExports[0],\n";
    out +=
        resources.empty() ? "    nullptr,\n    0,\n" : "    kResources,\n    sizeof kResources,\n";
    out += "};\n\n";
    out +=
        "// Registered before main runs, so the module is known to the machine from the start.\n";
    // The object is emitted after kImage so that, within the generated file, the image is
    // initialized before its address is handed over.
    out += "struct Registration {\n";
    out += "    Registration() { winhost::RegisterModuleImage(&kImage); }\n";
    out += "} registration;\n\n";
    out += "}  // namespace\n";
    return out;
}

}  // namespace winhost::tools
