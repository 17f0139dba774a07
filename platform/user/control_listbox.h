// Shared between the list box and the combo box whose drop-down list is a list box.
#pragma once

#include <win/windef.h>

namespace winhost::controls {

// A list box made as the drop-down of a combo box reports the chosen index to it with this
// message (wParam: the index, or -1 when the drop-down was closed without a choice).
UINT ComboListChosenMessage();

// Makes `list` the drop-down of `combo`: clicks and Enter report to the combo.
void AttachListToCombo(HWND list, HWND combo);

}  // namespace winhost::controls
