// Profile writes are journalled beside their file and the file itself is rewritten later
// (see platform/kernel/profile_store.cpp). This asks for that rewrite now.
#pragma once

#pragma GCC visibility push(default)  // winhost/visibility.h

namespace winhost {

// Rewrites every profile file this process has changed since it was last rewritten. Cheap
// when there is none: the message loop calls it whenever the program waits for input.
void FlushProfiles();

}  // namespace winhost

#pragma GCC visibility pop
