// Ending the process the way Windows does: at once, without the C library's exit handlers or
// static destructors, but after the few things winhost itself must not leave behind.
#pragma once

#pragma GCC visibility push(default)  // winhost/visibility.h

namespace winhost {

// Runs `hook` when the process ends through EndProcessNow (once per registration, in
// reverse order). Kept for the life of the process.
void AtProcessEnd(void (*hook)());

// Flushes the C streams, runs the hooks and ends the process with `status`.
[[noreturn]] void EndProcessNow(int status);

}  // namespace winhost

#pragma GCC visibility pop
