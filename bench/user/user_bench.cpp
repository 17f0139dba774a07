// How fast the user area serves a program: a posted message taken and dispatched, the
// queue-status poll that the saver's long steps make between pieces of work, and the
// parsing of a script of many lines.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <win/windows.h>
#include <winhost/clock.h>
#include <winhost/script.h>
#include <winhost/testing.h>

namespace {

bool Small() {
    return std::getenv("WINHOST_BENCH_SMALL") != nullptr;
}

// Answers WM_USER at once, so the timed dispatch leaves out DefWindowProc; the messages of window
// creation still go there.
LRESULT CALLBACK Count(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) return 1;
    return DefWindowProc(window, message, wParam, lParam);
}

HWND MakeWindow() {
    WNDCLASS wc;
    std::memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = Count;
    wc.lpszClassName = "BenchWindow";
    RegisterClass(&wc);
    return CreateWindow("BenchWindow", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
}

void PostPeekDispatch(benchmark::State& state) {
    winhost::testing::TestMachine machine;
    winhost::ClockSetVirtual(true);
    HWND window = MakeWindow();
    const int batch = static_cast<int>(state.range(0));
    MSG msg;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) PostMessage(window, WM_USER, i, 0);
        while (PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(PostPeekDispatch)->Arg(1)->Arg(64);

void QueueStatusPoll(benchmark::State& state) {
    winhost::testing::TestMachine machine;
    winhost::ClockSetVirtual(true);
    HWND window = MakeWindow();
    // Gives the window a running timer during the poll; the mask below asks only for keys and
    // mouse, so a due timer is not in the answer.
    SetTimer(window, 1, 300, NULL);
    for (auto _ : state) benchmark::DoNotOptimize(GetQueueStatus(QS_KEY | QS_MOUSE));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(QueueStatusPoll);

void ParseLongScript(benchmark::State& state) {
    // Counts pairs, not lines: each pass below adds a mouse line and a type line, so 20000 makes
    // 40,000 lines.
    int lines = Small() ? 100 : 20000;
    std::string text;
    for (int i = 0; i < lines; ++i) {
        // Times rise by 5 from line to line (0, 5, 10, 15), and x wraps to stay within 0 to 639.
        text += "at " + std::to_string(i * 10) + " mouse " + std::to_string(i % 640) + " 240\n";
        text += "at " + std::to_string(i * 10 + 5) + " type \"some \\\"quoted\\\" text\"\n";
    }
    for (auto _ : state) {
        std::string message;
        auto script = winhost::ParseScript(text, "bench.script", &message);
        benchmark::DoNotOptimize(script);
    }
    // Bytes rather than items, so the short and the long script give comparable rates.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(ParseLongScript);

}  // namespace
