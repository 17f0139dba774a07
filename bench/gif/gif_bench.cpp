// GIF decoding in megapixels per second: the saver's decoder (the whole slide load: open,
// type, decode into the bottom-up bitmap) against giflib (DGifSlurp: every image as colour
// indices), stb_image (to RGB) and Pillow (to indices, in the same-round comparison), on a
// photograph reduced to 256 colours and a screenshot.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gif_lib.h>
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#include <stb/stb_image.h>

#include <win/windows.h>
#include <winhost/testing.h>

#include "bench_goals.h"
#include "bench_pictures.h"
#include "slideshow/slide.h"

namespace {

// Drive C is the folder drive_c, so a picture copied into driveC() as bench.gif is what the
// benchmarks open as C:\BENCH.GIF.
constexpr char kBenchMachine[] =
    "[machine]\nwindows = C:\\WINDOWS\nmemory = 256M\n\n"
    "[screen]\nwidth = 640\nheight = 480\nbits = 32\n\n"
    "[drive C]\npath = drive_c\nkind = fixed\n";

// Argument 0 is the photo and anything else the screenshot; the word serves both to ask for the
// picture and to label the result.
const char* Kind(const benchmark::State& state) {
    return state.range(0) == 0 ? "photo" : "screenshot";
}

void SetRate(benchmark::State& state) {
    state.SetLabel(Kind(state));
    // The value is the megapixels of one iteration; the flag multiplies it by the iterations and
    // divides by the elapsed time. A 2000 x 1500 picture is 3.0, so 100 iterations in 2 seconds
    // give 150 MP/s.
    state.counters["MP/s"] =
        benchmark::Counter(double(bench_pictures::Width()) * bench_pictures::Height() / 1e6,
                           benchmark::Counter::kIsIterationInvariantRate);
}

winhost::testing::TestMachine& Machine() {
    // Made on first use and shared from then on. It is held by a pointer that is never deleted, so
    // no destructor runs at exit.
    static auto* machine = new winhost::testing::TestMachine(kBenchMachine);
    return *machine;
}

void BM_SlideGif(benchmark::State& state) {
    std::filesystem::path source = bench_pictures::Picture(Kind(state), "gif");
    std::error_code ec;
    // Both pictures take the same name on drive C, so the copy must overwrite the one from the
    // previous argument.
    std::filesystem::copy_file(source, Machine().driveC() / "bench.gif",
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (source.empty() || ec) return state.SkipWithError("the picture could not be made");
    bench_goals::NoWaits waits;
    for (auto _ : state) {
        // The slide lives for one iteration, so freeing it is timed along with the load.
        Slide slide("C:\\BENCH.GIF");
        if (slide.state != SlideReady) state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(slide.bits);
    }
    waits.Check(state);
    SetRate(state);
}

void BM_Giflib(benchmark::State& state) {
    std::string path = bench_pictures::Picture(Kind(state), "gif").string();
    if (path.empty()) return state.SkipWithError("the picture could not be made");
    for (auto _ : state) {
        int error = 0;
        GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
        // A failed open leaves gif null, and the && then keeps DGifSlurp from being called on it.
        bool slurped = gif != nullptr && DGifSlurp(gif) == GIF_OK;
        if (gif != nullptr) benchmark::DoNotOptimize(gif->SavedImages);
        DGifCloseFile(gif, &error);
        if (!slurped) {
            state.SkipWithError("giflib failed");
            // SkipWithError only marks the run as failed; leaving the loop takes this break.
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
        // The 3 asks for RGB output whatever the file holds; n receives the file's own channel
        // count.
        unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
        if (pixels == nullptr) state.SkipWithError("stb_image failed");
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    SetRate(state);
}

// The saver's decoder, giflib and Pillow on the same picture in the same rounds: each round
// takes the best of a burst of each (Pillow's in one Python child: open and load, to its
// colour indices); "vs_giflib" and "vs_pillow" are the peer's best time over ours.
void BM_GifBesidePeers(benchmark::State& state) {
    std::filesystem::path source = bench_pictures::Picture(Kind(state), "gif");
    std::filesystem::copy_file(source, Machine().driveC() / "bench.gif",
                               std::filesystem::copy_options::overwrite_existing);
    const int burst = bench_pictures::Small() ? 2 : 8;
    const std::string path = source.string();
    // The child times itself and prints only its best load in seconds, so starting Python and
    // importing Pillow stay out of the figure.
    const std::string pillow =
        "/usr/bin/python3 -c \"import time,sys\nfrom PIL import Image\nbest=1e9\n"
        "for i in range(" +
        std::to_string(burst) +
        "):\n  t=time.perf_counter()\n"
        "  Image.open(sys.argv[1]).load()\n  best=min(best,time.perf_counter()-t)\n"
        "print(best)\" '" +
        path + "'";
    auto seconds = [](auto from) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    };
    // Starting values larger than any real time, so the first measurement replaces them. If pil is
    // still 1e9 at the end, Pillow was never timed.
    double ours = 1e9, giflib = 1e9, pil = 1e9;
    bench_goals::NoWaits waits;
    for (auto _ : state) {
        for (int i = 0; i < burst; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            {
                // The inner block destroys the slide before the clock is read, so our time
                // includes the cleanup just as giflib's includes DGifCloseFile.
                Slide slide("C:\\BENCH.GIF");
                if (slide.state != SlideReady) state.SkipWithError("not decoded");
                benchmark::DoNotOptimize(slide.bits);
            }
            ours = std::min(ours, seconds(t0));
            t0 = std::chrono::steady_clock::now();
            int error = 0;
            GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
            if (gif == nullptr || DGifSlurp(gif) != GIF_OK) state.SkipWithError("giflib failed");
            benchmark::DoNotOptimize(gif->SavedImages);
            DGifCloseFile(gif, &error);
            giflib = std::min(giflib, seconds(t0));
        }
        if (FILE* pipe = popen(pillow.c_str(), "r")) {
            char line[64] = "";
            // A child that prints nothing, for instance because Pillow is not installed, leaves
            // pil as it was.
            if (std::fgets(line, sizeof line, pipe)) pil = std::min(pil, std::atof(line));
            pclose(pipe);
        }
    }
    state.SetLabel(Kind(state));
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["giflib_ms"] = giflib * 1e3;
    state.counters["pillow_ms"] = pil * 1e3;
    // Above 1 means ours is faster: 30 ms for giflib against 20 ms for ours gives 1.5.
    state.counters["vs_giflib"] = giflib / ours;
    // Without the test, an untimed Pillow would turn 1e9 into an enormous ratio in our favour; 0
    // marks it as not measured.
    state.counters["vs_pillow"] = pil < 1e9 ? pil / ours : 0;
    waits.Check(state);
    // Each picture has one goal, the photo against giflib and the screenshot against Pillow,
    // though both ratios are reported as counters for either.
    if (state.range(0) == 0)
        bench_goals::AtLeast("GIF photo, giflib's time over ours", giflib / ours, 1.5);
    else
        bench_goals::AtLeast("GIF screenshot, Pillow's time over ours", pil < 1e9 ? pil / ours : 0,
                             2.0);
}

// The input check each decoder makes after every row: one queue-status question. Times the
// height of a picture, it is the whole cost of being interruptible.
void BM_InputCheckPerPicture(benchmark::State& state) {
    // Called only to have the machine in place before the first queue question, since this
    // benchmark may be run on its own.
    Machine();
    for (auto _ : state) {
        // One iteration asks once for each row, so the time reported is already the cost for a
        // whole picture.
        for (int row = 0; row < bench_pictures::Height(); ++row) {
            benchmark::DoNotOptimize(GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON));
        }
    }
    state.SetLabel(std::to_string(bench_pictures::Height()) + " rows");
}

// The rounds are fixed at 5 because each is itself a burst: at 8 loads a burst, the best time
// comes from 40 loads per decoder, or from 10 in the small run.
BENCHMARK(BM_GifBesidePeers)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InputCheckPerPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SlideGif)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Giflib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
