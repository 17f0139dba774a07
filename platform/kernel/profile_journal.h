// The journal kept beside a profile file: the writes made since the file was last
// rewritten, one record each, appended with a single write so that a process killed at any
// moment either added a whole record or none. Every reader applies the records it finds.
//
// Layout: a 12-byte head ("WPJ1", or "WPJN" for a journal begun while its file did not exist
// yet, and 8 random bytes that tell one journal from the next one at the same place), then
// records of
//   op (1 byte: 'S' set a value, 'K' delete a key, 'X' delete a section),
//   the lengths of section, key and value (4 bytes each, little-endian), their bytes,
//   and a 4-byte check of everything before it in the record.
// A record that is cut or fails its check (what a power loss can leave at the end) ends the
// journal there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "profile_text.h"

namespace winhost {

struct JournalEntry {
    char op = 'S';
    std::string_view section, key, value;
};

constexpr size_t kJournalHeadSize = 12;

// The head of a new journal with its random tag; `newFile` when its file does not exist yet.
std::string JournalHead(uint64_t tag, bool newFile);
// The tag of a head and whether it began a new file, or false when `head` is none.
bool ReadJournalHead(std::string_view head, uint64_t* tag, bool* newFile);

// Appends one record to `out`.
void AppendJournalRecord(const JournalEntry& entry, std::string* out);

// Applies the whole records of `records` (the bytes after the head) to `text`, in order.
// Returns the bytes they take: where the next record will start.
size_t ApplyJournalRecords(std::string_view records, ProfileText* text);

// The edit one entry makes; true when the text changed.
bool ApplyJournalEntry(const JournalEntry& entry, ProfileText* text);

}  // namespace winhost
