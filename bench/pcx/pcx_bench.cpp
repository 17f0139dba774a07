// PCX decoding in megapixels per second: the saver's decoder (the whole slide load) against
// Pillow's and ImageMagick's, on a photograph reduced to 256 colours and a screenshot.
//
// The other two are timed as whole decodes in their own processes, without their start-up:
// Pillow opens and loads the file 5 times in one interpreter and reports the best time of a
// decode; ImageMagick's convert reads the file 6 times and once, and a decode is the
// difference divided by 5. Each benchmark iteration is one such measurement (manual time).
// The saver and Pillow are timed in wall time, as a user waits for a picture (the saver on
// the real clock, where a wait for the next millisecond would show); ImageMagick in the
// system's account of its processor time, the only way to take its start-up out.
// BM_PcxBesidePillow times the saver and Pillow in the same rounds for the goal.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <win/windows.h>
#include <winhost/testing.h>

#include "../gif/bench_pictures.h"
#include "bench_goals.h"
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

double ChildSeconds() {
    rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Processor time of a command run to its end.
double SecondsOf(const std::string& command) {
    double before = ChildSeconds();
    if (std::system(command.c_str()) != 0) return -1;
    return ChildSeconds() - before;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Pillow's best wall time of a decode, of `times` in one interpreter; -1 when it failed.
double PillowSeconds(const std::string& path, int times) {
    std::string command =
        "/usr/bin/python3 -c \"import sys, time\nfrom PIL import Image\n"
        "Image.open(sys.argv[1]).load()\nbest = 1e9\n"
        "for i in range(" +
        std::to_string(times) +
        "):\n  t = time.perf_counter()\n  Image.open(sys.argv[1]).load()\n"
        "  best = min(best, time.perf_counter() - t)\n"
        "print(best)\" '" +
        path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    double seconds = -1;
    if (pipe == nullptr || std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
    if (pipe != nullptr) pclose(pipe);
    return seconds;
}

winhost::testing::TestMachine& Machine() {
    static auto* machine = new winhost::testing::TestMachine(kBenchMachine);
    return *machine;
}

bool CopyPicture(benchmark::State& state) {
    std::filesystem::path source = bench_pictures::Picture(Kind(state), "pcx");
    std::error_code ec;
    std::filesystem::copy_file(source, Machine().driveC() / "bench.pcx",
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (!source.empty() && !ec) return true;
    state.SkipWithError("the picture could not be made");
    return false;
}

void BM_SlidePcx(benchmark::State& state) {
    if (!CopyPicture(state)) return;
    bench_goals::NoWaits waits;
    for (auto _ : state) {
        double start = WallSeconds();
        Slide slide("C:\\BENCH.PCX");
        state.SetIterationTime(WallSeconds() - start);
        if (slide.state != SlideReady) state.SkipWithError("not decoded");
    }
    waits.Check(state);
    SetRate(state);
}

// Each round: the best of a burst of slide loads, then Pillow's best of as many decodes.
// "vs_pillow" is Pillow's best time over ours.
void BM_PcxBesidePillow(benchmark::State& state) {
    if (!CopyPicture(state)) return;
    const int burst = bench_pictures::Small() ? 2 : 8;
    const std::string path = bench_pictures::Picture(Kind(state), "pcx").string();
    double ours = 1e9, pillow = 1e9;
    bench_goals::NoWaits waits;
    for (auto _ : state) {
        for (int i = 0; i < burst; ++i) {
            double start = WallSeconds();
            Slide slide("C:\\BENCH.PCX");
            ours = std::min(ours, WallSeconds() - start);
            if (slide.state != SlideReady) state.SkipWithError("not decoded");
        }
        double seconds = PillowSeconds(path, burst);
        if (seconds > 0) pillow = std::min(pillow, seconds);
    }
    state.SetLabel(Kind(state));
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["pillow_ms"] = pillow < 1e9 ? pillow * 1e3 : 0;
    double ratio = pillow < 1e9 ? pillow / ours : 0;
    state.counters["vs_pillow"] = ratio;
    waits.Check(state);
    if (state.range(0) == 0) bench_goals::AtLeast("PCX photo, Pillow's time over ours", ratio, 1.5);
}

void BM_Pillow(benchmark::State& state) {
    std::string path = bench_pictures::Picture(Kind(state), "pcx").string();
    if (path.empty()) return state.SkipWithError("the picture could not be made");
    for (auto _ : state) {
        double seconds = PillowSeconds(path, 5);
        if (seconds <= 0) {
            state.SkipWithError("Pillow failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    SetRate(state);
}

void BM_ImageMagick(benchmark::State& state) {
    std::filesystem::path picture = bench_pictures::Picture(Kind(state), "pcx");
    if (picture.empty()) return state.SkipWithError("the picture could not be made");
    std::string path = "'" + picture.string() + "'";
    std::string six;
    for (int i = 0; i < 6; ++i) six += path + " ";
    for (auto _ : state) {
        // The five extra decodes are told apart from the start-up by difference; on a small
        // picture and a busy machine the start-up's noise can exceed them, so try again.
        double each = 0;
        bool failed = false;
        for (int attempt = 0; attempt < 5 && each <= 0 && !failed; ++attempt) {
            double once = SecondsOf("/usr/bin/convert " + path + " null:");
            double sixTimes = SecondsOf("/usr/bin/convert " + six + " null:");
            failed = once < 0 || sixTimes < 0;
            each = (sixTimes - once) / 5;
        }
        if (failed) {
            state.SkipWithError("ImageMagick failed");
            break;
        }
        if (each <= 0) {
            state.SetLabel("decode below the noise of ImageMagick's start-up");
            each = 1e-6;
        }
        state.SetIterationTime(each);
    }
    SetRate(state);
}

BENCHMARK(BM_PcxBesidePillow)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlidePcx)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pillow)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageMagick)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
