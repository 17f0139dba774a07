#include "dos/interrupt_vectors.h"

#include <array>

namespace winhost::dos {
namespace {

// Drivers hook their vectors from static initialisers, possibly before anything else of
// winhost runs, so the table is a function-local static.
std::array<InterruptHandler, 256>& Vectors() {
    static std::array<InterruptHandler, 256> vectors{};
    return vectors;
}

}  // namespace

InterruptHook::InterruptHook(uint8_t number, InterruptHandler handler) {
    Vectors()[number] = handler;
}

InterruptHandler InterruptVector(uint8_t number) {
    return Vectors()[number];
}

}  // namespace winhost::dos
