// The display's work per picture: choosing up to 254 colours for a true-colour picture (its
// own colours when it has few, a median cut when it has many), and Show itself on a palette
// and on a true-colour screen.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <win/windows.h>
#include <winhost/clock.h>
#include <winhost/testing.h>

#include "bench_goals.h"
#include "common/saver_globals.h"
#include "slideshow/colour_reduction.h"
#include "settings/settings.h"
#include "slideshow/slide.h"
#include "slideshow/slide_scheduler.h"

namespace {

// Only the variable's presence counts: an empty value or "0" also picks the small size.
bool Small() {
    return std::getenv("WINHOST_BENCH_SMALL") != nullptr;
}
// Both widths, 640 and 64, are multiples of four, so neither the 8-bit nor the 24-bit rows get
// padding bytes; the stride rounding below matters only for another width.
int Width() {
    return Small() ? 64 : 640;
}
int Height() {
    return Small() ? 48 : 480;
}

// Each channel takes at most `levels` values spread over 0 to 255, which caps the number of
// colours. With 6 levels and width 640, x = 320 gives step 320 * 6 / 640 = 3 and blue 3 * 255 / 5
// = 153. `levels` must be at least 2, or the division by levels - 1 is by zero.
std::vector<BYTE> TrueColourRows(int width, int height, int levels) {
    uint32_t stride = ((width * 24 + 31) / 32) * 4;
    std::vector<BYTE> rows(static_cast<size_t>(stride) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            BYTE* at = rows.data() + static_cast<size_t>(y) * stride + 3 * x;
            at[0] = static_cast<BYTE>((x * levels / width) * 255 / (levels - 1));
            at[1] = static_cast<BYTE>((y * levels / height) * 255 / (levels - 1));
            at[2] = static_cast<BYTE>(((x ^ y) % levels) * 255 / (levels - 1));
        }
    return rows;
}

void Reduce(benchmark::State& state, int levels) {
    winhost::testing::TestMachine machine;
    const int width = Width(), height = Height();
    std::vector<BYTE> rows = TrueColourRows(width, height, levels);
    BITMAPINFOHEADER header = {};
    header.biSize = 40;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    // Allocated before the loop and reused each round, so the timing leaves the allocation out.
    std::vector<BYTE> indices(IndexedRowStride(width) * height);
    RGBQUAD palette[kMaximumReducedColours];
    for (auto _ : state) {
        int count = ReduceColours(header, rows.data(), static_cast<uint32_t>(rows.size()),
                                  kMaximumReducedColours, palette, indices.data());
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}

// Few colours: kept exactly.
void BM_ReduceColoursFew(benchmark::State& state) {
    // At most 6 * 6 * 6 = 216 different colours, so they fit without merging.
    Reduce(state, 6);
}
// Many colours: a median cut.
void BM_ReduceColoursMany(benchmark::State& state) {
    // Blue follows x and green follows y, so those two alone give 64 * 64 = 4096 pairs at full
    // size and 64 * 48 = 3072 at the small one, far too many to keep.
    Reduce(state, 64);
}

std::string PaletteBmp(int width, int height) {
    std::string out = "BM";
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    // Rows in a BMP are padded to four bytes; the size fields and the pixel loop both use this
    // stride and must agree.
    uint32_t stride = (width + 3) / 4 * 4;
    put32(14 + 40 + 1024 + stride * height);
    put32(0);
    put32(14 + 40 + 1024);
    put32(40);
    put32(width);
    put32(height);
    put16(1);
    put16(8);
    put32(0);
    put32(stride * height);
    put32(0);
    put32(0);
    // The header declares 200 colours in use and the pixels stay below 200, yet all 256 entries
    // are written, because the pixel offset 14 + 40 + 1024 = 1078 counts a full table.
    put32(200);
    put32(0);
    // Entry 1 is stored as bytes 3, 2, 1, 0: blue 3, green 2, red 1. Only entry 255 overflows 24
    // bits, and the mask keeps its reserved byte zero.
    for (int i = 0; i < 256; ++i) put32(static_cast<uint32_t>(i * 0x010203) & 0xFFFFFF);
    for (int y = 0; y < height; ++y)
        for (uint32_t x = 0; x < stride; ++x) out.push_back(static_cast<char>((x + y) % 200));
    return out;
}

void ShowOn(benchmark::State& state, bool palette) {
    std::string ini =
        std::string("[machine]\nwindows = C:\\WINDOWS\nmemory = 64M\n\n[screen]\nwidth = ") +
        std::to_string(Width()) + "\nheight = " + std::to_string(Height()) +
        (palette ? "\nbits = 8\npalette = yes\n" : "\nbits = 32\n") +
        "\n[drive C]\npath = drive_c\nkind = fixed\n";
    winhost::testing::TestMachine machine(ini);
    winhost::ClockSetVirtual(true);
    machine.WriteFile("drive_c/P.BMP", PaletteBmp(Width(), Height()));
    theSettings = new Settings;
    theScheduler = new SlideScheduler(nullptr);
    // Declared after the machine, so it is destroyed before it, but after both globals below have
    // been deleted and set to null.
    Slide slide("C:\\P.BMP");
    // Remove undoes each Show before the next round, and its time is counted too.
    for (auto _ : state) {
        slide.Show(nullptr);
        slide.Remove(nullptr);
    }
    delete theScheduler;
    theScheduler = nullptr;
    delete theSettings;
    theSettings = nullptr;
}

// The fade: drawn once black, then 2 x 13 palette animations (200 entries).
void BM_ShowWithFadeOnAPaletteScreen(benchmark::State& state) {
    ShowOn(state, true);
}
void BM_ShowOnATrueColourScreen(benchmark::State& state) {
    ShowOn(state, false);
}

// Sums the CPU time of all threads in the process, so a share worked out from it can exceed 1.0.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The wipe on the real clock, as a live run shows it: between its 40 ms steps it asks the
// clock and the queue in a loop. core_share is the process's CPU time over the wall time
// the wipes took (1.0 is a whole core).
void BM_WipeOnTheRealClock(benchmark::State& state) {
    // The last argument replaces any value already set, and the setting stays for the rest of the
    // process.
    setenv("WINHOST_DESKTOP", "headless", 1);
    std::string ini = std::string("[machine]\nwindows = C:\\WINDOWS\nmemory = 64M\n\n[screen]\n") +
                      "width = " + std::to_string(Width()) +
                      "\nheight = " + std::to_string(Height()) +
                      "\nbits = 32\n\n[drive C]\npath = drive_c\nkind = fixed\n";
    winhost::testing::TestMachine machine(ini);
    winhost::ClockSetVirtual(false);
    machine.WriteFile("drive_c/P.BMP", PaletteBmp(Width(), Height()));
    theSettings = new Settings;
    theSettings->Transitions = true;
    theScheduler = new SlideScheduler(nullptr);
    Slide slide("C:\\P.BMP");
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        double cpuBefore = ProcessCpuSeconds();
        auto wallBefore = std::chrono::steady_clock::now();
        slide.Show(nullptr);
        slide.Remove(nullptr);
        cpu += ProcessCpuSeconds() - cpuBefore;
        wall +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    }
    // Taken over the sums of all rounds: 0.2 s of CPU in 2 s of wall time gives 0.1, within the
    // goal.
    state.counters["core_share"] = wall > 0 ? cpu / wall : 0;
    // The wipe's loop only looks between its steps: it must leave the core mostly idle.
    bench_goals::AtMost("a wipe on the real clock, share of a core", wall > 0 ? cpu / wall : 0,
                        0.15);
    delete theScheduler;
    theScheduler = nullptr;
    delete theSettings;
    theSettings = nullptr;
}

}  // namespace

BENCHMARK(BM_ReduceColoursFew)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceColoursMany)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowWithFadeOnAPaletteScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowOnATrueColourScreen)->Unit(benchmark::kMillisecond);
// Wall time is the measure because CPU time would miss the waits between steps. The fixed count
// spares the library's trial runs, each of which would check the goal again.
BENCHMARK(BM_WipeOnTheRealClock)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
