// Pan and zoom as a person sees it: `lumisca --pictures DIR --motion gentle|lively` full
// screen in a real window (SDL's software renderer, as on a computer without a graphics
// processor) on a virtual X server of 1920x1080, on 2400x1600 photos. The window desktop
// logs the moment each frame goes to the screen (WINHOST_FRAME_LOG); the frame times are the
// gaps between them while a picture moves, and a frame is dropped for every 40 ms a gap
// holds beyond its own. A gap of a quarter second or more is the pause between two pictures
// (the next is read while the screen is black, so that no moving frame waits for a decode):
// those are counted apart, one a picture. CPU is the saver's own user and system time over
// the wall time (the goal), and beside it the X server's. A minute a case (WINHOST_BENCH_SMALL: 6
// seconds).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_goals.h"

namespace {

namespace fs = std::filesystem;
constexpr int kScreenWidth = 1920, kScreenHeight = 1080;
constexpr double kFrameMs = 40.0;
constexpr double kPauseMs = 250.0;

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(value >> (8 * i));
}

// A 24-bit bitmap of soft bands and fine detail, as a photo has.
void WritePhoto(const fs::path& path, int width, int height, int seed) {
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> file(54 + stride * height);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, uint32_t(file.size()));
    Put32(file, 10, 54);
    Put32(file, 14, 40);
    Put32(file, 18, uint32_t(width));
    Put32(file, 22, uint32_t(height));
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = file.data() + 54 + stride * y;
        for (int x = 0; x < width; ++x) {
            row[3 * x + 0] = uint8_t((x * 255 / width + seed * 40) & 0xFF);
            row[3 * x + 1] = uint8_t((y * 255 / height) ^ ((x >> 3) & 0x1F));
            row[3 * x + 2] = uint8_t(((x + y) >> 2) + seed * 70);
        }
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

bool OnPath(const char* program) {
    std::string command = std::string("command -v ") + program + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    std::string field;
    for (size_t i = close + 2; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += text[i];
        }
    }
    // utime and stime are the 14th and 15th fields; the third is the first after the name.
    if (fields.size() < 13) return 0;
    return double(std::stoull(fields[11]) + std::stoull(fields[12])) / double(sysconf(_SC_CLK_TCK));
}

struct Server {
    pid_t pid = -1;
    std::string display;
};

Server StartXvfb(const fs::path& work) {
    Server server;
    fs::path numberFile = work / "display";
    int fds[2];
    if (pipe(fds) != 0) return server;
    server.pid = fork();
    if (server.pid == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        std::string screen =
            std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
        std::freopen("/dev/null", "w", stderr);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char number[32] = {};
    ssize_t got = read(fds[0], number, sizeof number - 1);
    close(fds[0]);
    if (got <= 0) return server;
    server.display = ":" + std::string(number, size_t(got));
    while (!server.display.empty() && (server.display.back() == '\n')) server.display.pop_back();
    return server;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

void BM_Motion(benchmark::State& state, const char* motion) {
    const bool small = std::getenv("WINHOST_BENCH_SMALL") != nullptr;
    const double seconds = small ? 6.0 : 60.0;
    const int slideTime = small ? 3 : 10;
    if (!OnPath("Xvfb")) {
        for (auto _ : state) state.SetIterationTime(0.001);
        state.SetLabel("Xvfb is not installed: not measured");
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    fs::path work = fs::path(tmp ? tmp : "/tmp") / ("motion_bench." + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "pictures");
    fs::create_directories(work / "home");
    for (int i = 0; i < 5; ++i)
        WritePhoto(work / "pictures" / ("photo" + std::to_string(i) + ".bmp"), 2400, 1600, i);
    WritePhoto(work / "pictures" / "portrait.bmp", 1200, 1600, 7);
    Server server = StartXvfb(work);
    if (server.display.empty()) {
        Stop(server.pid);
        state.SkipWithError("Xvfb did not start");
        return;
    }
    const fs::path frames = work / "frames";

    for (auto _ : state) {
        pid_t saver = fork();
        if (saver == 0) {
            setenv("DISPLAY", server.display.c_str(), 1);
            setenv("WINHOST_DESKTOP", "window", 1);
            setenv("HOME", (work / "home").c_str(), 1);
            setenv("WINHOST_PREFIX", (work / "home" / "prefix").c_str(), 1);
            setenv("WINHOST_FRAME_LOG", frames.c_str(), 1);
            unsetenv("WINHOST_SCRIPT");
            unsetenv("WINHOST_LOG");
            std::freopen("/dev/null", "w", stderr);
            std::string slide = std::to_string(slideTime);
            execl(LUMISCA_PROGRAM, "lumisca", "--pictures", (work / "pictures").c_str(), "--motion",
                  motion, "--slide-time", slide.c_str(), "--no-file-names",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // The start (the window, the scan, the first picture) is not the show.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double cpuBefore = CpuSeconds(saver), serverBefore = CpuSeconds(server.pid);
        const auto begin = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        const double cpu = CpuSeconds(saver) - cpuBefore;
        const double serverCpu = CpuSeconds(server.pid) - serverBefore;
        Stop(saver);
        state.SetIterationTime(wall);

        // The frames shown within the measured time.
        std::vector<double> at;
        std::ifstream log(frames);
        const double from =
            std::chrono::duration<double, std::micro>(begin.time_since_epoch()).count();
        for (unsigned long long us; log >> us;)
            if (double(us) >= from && double(us) <= from + wall * 1e6)
                at.push_back(double(us) / 1000.0);
        std::vector<double> gaps;
        double dropped = 0, pauses = 0;
        for (size_t i = 1; i < at.size(); ++i) {
            double gap = at[i] - at[i - 1];
            if (gap >= kPauseMs) {
                ++pauses;
                continue;
            }
            gaps.push_back(gap);
            if (gap > 1.5 * kFrameMs) dropped += std::round(gap / kFrameMs) - 1;
        }
        std::sort(gaps.begin(), gaps.end());
        double mean = 0;
        for (double g : gaps) mean += g;
        mean = gaps.empty() ? 0 : mean / double(gaps.size());
        const double p99 =
            gaps.empty() ? 0 : gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)];
        const double minutes = wall / 60.0;
        state.counters["frames"] = double(at.size());
        state.counters["frame_mean_ms"] = mean;
        state.counters["frame_p99_ms"] = p99;
        state.counters["dropped_per_min"] = dropped / minutes;
        state.counters["pauses_per_min"] = pauses / minutes;
        state.counters["pictures_per_min"] = 60.0 / slideTime;
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        // What the X server spends putting the frames on its screen, beside the saver's own.
        state.counters["x_server_cpu_percent"] = 100.0 * serverCpu / wall;
        const std::string name = std::string("motion ") + motion;
        // A run that showed no frames measured nothing: its goals are not printed.
        if (at.size() > 10) {
            bench_goals::AtMost(name + ": dropped frames a minute", dropped / minutes + 1e-9, 1.0);
            bench_goals::AtMost(name + ": CPU % of one core", 100.0 * cpu / wall + 1e-9, 25.0);
        } else {
            state.SkipWithError("the show put no frames on the screen");
        }
    }
    Stop(server.pid);
    fs::remove_all(work);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Motion, gentle, "gentle")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Motion, lively, "lively")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
