// The blurred fill for a 1920 x 1080 screen (made at half its size, 960 x 540) from a
// portrait photo decoded to fit it, 720 x 1080 at 24 bits (with WINHOST_BENCH_SMALL: a
// 320 x 240 screen from 160 x 240). Time per fill; it is made once per picture shown.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "imaging/blurred_fill.h"

namespace {

void BM_BlurredFill(benchmark::State& state) {
    const bool small = std::getenv("WINHOST_BENCH_SMALL") != nullptr;
    const int32_t width = small ? 160 : 720, height = small ? 240 : 1080;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    const int32_t stride = (width * 3 + 3) / 4 * 4;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * height);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i * 7 + i / 4099);
    for (auto _ : state) {
        BlurredFill fill;
        bool made = fill.Make(&info, bits.data(), small ? 160 : 960, small ? 120 : 540);
        benchmark::DoNotOptimize(made);
        benchmark::DoNotOptimize(fill.bits);
    }
}
BENCHMARK(BM_BlurredFill)->Unit(benchmark::kMillisecond);

}  // namespace
