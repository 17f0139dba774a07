// A 6000 x 4000 camera-like JPEG to a 1920 x 1080 screen through the whole slide load (read,
// reduced decode, fitting, turning upright, the bitmap block), beside libjpeg's own reduced
// decode of the same file at the same scale (the floor: the same entropy decoding and
// inverse transforms, nothing else) and Pillow's draft + thumbnail on it, timed in a Python
// child in the same run, and djpeg's run at that scale (a whole process, as a user runs it).
// The last benchmark prints the ratios and the goals.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include <win/windows.h>
#include <winhost/testing.h>

#include "bench_goals.h"
#include "settings/settings.h"
#include "slideshow/slide.h"

namespace {

bool Small() {
    return std::getenv("WINHOST_BENCH_SMALL") != nullptr;
}

// The smoke run keeps the proportions at a quarter of the size.
int PhotoWidth() {
    return Small() ? 1500 : 6000;
}
int PhotoHeight() {
    return Small() ? 1000 : 4000;
}
int ScreenWidth() {
    return Small() ? 480 : 1920;
}
int ScreenHeight() {
    return Small() ? 270 : 1080;
}

struct Fixture {
    std::unique_ptr<winhost::testing::TestMachine> machine;
    std::filesystem::path photo;
    Fixture() {
        std::string ini = "[machine]\nwindows = C:\\WINDOWS\nmemory = 256M\n\n[screen]\nwidth = " +
                          std::to_string(ScreenWidth()) +
                          "\nheight = " + std::to_string(ScreenHeight()) +
                          "\nbits = 32\n\n[drive C]\npath = drive_c\nkind = fixed\n";
        machine = std::make_unique<winhost::testing::TestMachine>(ini);
        theSettings = new Settings;
        theSettings->TodaysFormats = 1;  // as a front-end run gives it
        photo = machine->driveC() / "PHOTO.JPG";
        // Smooth light with fine noise, 4:2:0 at quality 90, as a camera writes it.
        std::string make =
            "/usr/bin/python3 -c \"import sys\nfrom PIL import Image, ImageFilter, ImageOps\n"
            "w, h = int(sys.argv[2]), int(sys.argv[3])\n"
            "base = Image.radial_gradient('L').resize((w, h))\n"
            "noise = Image.effect_noise((w, h), 24).filter(ImageFilter.GaussianBlur(0.8))\n"
            "Image.merge('RGB', (base, noise, ImageOps.invert(base))).save(sys.argv[1], "
            "quality=90)\" " +
            photo.string() + " " + std::to_string(PhotoWidth()) + " " +
            std::to_string(PhotoHeight());
        if (std::system(make.c_str()) != 0) std::fprintf(stderr, "cannot make the photo\n");
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// Seconds per run of each side, for the ratios.
double slideSeconds = 0, libjpegSeconds = 0;
unsigned slideEighths = 0;  // the scale the slide decodes at, found by the libjpeg benchmark

double Seconds(std::chrono::steady_clock::time_point start, int64_t runs) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
           static_cast<double>(runs);
}

void BM_SlideLoad(benchmark::State& state) {
    Shared();
    bench_goals::NoWaits waits;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Slide slide("C:\\PHOTO.JPG");
        if (slide.state != SlideReady) state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(slide.bits);
    }
    slideSeconds = Seconds(start, state.iterations());
    waits.Check(state);
}

// libjpeg on the bytes in memory, at the scale the slide decodes at: the smallest n/8 that
// covers the width of the slide's picture.
void BM_LibjpegScaledDecode(benchmark::State& state) {
    Fixture& fixture = Shared();
    std::ifstream in(fixture.photo, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    Slide shown("C:\\PHOTO.JPG");
    if (shown.state != SlideReady) {
        state.SkipWithError("the slide does not load the photo");
        return;
    }
    LONG shownWidth = shown.info->bmiHeader.biWidth;
    unsigned eighths = 1;
    while (eighths < 8 && LONG(PhotoWidth() * eighths + 7) / 8 < shownWidth) ++eighths;
    std::vector<unsigned char> rows;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        jpeg_decompress_struct jpeg;
        jpeg_error_mgr error;
        jpeg.err = jpeg_std_error(&error);
        jpeg_create_decompress(&jpeg);
        jpeg_mem_src(&jpeg, bytes.data(), bytes.size());
        jpeg_read_header(&jpeg, TRUE);
        jpeg.scale_num = eighths;
        jpeg.scale_denom = 8;
        jpeg_start_decompress(&jpeg);
        rows.resize(size_t(jpeg.output_width) * 3 * jpeg.output_height);
        while (jpeg.output_scanline < jpeg.output_height) {
            JSAMPROW row = rows.data() + size_t(jpeg.output_scanline) * jpeg.output_width * 3;
            jpeg_read_scanlines(&jpeg, &row, 1);
        }
        jpeg_finish_decompress(&jpeg);
        jpeg_destroy_decompress(&jpeg);
        benchmark::DoNotOptimize(rows.data());
    }
    libjpegSeconds = Seconds(start, state.iterations());
    slideEighths = eighths;
    state.SetLabel(std::to_string(eighths) + "/8");
}

// Pillow's way to a screen-sized photo: draft (its reduced decode, in halves) then
// thumbnail (resampling the rest of the way).
void BM_PillowDraftThumbnail(benchmark::State& state) {
    Fixture& fixture = Shared();
    int repeats = Small() ? 2 : 10;
    std::string size =
        "(" + std::to_string(ScreenWidth()) + ", " + std::to_string(ScreenHeight()) + ")";
    std::string command =
        "/usr/bin/python3 -c \"import time,sys\nfrom PIL import Image\nt=time.perf_counter()\n"
        "for i in range(" +
        std::to_string(repeats) +
        "):\n"
        "  im = Image.open(sys.argv[1])\n  im.draft('RGB', " +
        size +
        ")\n"
        "  im.thumbnail(" +
        size +
        ")\n"
        "print((time.perf_counter()-t)/" +
        std::to_string(repeats) + ")\" " + fixture.photo.string();
    double seconds = 0;
    for (auto _ : state) {
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        std::array<char, 64> line{};
        if (pipe && std::fgets(line.data(), line.size(), pipe.get()))
            seconds = std::atof(line.data());
        state.SetIterationTime(seconds);
    }
    // djpeg at the slide's scale: the best wall time of a few whole runs.
    double djpeg = 0;
    if (slideEighths > 0) {
        std::string run = "/usr/bin/djpeg -scale " + std::to_string(slideEighths) +
                          "/8 -outfile /dev/null '" + fixture.photo.string() + "'";
        for (int i = 0; i < repeats; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            if (std::system(run.c_str()) != 0) {
                djpeg = 0;
                break;
            }
            double taken =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            djpeg = djpeg == 0 ? taken : std::min(djpeg, taken);
        }
    }
    if (djpeg > 0 && slideSeconds > 0) {
        state.counters["slide/djpeg"] = slideSeconds / djpeg;
        std::printf("djpeg -scale %u/8 %.1f ms, slide / djpeg = %.2f\n", slideEighths, djpeg * 1e3,
                    slideSeconds / djpeg);
        bench_goals::AtMost("JPEG to the screen, our time over djpeg's at the same scale",
                            slideSeconds / djpeg, 1.05);
    }
    if (seconds > 0 && slideSeconds > 0) {
        bench_goals::AtLeast("JPEG to the screen, Pillow draft+thumbnail's time over ours",
                             seconds / slideSeconds, 2.0);
    }
    if (seconds > 0 && slideSeconds > 0 && libjpegSeconds > 0) {
        state.counters["pillow/slide"] = seconds / slideSeconds;
        state.counters["slide/libjpeg"] = slideSeconds / libjpegSeconds;
        std::printf(
            "slide load %.1f ms, libjpeg scaled decode %.1f ms, Pillow draft+thumbnail %.1f ms\n"
            "Pillow / slide = %.2f (goal at least 2), slide / libjpeg = %.2f (goal at most 1.5)\n",
            slideSeconds * 1e3, libjpegSeconds * 1e3, seconds * 1e3, seconds / slideSeconds,
            slideSeconds / libjpegSeconds);
    }
}

}  // namespace

BENCHMARK(BM_LibjpegScaledDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlideLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PillowDraftThumbnail)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
