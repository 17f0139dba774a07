// Walks a generated tree of 100,000 files in 5,000 folders (with WINHOST_BENCH_SMALL: 1,000
// files in 50 folders) the way the picture finder does, depth first with one find record
// per level (_dos_findfirst / _dos_findnext, "*.*" with the directory bit), and the same
// tree with a plain opendir/readdir walk, in the same iteration. Half the file names are
// long, so the 8.3 names are made as well. Counters: the milliseconds of each walk per
// iteration and "ratio", find walk over readdir walk. "cold" forgets every folder listing
// before the walk (the first walk of a disk); "warm" walks folders already listed.
#include <dirent.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <win/windows.h>
#include <winhost/machine.h>
#include <winhost/testing.h>

namespace {

struct Tree {
    std::unique_ptr<winhost::testing::TestMachine> machine;
    long files = 0;
};

Tree& TheTree() {
    static Tree tree = [] {
        Tree t;
        const bool small = std::getenv("WINHOST_BENCH_SMALL") != nullptr;
        const int top = small ? 5 : 50;  // top folders, each with `sub` folders below
        const int sub = small ? 9 : 99;  // top * (sub + 1) folders in all
        const int perFolder = 20;
        t.machine = std::make_unique<winhost::testing::TestMachine>();
        const std::filesystem::path root = t.machine->driveC() / "TREE";
        char name[64];
        auto fill = [&](const std::filesystem::path& folder) {
            std::filesystem::create_directories(folder);
            for (int f = 0; f < perFolder; ++f) {
                if (f % 2)
                    std::snprintf(name, sizeof name, "IMG%05d.BMP", f);
                else
                    std::snprintf(name, sizeof name, "Holiday picture %04d.jpeg", f);
                std::FILE* out = std::fopen((folder / name).c_str(), "w");
                if (!out) std::abort();
                std::fclose(out);
                ++t.files;
            }
        };
        for (int i = 0; i < top; ++i) {
            std::snprintf(name, sizeof name, "FOLDER%02d", i);
            std::filesystem::path folder = root / name;
            fill(folder);
            for (int j = 0; j < sub; ++j) {
                std::snprintf(name, sizeof name, "Sub folder %03d", j);
                fill(folder / name);
            }
        }
        return t;
    }();
    return tree;
}

long FindWalk(const std::string& folder) {
    long files = 0;
    _find_t record{};
    std::string searchPattern = folder + "\\*.*";
    for (unsigned r = _dos_findfirst(searchPattern.c_str(), _A_SUBDIR, &record); r == 0;
         r = _dos_findnext(&record)) {
        if (record.name[0] == '.') continue;
        if (record.attrib & _A_SUBDIR)
            files += FindWalk(folder + "\\" + record.name);
        else
            ++files;
    }
    return files;
}

long ReaddirWalk(const std::string& folder) {
    long files = 0;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        if (e->d_type == DT_DIR)
            files += ReaddirWalk(folder + "/" + e->d_name);
        else
            ++files;
    }
    closedir(dir);
    return files;
}

void Walks(benchmark::State& state, bool cold) {
    Tree& tree = TheTree();
    const std::string host = (tree.machine->driveC() / "TREE").string();
    double findMs = 0, readdirMs = 0;
    for (auto _ : state) {
        if (cold) winhost::ResetMachine();  // forgets the folder listings and 8.3 names
        auto t0 = std::chrono::steady_clock::now();
        long viaReaddir = ReaddirWalk(host);
        auto t1 = std::chrono::steady_clock::now();
        long viaFind = FindWalk("C:\\TREE");
        auto t2 = std::chrono::steady_clock::now();
        if (viaFind != tree.files || viaReaddir != tree.files) {
            state.SkipWithError("the walks did not see every file");
            break;
        }
        readdirMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        findMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    state.counters["files"] = static_cast<double>(tree.files);
    state.counters["readdir_ms"] =
        benchmark::Counter(readdirMs, benchmark::Counter::kAvgIterations);
    state.counters["find_ms"] = benchmark::Counter(findMs, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = readdirMs > 0 ? findMs / readdirMs : 0;
}

void BM_WalkCold(benchmark::State& state) {
    Walks(state, true);
}
void BM_WalkWarm(benchmark::State& state) {
    Walks(state, false);
}

BENCHMARK(BM_WalkCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkWarm)->Unit(benchmark::kMillisecond);

}  // namespace
