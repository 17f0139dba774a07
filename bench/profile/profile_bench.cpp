// The cost of one profile call on a section that holds many keys, as the picture finder's
// catalog does during a long walk: N WritePrivateProfileString calls that each append a new
// key to one section, then N GetPrivateProfileString reads of those keys. The "per_call"
// counter is the time of one call, averaged over the N calls. With WINHOST_BENCH_SMALL set
// (the CI smoke run) only a small N runs.
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <win/windows.h>
#include <winhost/testing.h>

namespace {

const char* kFile = "lumisca.ini";
const char* kSection = "TAVEX_PHOTO1";

std::string Key(int i) {
    return "\\PHOTOS\\FOLDER" + std::to_string(i);
}

void AppendKeys(int count) {
    for (int i = 0; i < count; ++i) {
        std::string value = std::to_string(i % 97);
        if (!WritePrivateProfileString(kSection, Key(i).c_str(), value.c_str(), kFile))
            std::abort();
    }
}

void BM_AppendKeys(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    winhost::testing::TestMachine machine;
    for (auto _ : state) {
        state.PauseTiming();
        WritePrivateProfileString(kSection, nullptr, nullptr, kFile);  // an empty section again
        state.ResumeTiming();
        AppendKeys(count);
    }
    state.counters["per_call"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadKeys(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    winhost::testing::TestMachine machine;
    AppendKeys(count);
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) keys.push_back(Key(i));
    char value[16];
    for (auto _ : state) {
        for (const std::string& key : keys) {
            GetPrivateProfileString(kSection, key.c_str(), "?", value, sizeof value, kFile);
            benchmark::DoNotOptimize(value);
        }
    }
    state.counters["per_call"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Sizes(benchmark::internal::Benchmark* b) {
    if (std::getenv("WINHOST_BENCH_SMALL")) {
        b->Arg(20);
        return;
    }
    b->Arg(100)->Arg(1000)->Arg(10000);
}

BENCHMARK(BM_AppendKeys)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadKeys)->Apply(Sizes)->Unit(benchmark::kMillisecond);

}  // namespace
