// The shuffle's order over a whole cycle of 1,000,000 pictures (with WINHOST_BENCH_SMALL:
// 10,000): the time per picture drawn, and the memory the order holds. Counters: "order_bytes"
// (the order itself, kept place and all), "heap_bytes" (what the heap grew by over the cycle,
// by mallinfo2) and "distinct" (the pictures drawn, counted outside the timing).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <vector>

#include "sources/shuffle_order.h"

namespace {

int32_t LibrarySize() {
    return std::getenv("WINHOST_BENCH_SMALL") ? 10000 : 1000000;
}

void BM_ShuffleCycle(benchmark::State& state) {
    const int32_t pictures = LibrarySize();
    std::vector<int32_t> drawn(static_cast<size_t>(pictures));
    size_t heapGrowth = 0;
    for (auto _ : state) {
        size_t before = mallinfo2().uordblks;
        ShuffleOrder order;
        for (int32_t i = 0; i < pictures; ++i)
            drawn[static_cast<size_t>(i)] = order.Next(pictures, 42);
        size_t after = mallinfo2().uordblks;
        heapGrowth = after > before ? after - before : 0;
        benchmark::DoNotOptimize(drawn.data());
    }
    std::vector<bool> seen(static_cast<size_t>(pictures));
    int32_t distinct = 0;
    for (int32_t n : drawn)
        if (n >= 0 && n < pictures && !seen[static_cast<size_t>(n)]) {
            seen[static_cast<size_t>(n)] = true;
            ++distinct;
        }
    state.SetItemsProcessed(state.iterations() * pictures);
    state.counters["order_bytes"] = static_cast<double>(sizeof(ShuffleOrder));
    state.counters["heap_bytes"] = static_cast<double>(heapGrowth);
    state.counters["distinct"] = distinct;
}
BENCHMARK(BM_ShuffleCycle)->Unit(benchmark::kMillisecond);

}  // namespace
