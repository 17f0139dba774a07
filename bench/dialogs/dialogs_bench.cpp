// How long the resource and dialog machinery takes: the .res reader over a file of many
// string blocks, LoadString, and a dialog of every control made, drawn and destroyed.
#include <win/windows.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <winhost/module_registry.h>
#include <winhost/testing.h>
#include <winhost/testing_user.h>

#include "user/resource_file.h"

namespace {

bool Small() {
    return std::getenv("WINHOST_BENCH_SMALL") != nullptr;
}

// Writes the low byte first whatever the host's byte order, as a .res file needs: 0x0409 goes out
// as 09 04. Put32 builds on this, low half first.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

// A .res of `blocks` string tables of 16 strings of 20 characters each.
std::vector<uint8_t> StringTables(int blocks) {
    std::vector<uint8_t> out(32, 0);
    out[4] = 32;  // the empty first entry: header size 32
    // FFFF before a type or name means a number follows instead of text; both numbers stay 0 here,
    // as does the data size.
    out[8] = out[9] = out[12] = out[13] = 0xFF;
    for (int block = 1; block <= blocks; ++block) {
        std::vector<uint8_t> data;
        for (int i = 0; i < 16; ++i) {
            // Strings are counted, with no terminator: a length word, then 20 UTF-16 units. A
            // block is thus 16 * (2 + 40) = 672 bytes.
            Put16(data, 20);
            for (int c = 0; c < 20; ++c) Put16(data, static_cast<uint16_t>('a' + (c + i) % 26));
        }
        // The size excludes the padding added after the data. The fields from here to the last
        // Put32 add up to the 32 bytes given as the header size.
        Put32(out, static_cast<uint32_t>(data.size()));
        Put32(out, 32);
        Put16(out, 0xFFFF);
        // Type 6 is RT_STRING.
        Put16(out, 6);
        Put16(out, 0xFFFF);
        // String tables are numbered from 1: block n holds the strings with ids (n - 1) * 16 to n
        // * 16 - 1.
        Put16(out, static_cast<uint16_t>(block));
        Put32(out, 0);
        Put16(out, 0x1030);
        Put16(out, 0x0409);
        Put32(out, 0);
        Put32(out, 0);
        out.insert(out.end(), data.begin(), data.end());
        while (out.size() % 4) out.push_back(0);
    }
    return out;
}

// The file is built before the loop, so only the reading is timed.
void BM_ReadResourceFile(benchmark::State& state) {
    std::vector<uint8_t> file = StringTables(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto entries = winhost::ReadResourceFile(file.data(), file.size());
        benchmark::DoNotOptimize(entries);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));  // resources read
}
BENCHMARK(BM_ReadResourceFile)->Arg(Small() ? 16 : 4096);

void BM_LoadString(benchmark::State& state) {
    char buffer[256];
    for (auto _ : state) benchmark::DoNotOptimize(LoadStringA(nullptr, 1, buffer, sizeof buffer));
}
BENCHMARK(BM_LoadString);

// TRUE for WM_INITDIALOG lets the dialog manager set the first focus; FALSE for the rest leaves
// them to its default handling.
INT_PTR CALLBACK Quiet(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

void BM_EveryControlDialog(benchmark::State& state) {
    winhost::testing::TestMachine machine;
    for (auto _ : state) {
        // The dialog is modeless, so the call returns at once and the loop must destroy the window
        // itself.
        HWND dialog =
            CreateDialogParamA(winhost::ProgramInstance(), MAKEINTRESOURCE(100), nullptr, Quiet, 0);
        ShowWindow(dialog, SW_SHOWNORMAL);
        UpdateWindow(dialog);
        winhost::testing::PumpMessages();
        DestroyWindow(dialog);
    }
}
BENCHMARK(BM_EveryControlDialog)->Unit(benchmark::kMillisecond);

}  // namespace
