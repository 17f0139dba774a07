// Feeds any bytes as a journal of profile writes (its head, then records) applied to a small
// INI text, checking what every reader relies on: the records taken end inside the bytes
// given, applying them again leaves every value as it was (a journal applied twice, as after
// a rewrite a power loss undid; the order of sections may differ), and the text reads as its
// bytes parsed afresh.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "profile_journal.h"
#include "profile_text.h"
#include "support/check.h"

using fuzz_support::Check;
using winhost::ProfileText;

namespace {

// Every section's keys and values, as the profile functions list and read them.
std::map<std::string, std::map<std::string, std::string>> Values(const ProfileText& text) {
    std::map<std::string, std::map<std::string, std::string>> values;
    text.ListSections([&](std::string_view section) {
        auto& keys = values[std::string(section)];
        text.ListKeys(section, [&](std::string_view key) {
            std::string_view value;
            Check(text.Find(section, key, &value));
            keys[std::string(key)] = std::string(value);
            return true;
        });
        return true;
    });
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    uint64_t tag = 0;
    bool newFile = false;
    if (!winhost::ReadJournalHead(bytes, &tag, &newFile)) return 0;
    Check(winhost::JournalHead(tag, newFile) == bytes.substr(0, winhost::kJournalHeadSize));
    std::string_view records = bytes.substr(winhost::kJournalHeadSize);

    ProfileText text("[Fuzz]\r\nKey=1\r\n\r\n[Other]\r\nA=2\r\n");
    size_t taken = winhost::ApplyJournalRecords(records, &text);
    Check(taken <= records.size());

    ProfileText twice = text;
    Check(winhost::ApplyJournalRecords(records, &twice) == taken);
    Check(Values(twice) == Values(text));
    Check(Values(ProfileText(text.text())) == Values(text));
    return 0;
}
