// Profile writes are journalled beside their file and the file itself is rewritten later
// (see platform/kernel/profile_store.cpp). This asks for that rewrite now.
#pragma once

#include <cstdint>

#pragma GCC visibility push(default)  // winhost/visibility.h

namespace winhost {

// Rewrites every profile file this process has changed since it was last rewritten. Cheap
// when there is none: the message loop calls it whenever the program waits for input.
void FlushProfiles();

// The program looks at its message queue: from now on its consecutive writes to one profile
// file are held and journalled together at its next turn of the loop (see profile_store.cpp).
void NoteMessageLoop();

// Journals the writes the program holds, without rewriting any file: a turn of its message
// loop that found a message to hand it.
void CommitHeldProfiles();

// How many appends this process made to profile journals (each one write()).
uint64_t JournalAppendCount();

}  // namespace winhost

#pragma GCC visibility pop
