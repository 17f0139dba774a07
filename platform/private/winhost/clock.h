// The machine's clock: real in a live run, virtual in tests and scripted runs. Virtual
// time moves only when the message loop waits (AdvanceTo) and by a small fixed step at
// every program-visible read (Tick), which also gives listeners - the script - the chance
// to deliver input that has come due.
#pragma once

#include <cstdint>

#pragma GCC visibility push(default)  // winhost/visibility.h

namespace winhost {

// Milliseconds since the machine started, without moving virtual time.
uint64_t ClockNow();
// What ClockNow read at the moment `monotonicNs` (nanoseconds of the steady clock since its
// epoch) on the real clock, so that a caller that has just read that clock need not read it
// again; on the virtual clock, ClockNow().
uint64_t ClockAt(uint64_t monotonicNs);

// A program-visible read (GetTickCount, the queue-status query, PeekMessage): in virtual
// time, moves the clock on by kVirtualStepMs and runs the listeners. Returns the new time.
uint64_t ClockTick();

// Virtual time: jumps forward to `ms` (never backward) and runs the listeners. Real time:
// sleeps until then.
void ClockAdvanceTo(uint64_t ms);

bool ClockIsVirtual();
// Switching from real to virtual time starts the virtual clock at 0.
void ClockSetVirtual(bool isVirtual);

constexpr uint64_t kVirtualStepMs = 1;

// Called with the new time whenever virtual time moves. One listener per slot.
using ClockListener = void (*)(uint64_t now);
void ClockSetListener(ClockListener listener);

}  // namespace winhost

#pragma GCC visibility pop
