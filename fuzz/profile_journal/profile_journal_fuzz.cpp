// Feeds any bytes as a journal of profile writes (its head, then records) applied to a small
// INI text, checking what every reader relies on: the records taken end inside the bytes
// given, applying them again changes nothing (a journal applied twice, as after a rewrite a
// power loss undid, gives the same text), and the text reads as its bytes parsed afresh.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "profile_journal.h"
#include "profile_text.h"

using winhost::ProfileText;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    uint64_t tag = 0;
    if (!winhost::ReadJournalHead(bytes, &tag)) return 0;
    Check(winhost::JournalHead(tag) == bytes.substr(0, winhost::kJournalHeadSize));
    std::string_view records = bytes.substr(winhost::kJournalHeadSize);

    ProfileText text("[Fuzz]\r\nKey=1\r\n\r\n[Other]\r\nA=2\r\n");
    size_t taken = winhost::ApplyJournalRecords(records, &text);
    Check(taken <= records.size());

    ProfileText twice = text;
    Check(winhost::ApplyJournalRecords(records, &twice) == taken);
    Check(twice.text() == text.text());

    ProfileText fresh(text.text());
    for (const char* key : {"Key", "A"}) {
        for (const char* section : {"Fuzz", "Other"}) {
            std::string_view mine, theirs;
            bool found = text.Find(section, key, &mine);
            Check(found == fresh.Find(section, key, &theirs) && mine == theirs);
        }
    }
    return 0;
}
