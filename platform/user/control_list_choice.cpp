/*
 * Keeps a single selection in step with a list of items and turns raw message parameters into
 * checked item calls. Inserting or deleting shifts selected_ so that it stays on the same item,
 * and -1 means no selection. Typed and KeyTarget only propose an index; a caller makes it the
 * selection through Choose.
 */
#include "control_list_choice.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <win/user.h>

namespace winhost::controls {

int ListChoice::Add(LPARAM text, bool sorted) {
    if (!text) return -1;
    int index = items_.Add(reinterpret_cast<LPCSTR>(text), sorted);
    if (selected_ >= index) ++selected_;
    return index;
}

int ListChoice::Insert(WPARAM index, LPARAM text) {
    if (!text) return -1;
    int at = items_.Insert(static_cast<int>(index), reinterpret_cast<LPCSTR>(text));
    if (at < 0) return -1;
    // An item placed at or before the selected one pushes it down: with 2 selected, inserting at 1
    // makes it 3.
    if (selected_ >= at) ++selected_;
    return at;
}

int ListChoice::Delete(WPARAM index) {
    int at = static_cast<int>(index);
    int left = items_.Delete(at);
    if (left < 0) return -1;
    // Deleting the selected item leaves no selection; deleting an earlier one moves the index up,
    // so 4 becomes 3.
    if (selected_ == at)
        selected_ = -1;
    else if (selected_ > at)
        --selected_;
    return left;
}

void ListChoice::Clear() {
    items_.Clear();
    selected_ = -1;
}

LRESULT ListChoice::CopyText(WPARAM index, LPARAM buffer) const {
    int at = static_cast<int>(index);
    if (!items_.Valid(at)) return -1;
    const std::string& text = items_.At(at).text;
    // The buffer needs room for the text and its terminator, one more than TextLength reports. A
    // null buffer just yields the length.
    if (buffer) std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
    return static_cast<LRESULT>(text.size());
}

LRESULT ListChoice::TextLength(WPARAM index) const {
    int at = static_cast<int>(index);
    return items_.Valid(at) ? static_cast<LRESULT>(items_.At(at).text.size()) : -1;
}

int ListChoice::Find(WPARAM start, LPARAM text, bool exact) const {
    if (!text) return -1;
    return items_.Find(static_cast<int>(start), reinterpret_cast<LPCSTR>(text), exact);
}

LRESULT ListChoice::Data(WPARAM index) const {
    int at = static_cast<int>(index);
    return items_.Valid(at) ? items_.At(at).data : -1;
}

bool ListChoice::SetData(WPARAM index, LPARAM data) {
    int at = static_cast<int>(index);
    if (!items_.Valid(at)) return false;
    items_.At(at).data = data;
    return true;
}

// Choosing the item already selected succeeds with changed false, so a caller can tell a real
// change from a repeat.
bool ListChoice::Choose(int index, bool& changed) {
    changed = false;
    if (!items_.Valid(index)) return false;
    changed = selected_ != index;
    selected_ = index;
    return true;
}

int ListChoice::Typed(WPARAM character) const {
    unsigned char c = static_cast<unsigned char>(character);
    if (c < 0x20) return -1;
    return items_.Find(selected_, std::string(1, static_cast<char>(c)), false);
}

// No value means there is no target: an empty list, another key or a page size of zero or less.
// Results are clamped to the list: with 10 items, 7 selected and a page of 5, VK_NEXT gives 9.
// With no selection, VK_UP and VK_DOWN both give 0.
std::optional<int> ListChoice::KeyTarget(WPARAM key, int page) const {
    int count = items_.Count();
    if (count == 0) return std::nullopt;
    int at = selected_ < 0 ? -1 : selected_;
    switch (key) {
        case VK_UP:
            return at <= 0 ? 0 : at - 1;
        case VK_DOWN:
            return std::min(count - 1, at + 1);
        case VK_PRIOR:
            if (page <= 0) return std::nullopt;
            return std::max(0, at - page);
        case VK_NEXT:
            if (page <= 0) return std::nullopt;
            return std::min(count - 1, std::max(0, at) + page);
        case VK_HOME:
            return 0;
        case VK_END:
            return count - 1;
        default:
            return std::nullopt;
    }
}

}  // namespace winhost::controls
