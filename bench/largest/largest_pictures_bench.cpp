// Every picture format at the largest size the saver takes, through the whole slide load:
// the time and the peak memory of one load each, in a child of its own so that one format's
// memory does not hide another's. The pictures are made at run time with Pillow (a
// TIFF of one compressed strip among them, the layout that once decoded its strip again for
// every band). WINHOST_BENCH_SMALL makes each a sixteenth of the pixels.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <win/windows.h>
#include <winhost/testing.h>

#include "settings/settings.h"
#include "slideshow/slide.h"

namespace {

bool Small() {
    return std::getenv("WINHOST_BENCH_SMALL") != nullptr;
}

struct Fixture {
    std::unique_ptr<winhost::testing::TestMachine> machine;
    Fixture() {
        machine = std::make_unique<winhost::testing::TestMachine>(
            "[machine]\nwindows = C:\\WINDOWS\nmemory = 1024M\n\n[screen]\nwidth = 1920\n"
            "height = 1080\nbits = 32\n\n[drive C]\npath = drive_c\nkind = fixed\n");
        theSettings = new Settings;
        theSettings->LargestBitmapFile = 200000000;  // the front end's, not the classic 2 MB
        theSettings->TodaysFormats = 1;              // as a front-end run gives it
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// Makes C:\<name> with Pillow: a smooth picture with coarse noise, `side` square (fine noise
// would make the larger files pass the library's 256 MB).
bool Make(const std::string& name, int side, const std::string& save) {
    std::string path = (Shared().machine->driveC() / name).string();
    if (std::filesystem::exists(path)) return true;
    std::string script =
        "/usr/bin/python3 -c \"import sys\nfrom PIL import Image, ImageFilter, ImageOps\n"
        "Image.MAX_IMAGE_PIXELS = None\n"
        "w = h = int(sys.argv[2])\n"
        "base = Image.linear_gradient('L').resize((w, h))\n"
        "noise = Image.effect_noise((w // 8, h // 8), 24).resize((w, h))\n"
        "picture = Image.merge('RGB', (base, noise, ImageOps.invert(base)))\n" +
        save + "\" " + path + " " + std::to_string(side);
    return std::system(script.c_str()) == 0;
}

// One load in a child: the seconds it took and the child's peak resident memory in MiB.
void LoadOnce(benchmark::State& state, const std::string& name) {
    int fds[2];
    if (pipe(fds) != 0) return state.SkipWithError("no pipe");
    pid_t child = fork();
    if (child == 0) {
        auto start = std::chrono::steady_clock::now();
        Slide slide(("C:\\" + name).c_str());
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double result[2] = {seconds, slide.state == SlideReady ? 1.0 : 0.0};
        (void)!write(fds[1], result, sizeof result);
        _exit(0);
    }
    close(fds[1]);
    double result[2] = {0, 0};
    bool got = read(fds[0], result, sizeof result) == sizeof result;
    close(fds[0]);
    int status = 0;
    struct rusage usage = {};
    wait4(child, &status, 0, &usage);
    if (!got || result[1] == 0) return state.SkipWithError("not decoded");
    state.SetIterationTime(result[0]);
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Format {
    const char* name;
    int side;
    const char* save;
};

// The largest each takes: 256 Mi pixels for the library's formats, 32 Mi pixels for an
// interlaced PNG, and for WebP the largest lossless picture (decoded whole, 4 bytes a pixel,
// within 512 MiB; a lossy one of WebP's largest side, 16383, overflows the encoder); a bitmap
// file within the front end's 200 MB; GIF and PCX at the library's size, their 8-bit block
// within the machine's memory.
const Format kFormats[] = {
    {"BIG.JPG", 16384, "picture.save(sys.argv[1], quality=90)"},
    {"BIG.PNG", 16384, "picture.save(sys.argv[1], compress_level=1)"},
    {"LACED.PNG", 5792, "picture.save(sys.argv[1], interlace=1, compress_level=1)"},
    {"BIG.WEBP", 11585, "picture.save(sys.argv[1], lossless=True, method=0)"},
    {"STRIP.TIF", 16384,
     "picture.save(sys.argv[1], compression='tiff_adobe_deflate', tiffinfo={278: w})"},
    {"TILED.TIF", 16384,
     "picture.save(sys.argv[1], compression='tiff_adobe_deflate', tile=(256, 256))"},
    {"BIG.BMP", 14000, "picture.quantize(256).save(sys.argv[1])"},
    {"BIG.GIF", 16384, "picture.quantize(256).save(sys.argv[1])"},
    {"BIG.PCX", 16384, "picture.quantize(256).save(sys.argv[1])"},
};

void BM_LargestPicture(benchmark::State& state) {
    const Format& format = kFormats[state.range(0)];
    int side = Small() ? format.side / 4 : format.side;
    if (!Make(format.name, side, format.save)) return state.SkipWithError("cannot make it");
    state.SetLabel(std::string(format.name) + " " + std::to_string(side) + "x" +
                   std::to_string(side));
    for (auto _ : state) LoadOnce(state, format.name);
}

BENCHMARK(BM_LargestPicture)
    ->DenseRange(0, sizeof kFormats / sizeof kFormats[0] - 1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
