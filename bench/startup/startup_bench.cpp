// The saver's start on a disk whose catalog is complete and lists 5,000 folders (with
// WINHOST_BENCH_SMALL: 50): from the creation of the saver window (its creation handler
// makes the settings, the picture finder, which loads the catalog, and the scheduler, whose
// first step decodes the first picture) to the first picture's Show, which the first timer
// tick makes. The tick is sent at once here; the program itself waits 300 ms for it.
//
// BM_CatalogLoad times the picture finder's construction alone (reading the catalog), and
// BM_FirstPicture the first NextPicture with the decoding of its file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <win/windows.h>
#include <winhost/module_registry.h>
#include <winhost/testing.h>

#include "host/lumisca.h"
#include "common/saver_globals.h"
#include "settings/settings.h"
#include "slideshow/slide.h"
#include "slideshow/slide_scheduler.h"
#include "sources/disk_picture_finder.h"
#include "sources/picture_finder.h"

namespace {

constexpr char kClassName[] = "StartupBenchSaver";

// A small 8-bit bitmap, wide enough to be shown: 200 x 4 pixels of 16 grey levels.
std::string SmallBitmap() {
    const int width = 200, height = 4, colours = 16;
    std::string out = "BM";
    auto put32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&out](uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    const uint32_t offBits = 14 + 40 + colours * 4, image = width * height;
    put32(offBits + image);
    put32(0);
    put32(offBits);
    put32(40);
    put32(width);
    put32(height);
    put16(1);
    put16(8);
    put32(0);
    put32(image);
    put32(2835);
    put32(2835);
    put32(colours);
    put32(0);
    for (int i = 0; i < colours; ++i) put32(static_cast<uint32_t>(i * 17 * 0x010101));
    for (uint32_t i = 0; i < image; ++i) out.push_back(static_cast<char>((i / 10) % colours));
    return out;
}

struct Disk {
    std::unique_ptr<winhost::testing::TestMachine> machine;
    int folders = 0;
};

Disk& TheDisk() {
    static Disk disk = [] {
        Disk d;
        d.folders = std::getenv("WINHOST_BENCH_SMALL") ? 50 : 5000;
        d.machine = std::make_unique<winhost::testing::TestMachine>();
        const std::filesystem::path root = d.machine->driveC() / "PICTURES";
        std::filesystem::create_directories(root);
        d.machine->WriteFile("drive_c/PICTURES/FIRST.BMP", SmallBitmap());
        std::string catalog = "[C:\\]\nScanned=complete\n";
        char name[32];
        for (int i = 0; i < d.folders; ++i) {
            std::snprintf(name, sizeof name, "D%04d", i);
            std::filesystem::create_directories(root / name);
            // Every folder holds the same picture, linked rather than copied.
            std::filesystem::create_hard_link(root / "FIRST.BMP", root / name / "P0001.BMP");
            catalog += std::string("\\PICTURES\\") + name + "=1\n";
        }
        d.machine->WriteFile("drive_c/windows/lumisca.ini", catalog);
        d.machine->WriteFile("drive_c/windows/control.ini",
                             "[Screen Saver.Tavex Lumisca]\nCdromDrive=E\nRandom=FALSE\n");
        lstrcpy(saverSection, "Screen Saver.Tavex Lumisca");
        saverInstance = winhost::ProgramInstance();
        WNDCLASS windowClass = {};
        windowClass.lpfnWndProc = SCREENSAVERPROC;
        windowClass.hInstance = saverInstance;
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        windowClass.lpszClassName = kClassName;
        RegisterClass(&windowClass);
        return d;
    }();
    return disk;
}

bool PictureShowing() {
    if (!theScheduler) return false;
    for (Slide* slide : theScheduler->slots)
        if (slide && slide->state == SlideShowing) return true;
    return false;
}

void DrainQueue() {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

void BM_WindowCreationToFirstShow(benchmark::State& state) {
    Disk& disk = TheDisk();
    long listed = 0;
    for (auto _ : state) {
        saverWindow = CreateWindowEx(WS_EX_TOPMOST, kClassName, "", WS_POPUP | WS_VISIBLE, 0, 0,
                                     GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                     nullptr, nullptr, saverInstance, nullptr);
        SendMessage(saverWindow, WM_TIMER, 1, 0);
        const bool shown = PictureShowing();
        state.PauseTiming();
        if (!shown) {
            state.SkipWithError("no picture was shown at the first tick");
            break;
        }
        listed = static_cast<long>(theFinder->DirectoryTotal());
        DestroyWindow(saverWindow);
        DrainQueue();
        state.ResumeTiming();
    }
    state.counters["catalogued"] = disk.folders;
    state.counters["listed"] = static_cast<double>(listed);  // the key names read, 30,000 bytes
}

void BM_CatalogLoad(benchmark::State& state) {
    TheDisk();
    theSettings = new Settings;
    long listed = 0;
    for (auto _ : state) {
        auto* finder = new DiskPictureFinder;
        listed = static_cast<long>(finder->DirectoryTotal());
        state.PauseTiming();
        if (finder->state != FinderReady) state.SkipWithError("the catalog was not read complete");
        delete finder;
        state.ResumeTiming();
    }
    delete theSettings;
    theSettings = nullptr;
    state.counters["listed"] = static_cast<double>(listed);
}

void BM_FirstPicture(benchmark::State& state) {
    TheDisk();
    theSettings = new Settings;
    auto* finder = new DiskPictureFinder;
    for (auto _ : state) {
        sequenceCounter = -1;
        OwnedString name;
        if (!finder->NextPicture(name)) {
            state.SkipWithError("no picture was drawn");
            break;
        }
        Slide slide(name.Text());
        if (slide.state != SlideReady) {
            state.SkipWithError("the first picture did not decode");
            break;
        }
    }
    delete finder;
    delete theSettings;
    theSettings = nullptr;
}

}  // namespace

BENCHMARK(BM_WindowCreationToFirstShow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPicture)->Unit(benchmark::kMicrosecond);
