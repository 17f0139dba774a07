// The window procedures of the predefined control classes, which the dialog manager
// registers by their class names when winhost is loaded.
#pragma once

#include <win/user.h>

namespace winhost::controls {

WNDPROC ButtonClassProc();
WNDPROC StaticClassProc();
WNDPROC EditClassProc();
WNDPROC ListBoxClassProc();
WNDPROC ComboBoxClassProc();
WNDPROC ScrollBarClassProc();

}  // namespace winhost::controls
