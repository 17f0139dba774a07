/*
 * Keeps the item texts in a plain vector, with one case-blind comparison deciding both where a
 * sorted item goes and what a search matches. Insertions and deletions shift the indices of the
 * items behind them.
 */
#include "control_list_items.h"

#include <cctype>

namespace winhost::controls {

int CompareNoCase(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Without the cast, a byte above 127 could reach tolower as a negative value, which is
        // undefined.
        int x = std::tolower(static_cast<unsigned char>(a[i]));
        int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

int ListItems::Add(const std::string& text, bool sorted) {
    size_t at = items_.size();
    if (sorted) {
        // Passes equal texts too: adding "b" to a, B, c gives index 2.
        at = 0;
        while (at < items_.size() && CompareNoCase(items_[at].text, text) <= 0) ++at;
    }
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), ListItem{text, 0});
    return static_cast<int>(at);
}

int ListItems::Insert(int index, const std::string& text) {
    if (index == -1) index = Count();
    if (index < 0 || index > Count()) return -1;
    items_.insert(items_.begin() + index, ListItem{text, 0});
    return index;
}

int ListItems::Delete(int index) {
    if (!Valid(index)) return -1;
    items_.erase(items_.begin() + index);
    return Count();
}

int ListItems::Find(int start, const std::string& prefix, bool exact) const {
    int count = Count();
    if (count == 0) return -1;
    // An unusable start becomes -1, so the first step looks at item 0.
    if (start < -1 || start >= count) start = -1;
    for (int step = 1; step <= count; ++step) {
        // The start item comes last: three items from 1 are tried as 2, 0, 1.
        int index = (start + step) % count;
        const std::string& text = items_[static_cast<size_t>(index)].text;
        if (exact) {
            if (CompareNoCase(text, prefix) == 0) return index;
        } else if (text.size() >= prefix.size() &&
                   CompareNoCase(text.substr(0, prefix.size()), prefix) == 0) {
            return index;
        }
    }
    return -1;
}

}  // namespace winhost::controls
