// LoadBmp against one plain read of the same file: a 2,000,000-byte 8-bit bitmap and a
// 24-bit one (the largest the loader takes), or small ones with WINHOST_BENCH_SMALL.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <win/windows.h>
#include <winhost/testing.h>

#include "slideshow/slide.h"

namespace {

constexpr char kBenchMachine[] =
    "[machine]\nwindows = C:\\WINDOWS\nmemory = 256M\n\n"
    "[screen]\nwidth = 640\nheight = 480\nbits = 32\n\n"
    "[drive C]\npath = drive_c\nkind = fixed\n";

bool Small() {
    return std::getenv("WINHOST_BENCH_SMALL") != nullptr;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A bitmap of `bitCount` bits whose file is exactly `fileSize` bytes: the largest square
// picture that fits, the rest trailing bytes.
std::vector<uint8_t> Bitmap(int bitCount, uint32_t fileSize) {
    uint32_t table = bitCount == 8 ? 1024 : 0;
    uint32_t offBits = 14 + 40 + table;
    int side = 1;
    auto stride = [&](int w) { return uint32_t((w * bitCount + 31) / 32 * 4); };
    while (offBits + stride(side + 1) * uint32_t(side + 1) <= fileSize) ++side;
    std::vector<uint8_t> out = {'B', 'M'};
    Put32(out, fileSize);
    Put32(out, 0);
    Put32(out, offBits);
    Put32(out, 40);
    Put32(out, uint32_t(side));
    Put32(out, uint32_t(side));
    out.insert(out.end(), {1, 0, uint8_t(bitCount), 0});
    Put32(out, 0);
    Put32(out, stride(side) * uint32_t(side));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, bitCount == 8 ? 256 : 0);
    Put32(out, 0);
    for (uint32_t i = 0; i < table / 4; ++i)
        out.insert(out.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0});
    uint32_t seed = 12345;
    while (out.size() < fileSize) {
        seed = seed * 1103515245 + 12345;
        out.push_back(uint8_t(seed >> 16));
    }
    return out;
}

struct Fixture {
    winhost::testing::TestMachine machine{kBenchMachine};
    Fixture() {
        uint32_t size = Small() ? 20000 : 2000000;
        for (int bits : {8, 24}) {
            std::vector<uint8_t> file = Bitmap(bits, size);
            std::ofstream out(machine.driveC() / ("b" + std::to_string(bits) + ".bmp"),
                              std::ios::binary);
            out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        }
    }
};

Fixture& Files() {
    static Fixture* fixture = new Fixture;
    return *fixture;
}

const char* PathFor(int bits) {
    return bits == 8 ? "C:\\B8.BMP" : "C:\\B24.BMP";
}

void BM_LoadBmp(benchmark::State& state) {
    Files();
    int bits = int(state.range(0));
    for (auto _ : state) {
        Slide slide(PathFor(bits));
        if (slide.state != SlideReady) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(slide.bits);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (Small() ? 20000 : 2000000));
}

// The same bytes in one read of the whole file into a block, through the same file calls.
void BM_PlainRead(benchmark::State& state) {
    Files();
    int bits = int(state.range(0));
    uint32_t size = Small() ? 20000 : 2000000;
    for (auto _ : state) {
        HFILE file = _lopen(PathFor(bits), OF_READ);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        void* p = GlobalLock(block);
        benchmark::DoNotOptimize(_lread(file, p, size));
        GlobalUnlock(block);
        GlobalFree(block);
        _lclose(file);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

BENCHMARK(BM_LoadBmp)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRead)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);

}  // namespace
