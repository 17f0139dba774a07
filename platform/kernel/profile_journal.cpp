// Encoding and applying the journal records of profile writes.
#include "profile_journal.h"

#include <cstring>

#include <winhost/fnv_hash.h>

namespace winhost {
namespace {

constexpr char kMagic[3] = {'W', 'P', 'J'};
constexpr char kOverFile = '1', kNewFile = 'N';
constexpr size_t kFixed = 1 + 3 * 4;  // op and the three lengths

// Writer and reader must hash the same bytes, op through value, or every record would be refused.
uint32_t Check(std::string_view bytes) {
    return Fnv1a<uint32_t>(bytes);
}

void PutU32(uint32_t value, std::string* out) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The lowest byte comes first, so 258 is stored as 02 01 00 00 and read back from the top byte
// down. The unsigned char cast keeps a byte of 0x80 or more from sign-extending over the bytes
// already gathered.
uint32_t GetU32(const char* p) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(p[i]);
    return value;
}

}  // namespace

std::string JournalHead(uint64_t tag, bool newFile) {
    std::string head(kMagic, sizeof kMagic);
    head.push_back(newFile ? kNewFile : kOverFile);
    PutU32(static_cast<uint32_t>(tag), &head);
    PutU32(static_cast<uint32_t>(tag >> 32), &head);
    return head;
}

// The size test comes first because the reads below reach byte 11. On false neither output is set.
bool ReadJournalHead(std::string_view head, uint64_t* tag, bool* newFile) {
    if (head.size() < kJournalHeadSize || std::memcmp(head.data(), kMagic, sizeof kMagic) != 0 ||
        (head[3] != kOverFile && head[3] != kNewFile))
        return false;
    *newFile = head[3] == kNewFile;
    *tag = GetU32(head.data() + 4) | (static_cast<uint64_t>(GetU32(head.data() + 8)) << 32);
    return true;
}

void AppendJournalRecord(const JournalEntry& entry, std::string* out) {
    // `out` may already hold a head or earlier records, so the check must start at this record's
    // own first byte.
    size_t start = out->size();
    out->push_back(entry.op);
    PutU32(static_cast<uint32_t>(entry.section.size()), out);
    PutU32(static_cast<uint32_t>(entry.key.size()), out);
    PutU32(static_cast<uint32_t>(entry.value.size()), out);
    out->append(entry.section).append(entry.key).append(entry.value);
    PutU32(Check(std::string_view(*out).substr(start)), out);
}

bool ApplyJournalEntry(const JournalEntry& entry, ProfileText* text) {
    switch (entry.op) {
        case 'S':
            return text->SetValue(entry.section, entry.key, entry.value);
        case 'K':
            return text->DeleteKey(entry.section, entry.key);
        case 'X':
            return text->DeleteSection(entry.section);
        default:
            return false;
    }
}

// Returns the offset of the first record it could not accept, which the store uses to cut off a
// bad tail before it appends.
size_t ApplyJournalRecords(std::string_view records, ProfileText* text) {
    size_t at = 0;
    while (records.size() - at >= kFixed + 4) {
        const char* p = records.data() + at;
        // Summed in 64 bits: lengths of 0xFFFFFFFF and 2 would wrap to 1 in 32 bits and slip past
        // the bounds test.
        uint64_t lengths[3] = {GetU32(p + 1), GetU32(p + 5), GetU32(p + 9)};
        uint64_t body = lengths[0] + lengths[1] + lengths[2];
        if (body > records.size() - at - kFixed - 4) break;
        size_t size = kFixed + static_cast<size_t>(body);
        if (GetU32(p + size) != Check(records.substr(at, size))) break;
        const char op = p[0];
        if (op != 'S' && op != 'K' && op != 'X') break;
        JournalEntry entry;
        entry.op = op;
        const char* q = p + kFixed;
        // These are views into `records`, whose bytes must outlive the entry.
        entry.section = std::string_view(q, lengths[0]);
        entry.key = std::string_view(q + lengths[0], lengths[1]);
        entry.value = std::string_view(q + lengths[0] + lengths[1], lengths[2]);
        // A record another writer made is applied only when the file could hold it, as the
        // write itself checked.
        if (ProfileText::CanHoldSection(entry.section) &&
            (op == 'X' || ProfileText::CanHoldKey(entry.key)) &&
            (op != 'S' || ProfileText::CanHoldValue(entry.value)))
            ApplyJournalEntry(entry, text);
        // Moves on even when the record was refused by the CanHold tests, so later ones still
        // apply. Lengths 4, 3 and 2 give 13 + 9 + 4 = 26 bytes.
        at += size + 4;
    }
    return at;
}

}  // namespace winhost
