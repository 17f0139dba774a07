#include <winhost/clock.h>

#include <chrono>
#include <thread>

#include <winhost/machine.h>

namespace winhost {
namespace {

struct ClockState {
    bool isVirtual = false;
    uint64_t virtualNow = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ClockListener listener = nullptr;
};

ClockState& State() {
    static ClockState state;
    return state;
}

// A fresh machine starts its clock at 0, keeping the mode and the listener.
ResetHook resetClock([] {
    ClockState& state = State();
    state.virtualNow = 0;
    state.start = std::chrono::steady_clock::now();
});

void Notify() {
    ClockState& state = State();
    if (state.listener) state.listener(state.virtualNow);
}

}  // namespace

uint64_t ClockNow() {
    ClockState& state = State();
    if (state.isVirtual) return state.virtualNow;
    auto elapsed = std::chrono::steady_clock::now() - state.start;
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

uint64_t ClockAt(uint64_t monotonicNs) {
    ClockState& state = State();
    if (state.isVirtual) return state.virtualNow;
    const std::chrono::steady_clock::time_point at{std::chrono::nanoseconds(monotonicNs)};
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(at - state.start).count());
}

uint64_t ClockTick() {
    ClockState& state = State();
    if (state.isVirtual) {
        state.virtualNow += kVirtualStepMs;
        Notify();
    }
    return ClockNow();
}

void ClockAdvanceTo(uint64_t ms) {
    ClockState& state = State();
    if (state.isVirtual) {
        if (ms > state.virtualNow) state.virtualNow = ms;
        Notify();
        return;
    }
    uint64_t now = ClockNow();
    if (ms > now) std::this_thread::sleep_for(std::chrono::milliseconds(ms - now));
}

bool ClockIsVirtual() {
    return State().isVirtual;
}

void ClockSetVirtual(bool isVirtual) {
    ClockState& state = State();
    // A virtual clock starts at 0, however long the machine took to come up in real time,
    // so that a scripted run is the same every time.
    if (isVirtual && !state.isVirtual) state.virtualNow = 0;
    state.isVirtual = isVirtual;
}

void ClockSetListener(ClockListener listener) {
    State().listener = listener;
}

}  // namespace winhost
