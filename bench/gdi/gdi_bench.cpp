// The two steps every shown picture costs on a palette display: StretchDIBits of the
// picture into the framebuffer, and the window's conversion of the frame through the
// hardware palette (again at every step of a palette fade). Reported in megapixels a second.
#include <benchmark/benchmark.h>
#include <win/windows.h>
#include <winhost/screen.h>
#include <winhost/testing.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_goals.h"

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

// A draw's best time beside the best time of a plain loop doing the same copy, their ratio,
// and the goal that the draw takes at most twice the loop's time.
void ReportDrawBesideLoop(benchmark::State& state, double bestDraw, double bestLoop,
                          const char* goal) {
    state.counters["draw_ms"] = bestDraw;
    state.counters["loop_ms"] = bestLoop;
    const double ratio = bestLoop > 0 ? bestDraw / bestLoop : 0;
    state.counters["ratio"] = ratio;
    bench_goals::AtMost(goal, ratio, 2.0);
}

// An 8-bit picture of random pixels on a palette screen of its size. colourUse:
// DIB_PAL_COLORS through a realised 254-entry palette, as the saver draws, or DIB_RGB_COLORS,
// each colour matched against the system palette.
struct PaletteDraw {
    winhost::testing::TestMachine machine;
    HDC dc;
    HPALETTE palette;
    std::vector<uint8_t> info = std::vector<uint8_t>(sizeof(BITMAPINFOHEADER) + 256 * 4);
    std::vector<uint8_t> bits;
    int width, height;
    UINT colourUse;

    PaletteDraw(int w, int h, UINT use, unsigned seed)
        : machine(PaletteScreen(w, h)), width(w), height(h), colourUse(use) {
        dc = GetDC(nullptr);
        std::mt19937 random(seed);
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
        *header = BITMAPINFOHEADER{40, w, h, 1, 8, BI_RGB, DWORD(w * h), 0, 0, 256, 0};
        std::vector<uint8_t> logBlock(sizeof(LOGPALETTE) + 254 * sizeof(PALETTEENTRY));
        auto* log = reinterpret_cast<LOGPALETTE*>(logBlock.data());
        log->palVersion = 0x300;
        log->palNumEntries = 254;
        for (int i = 0; i < 256; ++i) {
            uint8_t r = uint8_t(random()), g = uint8_t(random()), b = uint8_t(random());
            if (use == DIB_RGB_COLORS)
                reinterpret_cast<RGBQUAD*>(info.data() + 40)[i] = RGBQUAD{b, g, r, 0};
            else
                reinterpret_cast<WORD*>(info.data() + 40)[i] = WORD(i < 254 ? i : 0);
            if (i < 254) log->palPalEntry[i] = PALETTEENTRY{r, g, b, PC_RESERVED};
        }
        SetSystemPaletteUse(dc, SYSPAL_NOSTATIC);
        palette = CreatePalette(log);
        SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
        bits.resize(size_t(w) * h);
        for (uint8_t& p : bits) p = uint8_t(random());
    }
    ~PaletteDraw() {
        ReleaseDC(nullptr, dc);
        DeleteObject(palette);
    }
    int Draw() {
        return StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, bits.data(),
                             reinterpret_cast<BITMAPINFO*>(info.data()), colourUse, SRCCOPY);
    }
};

void StretchDIBits8Bit(benchmark::State& state, UINT colourUse) {
    PaletteDraw draw(Small() ? 256 : 1024, Small() ? 192 : 768, colourUse, 1);
    for (auto _ : state) benchmark::DoNotOptimize(draw.Draw());
    Megapixels(state, int64_t(draw.width) * draw.height);
}

void BM_StretchDIBits8BitPalColours(benchmark::State& state) {
    StretchDIBits8Bit(state, DIB_PAL_COLORS);
}
void BM_StretchDIBits8BitRgbColours(benchmark::State& state) {
    StretchDIBits8Bit(state, DIB_RGB_COLORS);
}

// A 1920x1080 8-bit picture drawn 1:1 (SRCCOPY) on a palette screen, beside a memcpy of
// its rows into a frame of the same size, both timed in every round; "ratio" is the best
// draw over the best copy.
void UnscaledDraw(benchmark::State& state, UINT colourUse) {
    PaletteDraw draw(Small() ? 320 : 1920, Small() ? 240 : 1080, colourUse, 3);
    const int width = draw.width, height = draw.height;
    std::vector<uint8_t> frame(draw.bits.size());
    double bestDraw = 1e9, bestCopy = 1e9;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(draw.Draw());
        auto t1 = std::chrono::steady_clock::now();
        for (int y = 0; y < height; ++y)
            std::memcpy(frame.data() + size_t(height - 1 - y) * width,
                        draw.bits.data() + size_t(y) * width, size_t(width));
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        bestDraw = std::min(bestDraw, std::chrono::duration<double, std::milli>(t1 - t0).count());
        bestCopy = std::min(bestCopy, std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    state.counters["draw_ms"] = bestDraw;
    state.counters["copy_ms"] = bestCopy;
    state.counters["ratio"] = bestCopy > 0 ? bestDraw / bestCopy : 0;
    Megapixels(state, int64_t(width) * height);
}

void BM_UnscaledDrawPalColours(benchmark::State& state) {
    UnscaledDraw(state, DIB_PAL_COLORS);
}
void BM_UnscaledDrawRgbColours(benchmark::State& state) {
    UnscaledDraw(state, DIB_RGB_COLORS);
}

// A 1440x1080 24-bit picture drawn 1:1 on a 32-bit screen, beside a plain loop turning the
// same rows into 32-bit pixels, both timed in every round; "ratio" is the best draw over the
// best loop.
void BM_Unscaled24BitDraw(benchmark::State& state) {
    const int width = Small() ? 360 : 1440, height = Small() ? 270 : 1080;
    winhost::testing::TestMachine machine("[screen]\nwidth = " + std::to_string(width) +
                                          "\nheight = " + std::to_string(height) +
                                          "\nbits = 32\n\n[drive C]\npath = drive_c\n");
    HDC dc = GetDC(nullptr);
    const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> bits(stride * height);
    std::mt19937 random(3);
    for (uint8_t& b : bits) b = uint8_t(random());
    BITMAPINFOHEADER header{40, width, height, 1, 24, BI_RGB, DWORD(bits.size()), 0, 0, 0, 0};
    std::vector<uint32_t> frame(size_t(width) * height);
    double bestDraw = 1e9, bestLoop = 1e9;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height,
                                               bits.data(), reinterpret_cast<BITMAPINFO*>(&header),
                                               DIB_RGB_COLORS, SRCCOPY));
        auto t1 = std::chrono::steady_clock::now();
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = bits.data() + size_t(height - 1 - y) * stride;
            uint32_t* out = frame.data() + size_t(y) * width;
            for (int x = 0; x < width; ++x, in += 3)
                out[x] = (uint32_t(in[2]) << 16) | (uint32_t(in[1]) << 8) | in[0];
        }
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        bestDraw = std::min(bestDraw, std::chrono::duration<double, std::milli>(t1 - t0).count());
        bestLoop = std::min(bestLoop, std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    ReleaseDC(nullptr, dc);
    ReportDrawBesideLoop(state, bestDraw, bestLoop,
                         "1:1 24-bit draw, its time over a plain 24-to-32 loop's");
    Megapixels(state, int64_t(width) * height);
}

// One frame of a moving picture: a view of a 2112x1188 24-bit picture (a 1920x1080 screen's
// fit at 110 %) stretched onto the 32-bit screen, the view a little further on each round,
// beside a plain loop picking the same nearest pixels through a column table; "ratio" is the
// best draw over the best loop.
void BM_Stretched24BitMotionFrame(benchmark::State& state) {
    const int width = Small() ? 480 : 1920, height = Small() ? 270 : 1080;
    const int pictureWidth = width * 11 / 10, pictureHeight = height * 11 / 10;
    winhost::testing::TestMachine machine("[screen]\nwidth = " + std::to_string(width) +
                                          "\nheight = " + std::to_string(height) +
                                          "\nbits = 32\n\n[drive C]\npath = drive_c\n");
    HDC dc = GetDC(nullptr);
    const size_t stride = (size_t(pictureWidth) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> bits(stride * pictureHeight);
    std::mt19937 random(4);
    for (uint8_t& b : bits) b = uint8_t(random());
    BITMAPINFOHEADER header{
        40, pictureWidth, pictureHeight, 1, 24, BI_RGB, DWORD(bits.size()), 0, 0, 0, 0};
    std::vector<uint32_t> frame(size_t(width) * height);
    std::vector<uint32_t> columns(static_cast<size_t>(width));
    double bestDraw = 1e9, bestLoop = 1e9;
    int step = 0;
    for (auto _ : state) {
        // Between the whole picture and the view at its own size, a pixel further each round.
        const int viewWidth = pictureWidth - (step % (pictureWidth - width));
        const int viewHeight = viewWidth * height / width;
        const int left = (pictureWidth - viewWidth) / 2, bottom = (pictureHeight - viewHeight) / 2;
        ++step;
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            StretchDIBits(dc, 0, 0, width, height, left, bottom, viewWidth, viewHeight, bits.data(),
                          reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, SRCCOPY));
        auto t1 = std::chrono::steady_clock::now();
        for (int x = 0; x < width; ++x)
            columns[size_t(x)] = uint32_t(3 * (left + int64_t(x) * viewWidth / width));
        for (int y = 0; y < height; ++y) {
            const int row = bottom + viewHeight - 1 - int(int64_t(y) * viewHeight / height);
            const uint8_t* in = bits.data() + size_t(row) * stride;
            uint32_t* out = frame.data() + size_t(y) * width;
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = in + columns[size_t(x)];
                out[x] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
            }
        }
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        bestDraw = std::min(bestDraw, std::chrono::duration<double, std::milli>(t1 - t0).count());
        bestLoop = std::min(bestLoop, std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    ReleaseDC(nullptr, dc);
    ReportDrawBesideLoop(state, bestDraw, bestLoop,
                         "motion frame (stretched 24-bit draw), its time over a plain nearest "
                         "loop's");
    Megapixels(state, int64_t(width) * height);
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
BENCHMARK(BM_UnscaledDrawPalColours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnscaledDrawRgbColours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unscaled24BitDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stretched24BitMotionFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteFrameToRgb)->Unit(benchmark::kMillisecond);

}  // namespace
