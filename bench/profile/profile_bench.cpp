// The cost of one profile call on a section that holds many keys, as the picture finder's
// catalog does during a long walk: N WritePrivateProfileString calls that each append a new
// key to one section (the file rewritten once at the end with the flush form, as the
// program's next wait for input does), then N GetPrivateProfileString reads of those keys,
// then the rewrite of an N-key file after one change. The "per_call" counter is the time of
// one call, averaged over the N calls. With WINHOST_BENCH_SMALL set (the CI smoke run) only
// a small N runs.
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
        WritePrivateProfileString(nullptr, nullptr, nullptr, kFile);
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

// One changed key, then the flush form: the whole N-key file rewritten and on disk.
void BM_FlushFile(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    winhost::testing::TestMachine machine;
    AppendKeys(count);
    WritePrivateProfileString(nullptr, nullptr, nullptr, kFile);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string value = std::to_string(++round);
        if (!WritePrivateProfileString(kSection, Key(count / 2).c_str(), value.c_str(), kFile))
            std::abort();
        state.ResumeTiming();
        if (!WritePrivateProfileString(nullptr, nullptr, nullptr, kFile)) std::abort();
    }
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
BENCHMARK(BM_FlushFile)->Apply(Sizes)->Unit(benchmark::kMillisecond);

}  // namespace
