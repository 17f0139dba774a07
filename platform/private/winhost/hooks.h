// The hook chains of the user area, as the modal loops of dialogs, message boxes and
// menus call them.
#pragma once

#include <win/user.h>

#pragma GCC visibility push(default)  // winhost/visibility.h

namespace winhost {

// Runs the WH_MSGFILTER chain for a message that a modal loop got (code MSGF_DIALOGBOX,
// MSGF_MESSAGEBOX, ...), newest hook first. True when a hook processed the message, which
// the loop must then neither translate nor dispatch.
bool CallMessageFilter(MSG* msg, int code);

}  // namespace winhost

#pragma GCC visibility pop
