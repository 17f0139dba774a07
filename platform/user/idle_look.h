// A program that polls the queue in a loop, as 16-bit programs waited, costs little: a look
// that repeats an empty one within the same millisecond, with nothing arrived since, first
// waits for the next millisecond or for input (on the real clock only).
#pragma once

namespace winhost::user {

// Called as a look at the queue begins: a step of virtual time, or on the real clock a wait
// when it repeats an empty look.
void IdleBeforeLook();
// What the look found: nothing (for the kinds it asked about), or something.
void NoteLookResult(bool foundSomething);
// Input or a posted message arrived.
void NoteQueueChanged();

}  // namespace winhost::user
