// The text of one profile (INI) file: its lines as the profile functions understand them,
// the lookups they make, and the edits a write makes. An edit changes only the lines it
// must; every other byte of the text stays as it was. Pure text in, text out: the file
// handling lives in profile.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace winhost {

class ProfileText {
  public:
    explicit ProfileText(std::string text = {});

    const std::string& text() const { return text_; }

    // Finds a key's value (false when the section or the key is missing). The view is valid
    // until the next edit.
    bool Find(std::string_view section, std::string_view key, std::string_view* value) const;

    // Key names of a section (duplicates once, in the order of their first line), or the
    // section names of the file. Empty names are never listed, since an empty name ends
    // the list the caller receives.
    void ListKeys(std::string_view section,
                  const std::function<bool(std::string_view)>& name) const;
    void ListSections(const std::function<bool(std::string_view)>& name) const;
    // Every key line of a section, in file order, duplicates included.
    void ListEntries(std::string_view section,
                     const std::function<bool(std::string_view, std::string_view)>& entry) const;

    // Edits; each returns true when the text changed.
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

    // Whether names and values can be written without changing how other lines read.
    static bool CanHoldSection(std::string_view section);
    static bool CanHoldKey(std::string_view key);
    static bool CanHoldValue(std::string_view value);

    // Blanks the profile functions trim from names and values.
    static std::string_view Trim(std::string_view text);
    static bool SameName(std::string_view a, std::string_view b);
    static uint32_t NameHash(std::string_view name);

  private:
    enum class Kind : uint8_t { Blank, Comment, Section, Key, Other };
    struct Line {
        uint32_t start;                 // first byte of the line
        uint32_t contentEnd;            // end of the text before the line ending
        uint32_t next;                  // first byte of the next line
        uint32_t nameStart, nameEnd;    // section or key name
        uint32_t valueStart, valueEnd;  // key value as read (trimmed, cut at a NUL)
        uint32_t nameHash;              // of the name folded to lower case: a quick mismatch
        Kind kind;
    };

    void Parse();
    // The lines of text_[from, to), which must start at a line start and end at a line end
    // or at the end of the text.
    void ParseLines(uint32_t from, uint32_t to, std::vector<Line>* out) const;
    // Replaces the whole lines [first, last) by `with` (whole lines, or a last line without
    // an end at the end of the text) and parses only what changed: an edit of a long
    // section costs the lines it touches, not the whole text.
    void Splice(uint32_t first, uint32_t last, std::string_view with);
    std::string_view LineText(const Line& line) const;
    bool NameIs(const Line& line, std::string_view name, uint32_t hash) const;
    std::string_view Name(const Line& line) const;
    std::string_view Value(const Line& line) const;
    // Indexes into lines_ of the headers of a section's occurrences, in file order.
    std::vector<uint32_t> Occurrences(std::string_view section) const;
    // The lines after a header up to the next section header: [first, last).
    uint32_t SectionEnd(uint32_t header) const;
    std::string_view LineEnding() const;
    void Replace(uint32_t from, uint32_t to, std::string_view with);

    // The line Find answers with, by a hash of section and key, or false when the index
    // cannot tell (the caller then looks line by line).
    bool Indexed(std::string_view section, std::string_view key, uint32_t keyHash,
                 uint32_t* line) const;
    void Edited() {
        index_.clear();
        findsSinceEdit_ = 0;
    }

    std::string text_;
    std::vector<Line> lines_;
    std::vector<uint32_t> sections_;  // indexes of every section header line
    // Built once a run of reads with no edit between them shows it pays: a text read many
    // times (a catalog at start-up) answers each read at once, and a text edited as often as
    // it is read costs no rebuilds.
    mutable std::unordered_map<uint64_t, uint32_t> index_;
    mutable uint32_t findsSinceEdit_ = 0;
};

}  // namespace winhost
