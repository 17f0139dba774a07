// The items of a list box or of a combo box's list: texts with their item data, kept in
// order or sorted, and the LB_/CB_ searches over them.
#pragma once

#include <string>
#include <vector>

#include <win/windef.h>

namespace winhost::controls {

struct ListItem {
    std::string text;
    LPARAM data = 0;
};

class ListItems {
  public:
    // Adds in sorted place (without regard to case, later equal texts after earlier ones)
    // or at the end; returns the index.
    int Add(const std::string& text, bool sorted);
    // Inserts at `index` (-1: the end); -1 when the index is beyond the end.
    int Insert(int index, const std::string& text);
    // Removes an item; returns the count left, or -1 for a bad index.
    int Delete(int index);
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    const ListItem& At(int index) const { return items_[static_cast<size_t>(index)]; }
    ListItem& At(int index) { return items_[static_cast<size_t>(index)]; }
    // The first item after `start` (-1: from the top), wrapping round, whose text begins
    // with `prefix` (or equals it, when `exact`), without regard to case; -1 when none.
    int Find(int start, const std::string& prefix, bool exact) const;

  private:
    std::vector<ListItem> items_;
};

// Compares texts as the list boxes sort them: without regard to case.
int CompareNoCase(const std::string& a, const std::string& b);

}  // namespace winhost::controls
