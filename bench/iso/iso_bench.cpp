// The files of an ISO 9660 image in a CD-ROM drive, read through the program's file calls:
// an image of 16 files of 4 MB (with WINHOST_BENCH_SMALL: 4 of 256 KB), made once with
// genisoimage. "first" is a program's first file on a disc it has not seen: the machine is
// forgotten and everything the drive left in the prefix removed, then the first file is
// found, opened and read whole. "all" reads every file of the disc in 64 KB reads once the
// drive is known, and "host" the same files as host files of drive C, read the same way, for
// the ratio. Counters: the milliseconds per iteration, the megabytes read per second, and
// "prefix_mb", what the drive left in the prefix (beside the image and drive C).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <win/windows.h>
#include <winhost/machine.h>
#include <winhost/testing.h>

namespace {

namespace fs = std::filesystem;

struct Disc {
    std::unique_ptr<winhost::testing::TestMachine> machine;
    int files = 0;
    long fileBytes = 0;
    bool ok = false;
};

Disc& TheDisc() {
    static Disc disc = [] {
        Disc d;
        const bool small = std::getenv("WINHOST_BENCH_SMALL") != nullptr;
        d.files = small ? 4 : 16;
        d.fileBytes = small ? 256 * 1024 : 4 * 1024 * 1024;
        d.machine = std::make_unique<winhost::testing::TestMachine>(
            "[cdrom]\npresent = yes\n\n[drive C]\npath = drive_c\n\n"
            "[drive D]\nimage = discs/bench.iso\nkind = cdrom\n");
        const fs::path content = d.machine->prefix() / "content" / "PHOTOS";
        fs::create_directories(content);
        std::vector<char> bytes(static_cast<size_t>(d.fileBytes));
        for (int f = 0; f < d.files; ++f) {
            for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + f);
            char name[32];
            std::snprintf(name, sizeof name, "IMG%04d.PCD", f);
            for (const fs::path& folder : {content, d.machine->driveC() / "PHOTOS"}) {
                fs::create_directories(folder);
                std::FILE* out = std::fopen((folder / name).c_str(), "wb");
                if (!out) std::abort();
                std::fwrite(bytes.data(), 1, bytes.size(), out);
                std::fclose(out);
            }
        }
        fs::create_directories(d.machine->prefix() / "discs");
        std::string make = "/usr/bin/genisoimage -quiet -V BENCH -o '" +
                           (d.machine->prefix() / "discs/bench.iso").string() + "' '" +
                           (d.machine->prefix() / "content").string() + "'";
        d.ok = std::system(make.c_str()) == 0;
        fs::remove_all(d.machine->prefix() / "content");
        winhost::ResetMachine();
        return d;
    }();
    return disc;
}

long ReadWhole(const std::string& path) {
    HFILE file = _lopen(path.c_str(), OF_READ);
    if (file == HFILE_ERROR) return -1;
    static std::vector<char> buffer(64 * 1024);
    long total = 0;
    while (true) {
        UINT got = _lread(file, buffer.data(), static_cast<UINT>(buffer.size()));
        if (got == static_cast<UINT>(HFILE_ERROR)) {
            total = -1;
            break;
        }
        if (got == 0) break;
        total += static_cast<long>(got);
    }
    _lclose(file);
    return total;
}

// Everything below the prefix that is neither the image nor the Windows folder.
double PrefixMegabytes(const Disc& d) {
    uintmax_t bytes = 0;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(d.machine->prefix(), ec)) {
        const fs::path& p = entry.path();
        if (p.filename() == "bench.iso" || !entry.is_regular_file(ec) ||
            p.string().find("/drive_c/") != std::string::npos)
            continue;
        bytes += entry.file_size(ec);
    }
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void BM_IsoFirstFile(benchmark::State& state) {
    Disc& d = TheDisc();
    if (!d.ok) {
        state.SkipWithError("genisoimage could not make the image");
        return;
    }
    double ms = 0;
    for (auto _ : state) {
        winhost::ResetMachine();
        std::error_code ec;
        fs::remove_all(d.machine->prefix() / "cache", ec);
        auto t0 = std::chrono::steady_clock::now();
        _find_t found{};
        if (_dos_findfirst("D:\\PHOTOS\\*.PCD", 0, &found) != 0 ||
            ReadWhole(std::string("D:\\PHOTOS\\") + found.name) != d.fileBytes) {
            state.SkipWithError("the first file could not be read");
            break;
        }
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                  .count();
    }
    state.counters["first_ms"] = benchmark::Counter(ms, benchmark::Counter::kAvgIterations);
    state.counters["prefix_mb"] = PrefixMegabytes(d);
}

void ReadAll(benchmark::State& state, char drive) {
    Disc& d = TheDisc();
    if (!d.ok) {
        state.SkipWithError("genisoimage could not make the image");
        return;
    }
    char name[40];
    std::snprintf(name, sizeof name, "%c:\\PHOTOS\\IMG%04d.PCD", drive, 0);
    ReadWhole(name);  // the drive is known before the first iteration
    double ms = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int f = 0; f < d.files; ++f) {
            std::snprintf(name, sizeof name, "%c:\\PHOTOS\\IMG%04d.PCD", drive, f);
            if (ReadWhole(name) != d.fileBytes) {
                state.SkipWithError("a file could not be read");
                return;
            }
        }
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                  .count();
    }
    const double megabytes =
        static_cast<double>(d.files) * static_cast<double>(d.fileBytes) / (1024.0 * 1024.0);
    state.counters["all_ms"] = benchmark::Counter(ms, benchmark::Counter::kAvgIterations);
    state.counters["mb_per_s"] =
        ms > 0 ? megabytes * static_cast<double>(state.iterations()) / (ms / 1000.0) : 0;
    state.counters["prefix_mb"] = PrefixMegabytes(d);
}

void BM_IsoReadAll(benchmark::State& state) {
    ReadAll(state, 'D');
}
void BM_HostReadAll(benchmark::State& state) {
    ReadAll(state, 'C');
}

BENCHMARK(BM_IsoFirstFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsoReadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostReadAll)->Unit(benchmark::kMillisecond);

}  // namespace
