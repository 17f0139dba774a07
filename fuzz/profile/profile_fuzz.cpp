// Feeds any bytes to the profile parser as the text of an INI file, then reads back every
// section and key it lists and makes each kind of edit, checking what the profile functions
// promise: a listed key can be found, a written value reads back, a deleted key or section
// is gone, an edit leaves other keys' values as they were, and an edited text reads as its
// bytes parsed afresh.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "profile_text.h"
#include "support/check.h"

using fuzz_support::Check;
using winhost::ProfileText;

namespace {

struct Entry {
    std::string section, key, value;
};

std::vector<Entry> Everything(const ProfileText& text, size_t limit) {
    std::vector<std::string> sections;
    text.ListSections([&](std::string_view name) {
        sections.emplace_back(name);
        return sections.size() < limit;
    });
    std::vector<Entry> entries;
    for (const std::string& section : sections) {
        const size_t first = entries.size();
        text.ListKeys(section, [&](std::string_view key) {
            std::string_view value;
            Check(text.Find(section, key, &value));  // every listed key is found
            entries.push_back({section, std::string(key), std::string(value)});
            return entries.size() < limit;
        });
        // The section's lines give each listed key, in the same order, its first line's
        // value being the one Find gives.
        size_t next = first;
        text.ListEntries(section, [&](std::string_view key, std::string_view value) {
            if (next == entries.size()) return false;
            if (key.empty()) return true;
            for (size_t i = first; i < next; ++i)
                if (ProfileText::SameName(entries[i].key, key)) return true;
            Check(ProfileText::SameName(entries[next].key, key) && entries[next].value == value);
            ++next;
            return true;
        });
        Check(next == entries.size());
    }
    return entries;
}

bool Writable(const Entry& e) {
    return ProfileText::CanHoldSection(e.section) && ProfileText::CanHoldKey(e.key);
}

// An edited text reads exactly as the same bytes parsed afresh: an edit that parses only the
// lines it touched must leave no line misplaced. Reads many times too, so that the index a
// long run of reads builds answers as the line-by-line search does.
void SameAsFreshParse(const ProfileText& edited) {
    ProfileText fresh(edited.text());
    std::vector<Entry> mine = Everything(edited, 64);
    std::vector<Entry> theirs = Everything(fresh, 64);
    Check(mine.size() == theirs.size());
    for (size_t i = 0; i < mine.size(); ++i) {
        Check(mine[i].section == theirs[i].section && mine[i].key == theirs[i].key &&
              mine[i].value == theirs[i].value);
    }
    for (int round = 0; round < 20; ++round) {
        for (const Entry& e : theirs) {
            std::string_view value;
            Check(edited.Find(e.section, e.key, &value) && value == e.value);
        }
        std::string_view ignored;
        Check(!edited.Find("no such section", "no such key", &ignored));
    }
}

// Every entry other than `except` still reads as before.
void OthersKept(const ProfileText& text, const std::vector<Entry>& before, const Entry* except) {
    for (const Entry& e : before) {
        if (except && ProfileText::SameName(e.section, except->section) &&
            ProfileText::SameName(e.key, except->key))
            continue;
        std::string_view value;
        Check(text.Find(e.section, e.key, &value));
        Check(value == e.value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    ProfileText original(input);
    Check(original.text() == input);
    std::vector<Entry> entries = Everything(original, 64);

    for (size_t i = 0; i < entries.size() && i < 4; ++i) {
        const Entry& e = entries[i];
        if (!Writable(e)) continue;
        ProfileText edited = original;
        edited.SetValue(e.section, e.key, "fuzz value");
        std::string_view value;
        Check(edited.Find(e.section, e.key, &value) && value == "fuzz value");
        OthersKept(edited, entries, &e);
        SameAsFreshParse(edited);

        ProfileText deleted = original;
        Check(deleted.DeleteKey(e.section, e.key));
        Check(!deleted.Find(e.section, e.key, &value));
        OthersKept(deleted, entries, &e);

        ProfileText gone = original;
        Check(gone.DeleteSection(e.section));
        Check(!gone.Find(e.section, e.key, &value));
        gone.ListSections([&](std::string_view name) {
            Check(!ProfileText::SameName(name, ProfileText::Trim(e.section)));
            return true;
        });
    }

    // A new key in a new section, and a new key in the first section.
    ProfileText added = original;
    Entry fresh{"Fuzz Section", "NewKey", "1"};
    added.SetValue(fresh.section, fresh.key, fresh.value);
    std::string_view value;
    Check(added.Find(fresh.section, fresh.key, &value) && value == "1");
    OthersKept(added, entries, &fresh);
    SameAsFreshParse(added);
    if (!entries.empty() && Writable(entries[0])) {
        ProfileText appended = original;
        Entry more{entries[0].section, "AppendedKey", "2"};
        appended.SetValue(more.section, more.key, more.value);
        Check(appended.Find(more.section, more.key, &value) && value == "2");
        OthersKept(appended, entries, &more);
        SameAsFreshParse(appended);
    }
    return 0;
}
