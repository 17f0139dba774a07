// PCX decoding in megapixels per second: the saver's decoder (the whole slide load) against
// Pillow's and ImageMagick's, on a photograph reduced to 256 colours and a screenshot.
//
// The other two are timed as whole decodes in their own processes, without their start-up:
// Pillow opens and loads the file 5 times in one interpreter and reports the mean time of a
// decode; ImageMagick's convert reads the file 6 times and once, and a decode is the
// difference divided by 5. Each benchmark iteration is one such measurement (manual time).
// All three are timed in processor time (the decoding process's own, ImageMagick's from the
// system's account of finished child processes), so that other work on a shared machine
// does not count against any of them.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <win/windows.h>
#include <winhost/testing.h>

#include "../gif/bench_pictures.h"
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

double ProcessSeconds() {
    timespec t = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_SlidePcx(benchmark::State& state) {
    static auto* machine = new winhost::testing::TestMachine(kBenchMachine);
    std::filesystem::path source = bench_pictures::Picture(Kind(state), "pcx");
    std::error_code ec;
    std::filesystem::copy_file(source, machine->driveC() / "bench.pcx",
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (source.empty() || ec) return state.SkipWithError("the picture could not be made");
    for (auto _ : state) {
        double start = ProcessSeconds();
        Slide slide("C:\\BENCH.PCX");
        state.SetIterationTime(ProcessSeconds() - start);
        if (slide.state != SlideReady) state.SkipWithError("not decoded");
    }
    SetRate(state);
}

void BM_Pillow(benchmark::State& state) {
    std::string path = bench_pictures::Picture(Kind(state), "pcx").string();
    if (path.empty()) return state.SkipWithError("the picture could not be made");
    std::string command =
        "/usr/bin/python3 -c \"import sys, time\nfrom PIL import Image\n"
        "Image.open(sys.argv[1]).load()\n"
        "t = time.process_time()\n"
        "for i in range(5): Image.open(sys.argv[1]).load()\n"
        "print((time.process_time() - t) / 5)\" '" +
        path + "'";
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        double seconds = -1;
        if (pipe == nullptr || std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
        if (pipe != nullptr) pclose(pipe);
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

BENCHMARK(BM_SlidePcx)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pillow)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageMagick)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
