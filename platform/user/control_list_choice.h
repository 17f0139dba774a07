// The items of a list box, or of a combo box's list, with the one item chosen among them: the
// LB_ and CB_ messages that both classes answer alike (LB_ERR and CB_ERR are the same -1), and
// the keys that move the choice. Each class adds its own repainting and notification.
#pragma once

#include <optional>

#include <win/windef.h>

#include "control_list_items.h"

namespace winhost::controls {

class ListChoice {
  public:
    const ListItems& items() const { return items_; }
    int Count() const { return items_.Count(); }
    bool Valid(int index) const { return items_.Valid(index); }
    int selected() const { return selected_; }
    // Any index; the classes check their own.
    void set_selected(int index) { selected_ = index; }

    // LB_ADDSTRING, LB_INSERTSTRING (wParam the index, -1 the end): the new item's index, or
    // -1 without text or for an index beyond the end. The choice stays on its item.
    int Add(LPARAM text, bool sorted);
    int Insert(WPARAM index, LPARAM text);
    // LB_DELETESTRING: the count left, or -1 for a bad index; deleting the chosen item leaves
    // none chosen.
    int Delete(WPARAM index);
    // LB_RESETCONTENT: no items, none chosen.
    void Clear();

    // LB_GETTEXT (the text copied with its terminating zero into `buffer` when it is not
    // null) and LB_GETTEXTLEN: the text's length, or -1 for a bad index.
    LRESULT CopyText(WPARAM index, LPARAM buffer) const;
    LRESULT TextLength(WPARAM index) const;
    // LB_FINDSTRING / LB_FINDSTRINGEXACT from the item after `start`: its index, or -1.
    int Find(WPARAM start, LPARAM text, bool exact) const;
    // LB_GETITEMDATA, LB_SETITEMDATA: the data, or -1 for a bad index; false for a bad index.
    LRESULT Data(WPARAM index) const;
    bool SetData(WPARAM index, LPARAM data);

    // Chooses a valid item; false for a bad index. `changed` says whether the choice moved.
    bool Choose(int index, bool& changed);
    // WM_CHAR: the next item after the chosen one that begins with the typed character, or
    // -1 (control characters choose nothing).
    int Typed(WPARAM character) const;
    // WM_KEYDOWN: the item an arrow, Home or End leads to (Page Up and Page Down move `page`
    // rows when it is above 0); nothing for another key or an empty list.
    std::optional<int> KeyTarget(WPARAM key, int page) const;

  private:
    ListItems items_;
    int selected_ = -1;
};

}  // namespace winhost::controls
