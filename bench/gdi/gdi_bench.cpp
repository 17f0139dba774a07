// The two steps every shown picture costs on a palette display: StretchDIBits of the
// picture into the framebuffer, and the window's conversion of the frame through the
// hardware palette (again at every step of a palette fade). Reported in megapixels a second.
#include <benchmark/benchmark.h>
#include <win/windows.h>
#include <winhost/screen.h>
#include <winhost/testing.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

bool Small() {
    return std::getenv("WINHOST_BENCH_SMALL") != nullptr;
}

std::string PaletteScreen(int width, int height) {
    return "[screen]\nwidth = " + std::to_string(width) + "\nheight = " + std::to_string(height) +
           "\nbits = 8\n\n[drive C]\npath = drive_c\nkind = fixed\n";
}

void Megapixels(benchmark::State& state, int64_t pixelsPerIteration) {
    state.SetItemsProcessed(state.iterations() * pixelsPerIteration);
    state.counters["MP/s"] = benchmark::Counter(
        double(state.iterations()) * pixelsPerIteration / 1e6, benchmark::Counter::kIsRate);
}

// colourUse: DIB_PAL_COLORS through a realised 254-entry palette, as the saver draws, or
// DIB_RGB_COLORS, each colour matched against the system palette.
void StretchDIBits8Bit(benchmark::State& state, UINT colourUse) {
    const int width = Small() ? 256 : 1024, height = Small() ? 192 : 768;
    winhost::testing::TestMachine machine{PaletteScreen(width, height)};
    HDC dc = GetDC(nullptr);
    std::mt19937 random(1);
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * 4);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    *header =
        BITMAPINFOHEADER{40, width, height, 1, 8, BI_RGB, DWORD(width * height), 0, 0, 256, 0};
    std::vector<uint8_t> logBlock(sizeof(LOGPALETTE) + 254 * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(logBlock.data());
    log->palVersion = 0x300;
    log->palNumEntries = 254;
    for (int i = 0; i < 256; ++i) {
        uint8_t r = uint8_t(random()), g = uint8_t(random()), b = uint8_t(random());
        if (colourUse == DIB_RGB_COLORS) {
            RGBQUAD* q = reinterpret_cast<RGBQUAD*>(info.data() + 40) + i;
            *q = RGBQUAD{b, g, r, 0};
        } else {
            reinterpret_cast<WORD*>(info.data() + 40)[i] = WORD(i < 254 ? i : 0);
        }
        if (i < 254) log->palPalEntry[i] = PALETTEENTRY{r, g, b, PC_RESERVED};
    }
    SetSystemPaletteUse(dc, SYSPAL_NOSTATIC);
    HPALETTE palette = CreatePalette(log);
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    std::vector<uint8_t> bits(size_t(width) * height);
    for (uint8_t& b : bits) b = uint8_t(random());
    for (auto _ : state) {
        int lines = StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, bits.data(),
                                  reinterpret_cast<BITMAPINFO*>(info.data()), colourUse, SRCCOPY);
        benchmark::DoNotOptimize(lines);
    }
    Megapixels(state, int64_t(width) * height);
    ReleaseDC(nullptr, dc);
    DeleteObject(palette);
}

void BM_StretchDIBits8BitPalColours(benchmark::State& state) {
    StretchDIBits8Bit(state, DIB_PAL_COLORS);
}
void BM_StretchDIBits8BitRgbColours(benchmark::State& state) {
    StretchDIBits8Bit(state, DIB_RGB_COLORS);
}

void BM_PaletteFrameToRgb(benchmark::State& state) {
    const int width = Small() ? 320 : 1280, height = Small() ? 256 : 1024;
    std::vector<uint8_t> frame(size_t(width) * height);
    std::mt19937 random(2);
    for (uint8_t& p : frame) p = uint8_t(random());
    std::vector<uint32_t> palette(256), out(frame.size());
    for (uint32_t& c : palette) c = random() & 0xFFFFFF;
    for (auto _ : state) {
        winhost::IndicesToRgb(frame.data(), palette.data(), out.data(), frame.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Megapixels(state, int64_t(width) * height);
}

BENCHMARK(BM_StretchDIBits8BitPalColours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchDIBits8BitRgbColours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteFrameToRgb)->Unit(benchmark::kMillisecond);

}  // namespace
