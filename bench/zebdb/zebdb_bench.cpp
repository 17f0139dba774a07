// ZEBDBExtract walks the client database a record at a time (a 22-byte header read, then a
// data read or a seek), as the library always has; the plain read takes the same file in
// 64 KB blocks. The database is 100 MB of small records (1 MB under WINHOST_BENCH_SMALL),
// mostly records the reader passes over, with a wanted one every thousand. Each benchmark
// reports bytes per second; the walk also reports `ratio`, its time over the plain read's.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <winhost/testing.h>

#include "zebinfo.h"
#include "zebinfo/zebdb_builder.h"

namespace {

struct BenchDatabase {
    std::unique_ptr<winhost::testing::TestMachine> machine;
    std::string hostPath;
    size_t size = 0;
};

BenchDatabase& Database() {
    static BenchDatabase db = [] {
        BenchDatabase made;
        made.machine = std::make_unique<winhost::testing::TestMachine>();
        made.machine->WriteFile("drive_c/ZEB/idb/main.idx", "");
        made.hostPath = (made.machine->driveC() / "ZEB" / "idb" / "main.idx").string();
        size_t target = std::getenv("WINHOST_BENCH_SMALL") ? (1u << 20) : 100u * (1u << 20);
        std::ofstream out(made.hostPath, std::ios::binary | std::ios::trunc);
        std::string block = zebdb::FileHeader();
        size_t written = 0;
        for (uint32_t n = 0; written < target; ++n) {
            if (n % 1000 == 0)
                block += zebdb::Record(zebdb::kSettings, zebdb::kPhone, "555" + std::to_string(n));
            else
                block += zebdb::Record(0x1401, static_cast<uint16_t>(n & 0xFF),
                                       std::string(4 + n % 13, 'x'));
            if (block.size() > (1u << 16)) {
                out << block;
                written += block.size();
                block.clear();
            }
        }
        out << block;
        made.size = written + block.size();
        return made;
    }();
    return db;
}

double PlainReadSeconds(const std::string& path) {
    auto start = std::chrono::steady_clock::now();
    int fd = open(path.c_str(), O_RDONLY);
    std::vector<char> buffer(1 << 16);
    ssize_t got;
    size_t total = 0;
    while ((got = read(fd, buffer.data(), buffer.size())) > 0) total += static_cast<size_t>(got);
    close(fd);
    benchmark::DoNotOptimize(total);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ZEBDBExtractWalk(benchmark::State& state) {
    BenchDatabase& db = Database();
    double walkSeconds = 0, readSeconds = 0;
    for (auto _ : state) {
        char path[64] = "C:\\ZEB";
        char mpm[256], phone[256], network[256];
        WORD port = 0, speed = 0;
        auto start = std::chrono::steady_clock::now();
        ZEBRESULT result = ZEBDBEXTRACT(path, mpm, &port, &speed, phone, network);
        walkSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result != 0) state.SkipWithError("ZEBDBExtract failed");
        benchmark::DoNotOptimize(phone);
        state.PauseTiming();
        readSeconds += PlainReadSeconds(db.hostPath);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * db.size));
    state.counters["ratio"] = readSeconds > 0 ? walkSeconds / readSeconds : 0;
}
BENCHMARK(BM_ZEBDBExtractWalk)->Unit(benchmark::kMillisecond);

void BM_PlainSequentialRead(benchmark::State& state) {
    BenchDatabase& db = Database();
    for (auto _ : state) benchmark::DoNotOptimize(PlainReadSeconds(db.hostPath));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * db.size));
}
BENCHMARK(BM_PlainSequentialRead)->Unit(benchmark::kMillisecond);

}  // namespace
