// GIF decoding in megapixels per second: the saver's decoder (the whole slide load: open,
// type, decode into the bottom-up bitmap) against giflib (DGifSlurp: every image as colour
// indices) and stb_image (to RGB), on a photograph reduced to 256 colours and a screenshot.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <gif_lib.h>
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#include <stb/stb_image.h>

#include <win/windows.h>
#include <winhost/testing.h>

#include "bench_pictures.h"
#include "slideshow/slide.h"

namespace {

constexpr char kBenchMachine[] =
    "[machine]\nwindows = C:\\WINDOWS\nmemory = 256M\n\n"
    "[screen]\nwidth = 640\nheight = 480\nbits = 32\n\n"
    "[drive C]\npath = drive_c\nkind = fixed\n";

const char* Kind(const benchmark::State& state) {
    return state.range(0) == 0 ? "photo" : "screenshot";
}

void SetRate(benchmark::State& state) {
    state.SetLabel(Kind(state));
    state.counters["MP/s"] =
        benchmark::Counter(double(bench_pictures::Width()) * bench_pictures::Height() / 1e6,
                           benchmark::Counter::kIsIterationInvariantRate);
}

winhost::testing::TestMachine& Machine() {
    static auto* machine = new winhost::testing::TestMachine(kBenchMachine);
    return *machine;
}

void BM_SlideGif(benchmark::State& state) {
    std::filesystem::path source = bench_pictures::Picture(Kind(state), "gif");
    std::error_code ec;
    std::filesystem::copy_file(source, Machine().driveC() / "bench.gif",
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (source.empty() || ec) return state.SkipWithError("the picture could not be made");
    for (auto _ : state) {
        Slide slide("C:\\BENCH.GIF");
        if (slide.state != SlideReady) state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(slide.bits);
    }
    SetRate(state);
}

void BM_Giflib(benchmark::State& state) {
    std::string path = bench_pictures::Picture(Kind(state), "gif").string();
    if (path.empty()) return state.SkipWithError("the picture could not be made");
    for (auto _ : state) {
        int error = 0;
        GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
        bool slurped = gif != nullptr && DGifSlurp(gif) == GIF_OK;
        if (gif != nullptr) benchmark::DoNotOptimize(gif->SavedImages);
        DGifCloseFile(gif, &error);
        if (!slurped) {
            state.SkipWithError("giflib failed");
            break;
        }
    }
    SetRate(state);
}

void BM_StbImage(benchmark::State& state) {
    std::string path = bench_pictures::Picture(Kind(state), "gif").string();
    if (path.empty()) return state.SkipWithError("the picture could not be made");
    for (auto _ : state) {
        int w, h, n;
        unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
        if (pixels == nullptr) state.SkipWithError("stb_image failed");
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    SetRate(state);
}

// The input check each decoder makes after every row: one queue-status question. Times the
// height of a picture, it is the whole cost of being interruptible.
void BM_InputCheckPerPicture(benchmark::State& state) {
    Machine();
    for (auto _ : state) {
        for (int row = 0; row < bench_pictures::Height(); ++row) {
            benchmark::DoNotOptimize(GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON));
        }
    }
    state.SetLabel(std::to_string(bench_pictures::Height()) + " rows");
}

BENCHMARK(BM_InputCheckPerPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SlideGif)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Giflib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
