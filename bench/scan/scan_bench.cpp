// The picture finder's walk of a disk that was never catalogued: StartScan and ScanSlice
// until the catalog reads "complete", then the turn of the message loop that follows a
// slice (which journals the catalog writes the slice held), over a generated tree of 100,000
// pictures in 5,000 folders (with WINHOST_BENCH_SMALL: 1,000 in 50), side by side in the same
// iteration with `find` printing the same picture files of the same host folder. Counters: the
// milliseconds of each per iteration and "ratio", the best scan over the best find.
//
// Where the time goes is measured piece by piece on the same tree: the walk alone
// (NextDirectory), the counting alone (CountOrFindPicture of every folder), the catalog
// writes alone (one WritePrivateProfileString per folder; Arg(0) in a process that never
// looked at its queue, each write journalled, Arg(1) held to the loop's turn as in a run)
// and the directory list alone
// (the finder's membership test and AddDirectory for every folder). BM_PickInLargeFolder
// times a pick (count, then find the picture of a number) in a folder of 20,000 pictures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <win/windows.h>
#include <winhost/machine.h>
#include <winhost/paths.h>
#include <winhost/testing.h>

#include "bench_goals.h"
#include "common/saver_globals.h"
#include "settings/settings.h"
#include "sources/disk_catalog.h"
#include "sources/disk_picture_finder.h"
#include "sources/filemgr.h"

namespace {

constexpr const char kPatterns[] = "*.bmp;*.gif;*.dib;*.pcx;*.pcd";
constexpr const char* kExtensions[] = {"BMP", "GIF", "DIB", "PCX", "PCD"};
constexpr int kPerFolder = 20;

struct Tree {
    std::unique_ptr<winhost::testing::TestMachine> machine;
    std::filesystem::path host;  // the host folder behind C:\TREE
    long pictures = 0;
    long folders = 0;
};

Tree& TheTree() {
    static Tree tree = [] {
        Tree t;
        const bool small = std::getenv("WINHOST_BENCH_SMALL") != nullptr;
        const int top = small ? 5 : 50;  // top folders, each holding pictures and `sub` folders
        const int sub = small ? 9 : 99;  // that hold pictures too: top * (sub + 1) folders
        t.machine = std::make_unique<winhost::testing::TestMachine>();
        t.host = t.machine->driveC() / "TREE";
        char name[32];
        auto fill = [&](const std::filesystem::path& folder) {
            std::filesystem::create_directories(folder);
            for (int f = 0; f < kPerFolder; ++f) {
                std::snprintf(name, sizeof name, "P%04d.%s", f, kExtensions[f % 5]);
                std::FILE* out = std::fopen((folder / name).c_str(), "w");
                if (!out) std::abort();
                std::fclose(out);
                ++t.pictures;
            }
            ++t.folders;
        };
        for (int i = 0; i < top; ++i) {
            std::snprintf(name, sizeof name, "DIR%02d", i);
            std::filesystem::path folder = t.host / name;
            fill(folder);
            for (int j = 0; j < sub; ++j) {
                std::snprintf(name, sizeof name, "SUB%03d", j);
                fill(folder / name);
            }
        }
        t.machine->WriteFile("drive_c/windows/control.ini",
                             "[Screen Saver.Tavex Lumisca]\nCdromDrive=E\nFallbackPath=C:\\TREE\n");
        lstrcpy(saverSection, "Screen Saver.Tavex Lumisca");
        return t;
    }();
    return tree;
}

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The picture files below the tree as `find` lists them, counted by their lines.
long FindPictures(const std::filesystem::path& host) {
    std::string command = "find " + host.string() +
                          " -type f \\( -iname '*.bmp' -o -iname '*.gif' -o -iname '*.dib'"
                          " -o -iname '*.pcx' -o -iname '*.pcd' \\)";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return -1;
    long lines = 0;
    char line[512];
    while (std::fgets(line, sizeof line, out)) ++lines;
    pclose(out);
    return lines;
}

void RemoveCatalog() {
    DWORD error = 0;
    if (auto host = winhost::ResolvePath("C:\\WINDOWS\\lumisca.ini", &error))
        std::filesystem::remove(*host);
}

void BM_ScanBesideFind(benchmark::State& state) {
    Tree& tree = TheTree();
    double scanMs = 0, findMs = 0, bestScan = 1e30, bestFind = 1e30;
    long slices = 0;
    bench_goals::NoWaits waits;
    for (auto _ : state) {
        state.PauseTiming();
        RemoveCatalog();
        winhost::ResetMachine();  // the first walk of the disk: no folder listed before
        state.ResumeTiming();

        auto t0 = std::chrono::steady_clock::now();
        theSettings = new Settings;
        auto* finder = new DiskPictureFinder;
        if (finder->state == FinderUnscanned) finder->StartScan(), ++slices;
        while (finder->state == FinderScanning) finder->ScanSlice(), ++slices;
        MSG msg;
        PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);  // the loop's turn after the slice
        const long found = static_cast<long>(finder->DirectoryTotal());
        delete finder;
        delete theSettings;
        theSettings = nullptr;
        auto t1 = std::chrono::steady_clock::now();
        const long listed = FindPictures(tree.host);
        auto t2 = std::chrono::steady_clock::now();
        if (found != tree.pictures || listed != tree.pictures) {
            state.SkipWithError("the scan and find did not see every picture");
            break;
        }
        scanMs += Ms(t1 - t0);
        findMs += Ms(t2 - t1);
        bestScan = std::min(bestScan, Ms(t1 - t0));
        bestFind = std::min(bestFind, Ms(t2 - t1));
    }
    state.counters["pictures"] = static_cast<double>(tree.pictures);
    state.counters["folders"] = static_cast<double>(tree.folders);
    state.counters["slices"] =
        benchmark::Counter(static_cast<double>(slices), benchmark::Counter::kAvgIterations);
    state.counters["scan_ms"] = benchmark::Counter(scanMs, benchmark::Counter::kAvgIterations);
    state.counters["find_ms"] = benchmark::Counter(findMs, benchmark::Counter::kAvgIterations);
    const double ratio = bestFind > 0 && bestFind < 1e30 ? bestScan / bestFind : 0;
    state.counters["ratio"] = ratio;
    waits.Check(state);
    bench_goals::AtMost("first scan with catalog writes, our time over find's", ratio, 1.0);
}

// Every folder of the walk, in walk order.
std::vector<std::string> WalkedFolders() {
    std::vector<std::string> folders;
    OwnedString path("C:\\TREE");
    for (DirSearch* walker = NextDirectory(nullptr, path); walker;
         walker = NextDirectory(walker, path))
        folders.emplace_back(path.Text());
    return folders;
}

// The scan's own looking at the disk without its catalog writes: the walk with the count of
// each folder it meets, as ScanSlice makes them, beside `find` in every round. "ratio" is
// the best walk-and-count over the best find.
// With Arg(1), the same disk walked and counted again in the same process: every folder was
// listed before and has not changed.
void BM_WalkAndCountBesideFind(benchmark::State& state) {
    Tree& tree = TheTree();
    const bool again = state.range(0) == 1;
    double best = 1e30, bestFind = 1e30;
    winhost::ResetMachine();
    bench_goals::NoWaits waits;
    for (auto _ : state) {
        if (!again) {
            state.PauseTiming();
            winhost::ResetMachine();
            state.ResumeTiming();
        }
        auto t0 = std::chrono::steady_clock::now();
        long pictures = 0;
        OwnedString path("C:\\TREE");
        SubfolderStart subfolders;
        for (DirSearch* walker = NextDirectory(nullptr, path); walker;
             walker = NextDirectory(walker, path, &subfolders)) {
            OwnedString unused;
            subfolders = SubfolderStart{};
            pictures += CountOrFindPicture(walker, -1, kPatterns, unused, &subfolders);
        }
        auto t1 = std::chrono::steady_clock::now();
        const long listed = FindPictures(tree.host);
        auto t2 = std::chrono::steady_clock::now();
        if (pictures != tree.pictures || listed != tree.pictures) {
            state.SkipWithError("the walk and find did not see every picture");
            break;
        }
        best = std::min(best, Ms(t1 - t0));
        bestFind = std::min(bestFind, Ms(t2 - t1));
    }
    state.counters["walk_count_ms"] = best;
    state.counters["find_ms"] = bestFind;
    const double ratio = bestFind > 0 ? best / bestFind : 0;
    state.counters["ratio"] = ratio;
    waits.Check(state);
    if (again)
        bench_goals::AtMost("walk and count of an unchanged disk, our time over find's", ratio,
                            0.5);
}

void BM_WalkOnly(benchmark::State& state) {
    TheTree();
    size_t folders = 0;
    for (auto _ : state) {
        state.PauseTiming();
        winhost::ResetMachine();
        state.ResumeTiming();
        folders = WalkedFolders().size();
    }
    state.counters["folders"] = static_cast<double>(folders);
}

void BM_CountOnly(benchmark::State& state) {
    Tree& tree = TheTree();
    std::vector<std::string> folders = WalkedFolders();
    long pictures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        winhost::ResetMachine();
        state.ResumeTiming();
        pictures = 0;
        for (const std::string& folder : folders) {
            DirSearch root(folder.c_str());
            OwnedString unused;
            pictures += CountOrFindPicture(&root, -1, kPatterns, unused);
        }
    }
    if (pictures != tree.pictures) state.SkipWithError("the counts missed pictures");
    state.counters["pictures"] = static_cast<double>(pictures);
}

void BM_CatalogWritesOnly(benchmark::State& state) {
    TheTree();
    std::vector<std::string> folders = WalkedFolders();
    const bool messageLoop = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        RemoveCatalog();
        winhost::ResetMachine();  // a new run: no look at the queue yet
        state.ResumeTiming();
        WritePrivateProfileString("C:\\TREE", "Scanned", "partial", catalogFileName);
        if (messageLoop) GetQueueStatus(QS_ALLINPUT);  // as the walk does after each file
        for (const std::string& folder : folders)
            WritePrivateProfileString("C:\\TREE", folder.c_str() + 2, "20", catalogFileName);
        WritePrivateProfileString("C:\\TREE", "Scanned", "complete", catalogFileName);
        if (messageLoop) {
            MSG msg;
            PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);  // the turn journals what was held
        }
    }
    state.counters["keys"] = static_cast<double>(folders.size());
}

// The scan asks whether each folder is listed already, then adds it.
void BM_DirectoryListOnly(benchmark::State& state) {
    TheTree();
    std::vector<std::string> folders = WalkedFolders();
    for (auto _ : state) {
        PictureDirectoryList list;
        for (const std::string& folder : folders)
            if (!list.Contains(folder.c_str())) list.AddDirectory(folder.c_str(), kPerFolder);
        benchmark::DoNotOptimize(list.Total());
    }
    state.counters["folders"] = static_cast<double>(folders.size());
}

// A folder of 20,000 pictures (with WINHOST_BENCH_SMALL: 2,000) beside the tree.
const std::filesystem::path& BigFolder() {
    static const std::filesystem::path folder = [] {
        const int pictures = std::getenv("WINHOST_BENCH_SMALL") ? 2000 : 20000;
        std::filesystem::path big = TheTree().machine->driveC() / "BIG";
        std::filesystem::create_directories(big);
        char name[32];
        for (int f = 0; f < pictures; ++f) {
            std::snprintf(name, sizeof name, "P%05d.%s", f, kExtensions[f % 5]);
            std::FILE* out = std::fopen((big / name).c_str(), "w");
            if (!out) std::abort();
            std::fclose(out);
        }
        return big;
    }();
    return folder;
}

// A pick in a folder of 20,000 pictures as the show makes one: the folder counted, then the
// picture of a number found again (CountOrFindPicture twice), on numbers spread over the
// folder's patterns. Arg(0) on a machine started afresh before every pick (the folder is
// listed again), Arg(1) with the folder's listing kept. `find` prints the folder's pictures
// in the same rounds. Counters: the mean and largest pick.
void BM_PickInLargeFolder(benchmark::State& state) {
    const std::filesystem::path& big = BigFolder();
    const bool kept = state.range(0) == 1;
    const long pictures = static_cast<long>(std::distance(std::filesystem::directory_iterator(big),
                                                          std::filesystem::directory_iterator()));
    uint32_t seed = 12345;
    double total = 0, largest = 0, findTotal = 0;
    long picks = 0;
    winhost::ResetMachine();
    bench_goals::NoWaits waits;
    for (auto _ : state) {
        if (!kept) {
            state.PauseTiming();
            winhost::ResetMachine();
            state.ResumeTiming();
        }
        seed = seed * 1103515245u + 12345u;
        auto t0 = std::chrono::steady_clock::now();
        DirSearch root("C:\\BIG");
        OwnedString found;
        const int16_t count = CountOrFindPicture(&root, -1, kPatterns, found);
        const int16_t number = static_cast<int16_t>(count > 0 ? (seed >> 8) % count : 0);
        const int16_t reached = CountOrFindPicture(&root, number, kPatterns, found);
        auto t1 = std::chrono::steady_clock::now();
        state.PauseTiming();
        const long listed = FindPictures(big);
        auto t2 = std::chrono::steady_clock::now();
        state.ResumeTiming();
        if (count != pictures || listed != pictures || reached != number + 1 || !found.HasText()) {
            state.SkipWithError("the pick did not count and find the folder's pictures");
            break;
        }
        total += Ms(t1 - t0);
        largest = std::max(largest, Ms(t1 - t0));
        findTotal += Ms(t2 - t1);
        ++picks;
    }
    const double mean = picks ? total / static_cast<double>(picks) : 0;
    state.counters["pictures"] = static_cast<double>(pictures);
    state.counters["pick_ms"] = mean;
    state.counters["largest_pick_ms"] = largest;
    state.counters["find_ms"] = picks ? findTotal / static_cast<double>(picks) : 0;
    waits.Check(state);
    bench_goals::AtMost(kept ? "pick in a 20,000-picture folder listed before, largest ms"
                             : "pick in a 20,000-picture folder listed afresh, largest ms",
                        largest, 20.0);
}

}  // namespace

BENCHMARK(BM_PickInLargeFolder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ScanBesideFind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkAndCountBesideFind)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WalkOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogWritesOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectoryListOnly)->Unit(benchmark::kMillisecond);
