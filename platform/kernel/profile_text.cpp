// How a profile file's text is read, and how a write changes it.
//
// Reading rules (every byte sequence reads in exactly one way; nothing is ever rejected):
//
//   what                          rule
//   ----------------------------  -----------------------------------------------------------
//   line end                      LF; a CR just before the LF belongs to the line end (CRLF).
//                                 A lone CR is an ordinary byte. The last line may lack an end.
//   blanks                        space, tab and CR; trimmed from both ends of names and values
//   blank line                    nothing but blanks
//   comment                       first non-blank byte is ';'; never a key
//   section header                first non-blank byte is '[' and the line holds a ']': the name
//                                 is the text between the '[' and the LAST ']' (as the catalog
//                                 list reads it), trimmed; text after that ']' is ignored
//   '[' without ']'               an unknown line
//   key line                      any other line with an '=': the name is the text before the
//                                 first '=', trimmed; the value is all the text after it,
//                                 trimmed (no quotes removed, no inline comments)
//   empty key name ("=x")         an unknown line
//   line without '='              an unknown line
//   unknown line                  never a key; kept byte for byte by every write
//   lines before the first header belong to no section and are never read as keys
//   NUL byte                      ends the name or value it falls in (the rest of that name or
//                                 value is not seen), as a C string would; the line still ends
//                                 at its LF
//   bytes 80h-FFh, invalid text   ordinary bytes; names compare by code page 1252 case folding
//   duplicate sections            one section made of all its parts, in file order
//   duplicate keys                the first one in file order is read; a listing names it once
//   very long lines               no limit; the caller's buffer cuts what it receives
//
// Writing rules:
//
//   write                         effect on the text
//   ----------------------------  -----------------------------------------------------------
//   existing key                  the first line of that key keeps everything up to its value;
//                                 the value (and trailing blanks) is replaced, line end kept;
//                                 writing the value it already has changes nothing
//   new key, section exists       "key=value" inserted after the last key line of the
//                                 section's last part (after its header when it has no keys)
//   new key and section           a blank line (when the text does not end with one), then
//                                 "[section]" and "key=value", at the end of the text
//   delete key (no value)         every line of that key in the section is removed
//   delete section (no key)       every part of the section is removed: its header and every
//                                 line up to the next header
//   value with outer blanks       written as given; read back without them (reads trim)
//   line end of new lines         the text's first line end (CRLF or LF); CRLF for a text
//                                 without one. A key added after a last line that lacks an
//                                 end gets the end first and becomes a last line without one;
//                                 a new section always ends with a line end.
//   names refused                 a section name with a CR, LF or ']'; a key name with a CR,
//                                 LF or '=', that is empty, or whose first byte is '[' or ';';
//                                 a value with a CR or LF
#include "profile_text.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "ansi_case.h"
#include <winhost/fnv_hash.h>

namespace winhost {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = static_cast<char>(AnsiToLower(static_cast<unsigned char>(c)));
    return folded;
}

}  // namespace

ProfileText::ProfileText(std::string text) : text_(std::move(text)) {
    Parse();
}

std::string_view ProfileText::Trim(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

bool ProfileText::SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // From the end: the names of one section (directory paths, numbered keys) mostly share
    // their beginnings, so a mismatch shows sooner there.
    for (size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i] && AnsiToLower(static_cast<unsigned char>(a[i])) !=
                                AnsiToLower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

uint32_t ProfileText::NameHash(std::string_view name) {
    return Fnv1a<uint32_t>(name, AnsiToLower);
}

void ProfileText::Parse() {
    Edited();
    lines_.clear();
    ParseLines(0, static_cast<uint32_t>(text_.size()), &lines_);
    sections_.clear();
    for (uint32_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section) sections_.push_back(i);
}

void ProfileText::ParseLines(uint32_t from, uint32_t to, std::vector<Line>* out) const {
    const char* data = text_.data();
    uint32_t start = from;
    while (start < to) {
        const void* lf = std::memchr(data + start, '\n', to - start);
        uint32_t next = lf ? static_cast<uint32_t>(static_cast<const char*>(lf) - data) + 1 : to;
        uint32_t contentEnd = lf ? next - 1 : to;
        if (lf && contentEnd > start && data[contentEnd - 1] == '\r') --contentEnd;
        Line line{start, contentEnd, next, 0, 0, 0, 0, 0, Kind::Other};

        uint32_t first = start;
        // A UTF-8 byte-order mark before the first line is kept but is not part of it.
        if (start == 0 && contentEnd >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) first = 3;
        while (first < contentEnd && IsBlank(data[first])) ++first;
        // Cuts a span at its first NUL, then trims it.
        auto span = [&](uint32_t begin, uint32_t end, uint32_t* outFrom, uint32_t* outTo) {
            const void* nul = std::memchr(data + begin, '\0', end - begin);
            if (nul) end = static_cast<uint32_t>(static_cast<const char*>(nul) - data);
            while (begin < end && IsBlank(data[begin])) ++begin;
            while (end > begin && IsBlank(data[end - 1])) --end;
            *outFrom = begin;
            *outTo = end;
        };
        if (first == contentEnd) {
            line.kind = Kind::Blank;
        } else if (data[first] == ';') {
            line.kind = Kind::Comment;
        } else if (data[first] == '[') {
            uint32_t close = contentEnd;
            while (close > first + 1 && data[close - 1] != ']') --close;
            if (close > first + 1) {
                line.kind = Kind::Section;
                span(first + 1, close - 1, &line.nameStart, &line.nameEnd);
            }
        } else {
            const void* equals = std::memchr(data + first, '=', contentEnd - first);
            if (equals) {
                uint32_t at = static_cast<uint32_t>(static_cast<const char*>(equals) - data);
                span(first, at, &line.nameStart, &line.nameEnd);
                span(at + 1, contentEnd, &line.valueStart, &line.valueEnd);
                if (line.nameEnd > line.nameStart) {
                    line.kind = Kind::Key;
                } else {
                    line.valueStart = line.valueEnd = 0;
                }
            }
        }
        if (line.kind == Kind::Key || line.kind == Kind::Section)
            line.nameHash = NameHash(Name(line));
        out->push_back(line);
        start = next;
    }
}

void ProfileText::Splice(uint32_t first, uint32_t last, std::string_view with) {
    const uint32_t from =
        first < lines_.size() ? lines_[first].start : static_cast<uint32_t>(text_.size());
    const uint32_t to = last > first ? lines_[last - 1].next : from;
    Edited();
    text_.replace(from, to - from, with);
    std::vector<Line> fresh;
    ParseLines(from, from + static_cast<uint32_t>(with.size()), &fresh);

    const uint32_t delta = static_cast<uint32_t>(with.size()) - (to - from);  // wraps as it must
    for (uint32_t i = last; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        for (uint32_t* offset : {&line.start, &line.contentEnd, &line.next, &line.nameStart,
                                 &line.nameEnd, &line.valueStart, &line.valueEnd})
            *offset += delta;
    }
    const uint32_t added = static_cast<uint32_t>(fresh.size());
    lines_.erase(lines_.begin() + first, lines_.begin() + last);
    lines_.insert(lines_.begin() + first, fresh.begin(), fresh.end());

    std::vector<uint32_t> sections;
    sections.reserve(sections_.size() + 1);
    size_t s = 0;
    for (; s < sections_.size() && sections_[s] < first; ++s) sections.push_back(sections_[s]);
    for (uint32_t i = 0; i < added; ++i)
        if (fresh[i].kind == Kind::Section) sections.push_back(first + i);
    for (; s < sections_.size(); ++s)
        if (sections_[s] >= last) sections.push_back(sections_[s] - last + first + added);
    sections_ = std::move(sections);
}

std::string_view ProfileText::LineText(const Line& line) const {
    return std::string_view(text_).substr(line.start, line.next - line.start);
}

bool ProfileText::NameIs(const Line& line, std::string_view name, uint32_t hash) const {
    return line.nameHash == hash && SameName(Name(line), name);
}

std::string_view ProfileText::Name(const Line& line) const {
    return std::string_view(text_).substr(line.nameStart, line.nameEnd - line.nameStart);
}

std::string_view ProfileText::Value(const Line& line) const {
    return std::string_view(text_).substr(line.valueStart, line.valueEnd - line.valueStart);
}

std::vector<uint32_t> ProfileText::Occurrences(std::string_view section) const {
    section = Trim(section);
    const uint32_t hash = NameHash(section);
    std::vector<uint32_t> found;
    for (uint32_t header : sections_)
        if (NameIs(lines_[header], section, hash)) found.push_back(header);
    return found;
}

uint32_t ProfileText::SectionEnd(uint32_t header) const {
    auto after = std::upper_bound(sections_.begin(), sections_.end(), header);
    return after == sections_.end() ? static_cast<uint32_t>(lines_.size()) : *after;
}

namespace {

constexpr uint32_t kReadsBeforeIndex = 16;

uint64_t PairHash(uint32_t sectionHash, uint32_t keyHash) {
    return (static_cast<uint64_t>(sectionHash) << 32) | keyHash;
}

}  // namespace

bool ProfileText::Indexed(std::string_view section, std::string_view key, uint32_t keyHash,
                          uint32_t* line) const {
    if (index_.empty()) {
        if (++findsSinceEdit_ < kReadsBeforeIndex || lines_.empty()) return false;
        // Each key line under its section's header, the first of each pair in file order.
        uint32_t header = UINT32_MAX;
        for (uint32_t i = 0; i < lines_.size(); ++i) {
            if (lines_[i].kind == Kind::Section) header = i;
            if (lines_[i].kind != Kind::Key || header == UINT32_MAX) continue;
            index_.emplace(PairHash(lines_[header].nameHash, lines_[i].nameHash), i);
        }
        if (index_.empty()) index_.emplace(0, UINT32_MAX);  // built, and holds no key
    }
    const uint32_t sectionHash = NameHash(section);
    auto found = index_.find(PairHash(sectionHash, keyHash));
    if (found == index_.end()) {
        *line = UINT32_MAX;  // no such pair anywhere
        return true;
    }
    // Two pairs that share a hash: only the first is indexed, so check it is this one.
    uint32_t i = found->second;
    if (i == UINT32_MAX) return false;
    auto after = std::upper_bound(sections_.begin(), sections_.end(), i);
    if (after == sections_.begin()) return false;
    if (!NameIs(lines_[i], key, keyHash) || !NameIs(lines_[*(after - 1)], section, sectionHash))
        return false;
    *line = i;
    return true;
}

bool ProfileText::Find(std::string_view section, std::string_view key,
                       std::string_view* value) const {
    key = Trim(key);
    const uint32_t hash = NameHash(key);
    uint32_t indexed;
    if (Indexed(Trim(section), key, hash, &indexed)) {
        if (indexed == UINT32_MAX) return false;
        *value = Value(lines_[indexed]);
        return true;
    }
    for (uint32_t header : Occurrences(section)) {
        uint32_t end = SectionEnd(header);
        for (uint32_t i = header + 1; i < end; ++i) {
            const Line& line = lines_[i];
            if (line.kind == Kind::Key && NameIs(line, key, hash)) {
                *value = Value(line);
                return true;
            }
        }
    }
    return false;
}

void ProfileText::ListKeys(std::string_view section,
                           const std::function<bool(std::string_view)>& name) const {
    std::unordered_set<std::string> seen;
    for (uint32_t header : Occurrences(section)) {
        uint32_t end = SectionEnd(header);
        for (uint32_t i = header + 1; i < end; ++i) {
            const Line& line = lines_[i];
            if (line.kind != Kind::Key) continue;
            std::string_view key = Name(line);
            if (key.empty() || !seen.insert(Folded(key)).second) continue;
            if (!name(key)) return;
        }
    }
}

void ProfileText::ListEntries(
    std::string_view section,
    const std::function<bool(std::string_view, std::string_view)>& entry) const {
    for (uint32_t header : Occurrences(section)) {
        uint32_t end = SectionEnd(header);
        for (uint32_t i = header + 1; i < end; ++i) {
            const Line& line = lines_[i];
            if (line.kind == Kind::Key && !entry(Name(line), Value(line))) return;
        }
    }
}

void ProfileText::ListSections(const std::function<bool(std::string_view)>& name) const {
    std::unordered_set<std::string> seen;
    for (uint32_t header : sections_) {
        std::string_view section = Name(lines_[header]);
        if (section.empty() || !seen.insert(Folded(section)).second) continue;
        if (!name(section)) return;
    }
}

std::string_view ProfileText::LineEnding() const {
    size_t lf = text_.find('\n');
    if (lf == std::string::npos) return "\r\n";
    return lf > 0 && text_[lf - 1] == '\r' ? "\r\n" : "\n";
}

void ProfileText::Replace(uint32_t from, uint32_t to, std::string_view with) {
    text_.replace(from, to - from, with);
}

bool ProfileText::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    const uint32_t hash = NameHash(key);
    std::vector<uint32_t> parts = Occurrences(section);
    for (uint32_t header : parts) {
        uint32_t end = SectionEnd(header);
        for (uint32_t i = header + 1; i < end; ++i) {
            const Line& line = lines_[i];
            if (line.kind != Kind::Key || !NameIs(line, key, hash)) continue;
            // The old value runs from its first byte to the line end (trailing blanks too).
            uint32_t from = line.valueStart;
            if (line.valueEnd == line.valueStart) {
                // An empty value: it begins after the '=' and the blanks that follow it.
                from = static_cast<uint32_t>(text_.find('=', line.nameEnd)) + 1;
                while (from < line.contentEnd && IsBlank(text_[from])) ++from;
            }
            std::string_view old = std::string_view(text_).substr(from, line.contentEnd - from);
            if (old == value) return false;
            std::string replaced(std::string_view(text_).substr(line.start, from - line.start));
            replaced.append(value).append(
                std::string_view(text_).substr(line.contentEnd, line.next - line.contentEnd));
            Splice(i, i + 1, replaced);
            return true;
        }
    }
    std::string_view eol = LineEnding();
    std::string entry;
    entry.reserve(key.size() + value.size() + 3);
    entry.append(key).append("=").append(value);
    if (!parts.empty()) {
        uint32_t header = parts.back();
        uint32_t after = header;
        uint32_t end = SectionEnd(header);
        for (uint32_t i = end; i-- > header + 1;)
            if (lines_[i].kind == Kind::Key) {
                after = i;
                break;
            }
        const Line& line = lines_[after];
        if (line.next == line.contentEnd) {
            // The last line of the text has no line end: give it one, and leave the new
            // last line without one, as the text was.
            std::string joined(LineText(line));
            joined.append(eol).append(entry);
            Splice(after, after + 1, joined);
        } else {
            Splice(after + 1, after + 1, entry + std::string(eol));
        }
        return true;
    }
    std::string tail;
    uint32_t first = static_cast<uint32_t>(lines_.size());
    if (!text_.empty()) {
        if (text_.back() != '\n') {
            // The unended last line is parsed again with its new end.
            --first;
            tail.append(LineText(lines_.back())).append(eol);
        }
        if (lines_.back().kind != Kind::Blank) tail.append(eol);
    }
    tail.append("[").append(section).append("]").append(eol);
    tail.append(entry).append(eol);
    Splice(first, static_cast<uint32_t>(lines_.size()), tail);
    return true;
}

bool ProfileText::DeleteKey(std::string_view section, std::string_view key) {
    key = Trim(key);
    const uint32_t hash = NameHash(key);
    std::vector<std::pair<uint32_t, uint32_t>> doomed;
    for (uint32_t header : Occurrences(section)) {
        uint32_t end = SectionEnd(header);
        for (uint32_t i = header + 1; i < end; ++i)
            if (lines_[i].kind == Kind::Key && NameIs(lines_[i], key, hash))
                doomed.emplace_back(lines_[i].start, lines_[i].next);
    }
    if (doomed.empty()) return false;
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) Replace(it->first, it->second, "");
    Parse();
    return true;
}

bool ProfileText::DeleteSection(std::string_view section) {
    std::vector<uint32_t> parts = Occurrences(section);
    if (parts.empty()) return false;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        uint32_t end = SectionEnd(*it);
        uint32_t to = end < lines_.size() ? lines_[end].start : static_cast<uint32_t>(text_.size());
        Replace(lines_[*it].start, to, "");
    }
    Parse();
    return true;
}

bool ProfileText::CanHoldSection(std::string_view section) {
    return section.find_first_of("\r\n]") == std::string_view::npos;
}

bool ProfileText::CanHoldKey(std::string_view key) {
    key = Trim(key);
    if (key.empty() || key.front() == '[' || key.front() == ';') return false;
    return key.find_first_of("\r\n=") == std::string_view::npos;
}

bool ProfileText::CanHoldValue(std::string_view value) {
    return value.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace winhost
