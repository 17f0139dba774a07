// The C run time's rand and srand as 16-bit Windows programs had them. These definitions
// take the C library's place in the whole process, so every caller of rand() - the
// programs, and anything else they load - draws from this one generator.
#include <atomic>

#include <win/kernel.h>
#include <winhost/machine.h>

namespace {
std::atomic<uint32_t> state{1};

// A fresh machine starts the sequence over, as a freshly started program did.
winhost::ResetHook restartRandom([] { state = 1; });
}  // namespace

extern "C" {

int rand(void) noexcept {
    uint32_t next = state.load(std::memory_order_relaxed) * 214013u + 2531011u;
    state.store(next, std::memory_order_relaxed);
    return static_cast<int>((next >> 16) & 0x7FFF);
}

void srand(unsigned int seed) noexcept {
    state.store(seed, std::memory_order_relaxed);
}

}  // extern "C"
