// Decoding a Base pack (768 x 512) to 24-bit and to 8-bit palettised rows through the
// library's calls, beside Pillow's reader decoding the same pack in the same run (its time
// per decode measured in a Python child process and reported as a counter).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <win/windows.h>
#include <winhost/testing.h>

#include "bench_goals.h"
#include "pcdlib.h"

namespace {

struct Fixture {
    winhost::testing::TestMachine machine;
    std::string pack = "C:\\PHOTO.PCD";
    std::filesystem::path hostPack;
    Fixture() {
        hostPack = machine.driveC() / "PHOTO.PCD";
        std::string make =
            "/usr/bin/convert -seed 4 -size 768x512 plasma:fractal " + hostPack.string();
        if (std::system(make.c_str()) != 0) std::fprintf(stderr, "cannot make the pack\n");
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void Decode(benchmark::State& state, uint16_t kind, int bytesPerPixel) {
    Fixture& fixture = Shared();
    std::vector<BYTE> rows(768 * 512 * 3);
    for (auto _ : state) {
        uint16_t image = 0;
        PCDOPEN(fixture.pack.c_str(), &image);
        PCDSETOUTPUTKIND(image, kind);
        PCDSETRESOLUTION(image, PCD_RES_BASE);
        if (kind == PCD_OUTPUT_PALETTE8) {
            int16_t zeros[4] = {};
            HGLOBAL description = nullptr;
            PCDDESCRIBEBITMAP(image, zeros, &description);
            PCDFREEBITMAPBLOCK(description);
        }
        PCDWRITEROWS(image, 0, 0, rows.data(), static_cast<DWORD>(768 * bytesPerPixel));
        PCDCLOSE(image);
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["Mpixel/s"] =
        benchmark::Counter(768.0 * 512.0 / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PcdlibTo24Bit(benchmark::State& state) {
    Decode(state, PCD_OUTPUT_RGB24, 3);
}
void BM_PcdlibToPalette8(benchmark::State& state) {
    Decode(state, PCD_OUTPUT_PALETTE8, 1);
}

// Pillow opens a pack at Base size and decodes it to RGB.
void BM_PillowTo24Bit(benchmark::State& state) {
    Fixture& fixture = Shared();
    int repeats = std::getenv("WINHOST_BENCH_SMALL") ? 2 : 50;
    std::string command =
        "/usr/bin/python3 -c \"import time,sys\nfrom PIL import Image\nt=time.perf_counter()\n"
        "for i in range(" +
        std::to_string(repeats) +
        "):\n  Image.open(sys.argv[1]).convert('RGB').load()\n"
        "print((time.perf_counter()-t)/" +
        std::to_string(repeats) + ")\" " + fixture.hostPack.string();
    double seconds = 0;
    for (auto _ : state) {
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        std::array<char, 64> line{};
        if (pipe && std::fgets(line.data(), line.size(), pipe.get()))
            seconds = std::atof(line.data());
        state.SetIterationTime(seconds);
    }
    state.counters["Mpixel/s"] = seconds > 0 ? 768.0 * 512.0 / 1e6 / seconds : 0;
}

// Ours and Pillow's in the same rounds: each round takes the best of a burst of our decodes
// to 24 bits and the best of a burst of Pillow's (open and load, in one Python child), and
// "ratio" is our best over Pillow's best across the rounds.
void BM_Base24BitBesidePillow(benchmark::State& state) {
    Fixture& fixture = Shared();
    const int burst = std::getenv("WINHOST_BENCH_SMALL") ? 2 : 30;
    std::string command =
        "/usr/bin/python3 -c \"import time,sys\nfrom PIL import Image\nbest=1e9\n"
        "for i in range(" +
        std::to_string(burst) +
        "):\n  t=time.perf_counter()\n"
        "  Image.open(sys.argv[1]).load()\n  best=min(best,time.perf_counter()-t)\n"
        "print(best)\" " +
        fixture.hostPack.string();
    std::vector<BYTE> rows(768 * 512 * 3);
    double ours = 1e9, pillow = 1e9;
    for (auto _ : state) {
        for (int i = 0; i < burst; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            uint16_t image = 0;
            PCDOPEN(fixture.pack.c_str(), &image);
            PCDSETOUTPUTKIND(image, PCD_OUTPUT_RGB24);
            PCDSETRESOLUTION(image, PCD_RES_BASE);
            PCDWRITEROWS(image, 0, 0, rows.data(), 768 * 3);
            PCDCLOSE(image);
            benchmark::DoNotOptimize(rows.data());
            ours = std::min(
                ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        std::array<char, 64> line{};
        if (pipe && std::fgets(line.data(), line.size(), pipe.get()))
            pillow = std::min(pillow, std::atof(line.data()));
    }
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["pillow_ms"] = pillow * 1e3;
    const double ratio = pillow > 0 && pillow < 1e9 ? ours / pillow : 0;
    state.counters["ratio"] = ratio;
    bench_goals::AtMost("Photo CD base to 24 bits, our time over Pillow's", ratio, 1.0);
}

}  // namespace

BENCHMARK(BM_Base24BitBesidePillow)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcdlibTo24Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcdlibToPalette8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PillowTo24Bit)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
