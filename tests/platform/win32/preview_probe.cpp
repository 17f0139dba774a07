// A helper program for the end-to-end tests: a window standing in for the Display settings,
// whose grey "monitor" child is given to a screen saver as "/p HWND". It keeps its messages
// flowing while the saver runs, reads the monitor's pixels as they change, then destroys
// the monitor and waits for the saver to end. It prints
//
//   colours=N changes=C fastest=F reads=R visible=V ended_ms=E
//
// N: distinct colours on the monitor at the end (1 when nothing was drawn over the grey);
// C: how often its pixels changed; F: the most changes within one second (the preview's
// frame rate while the show moves); R: how often it read the monitor per second; V: the saver's
// visible top-level windows that reach outside the monitor (a preview shows none); E: milliseconds
// from the monitor's end to the saver's, -1 if not within 5 s.
//
//   win16_preview_probe PROGRAM [SECONDS]
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kMonitorWidth = 320, kMonitorHeight = 240;

// The monitor's pixels as the screen shows them, 32 bits each.
std::vector<uint32_t> ReadMonitor(HWND monitor) {
    std::vector<uint32_t> pixels(kMonitorWidth * kMonitorHeight);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kMonitorWidth;
    info.bmiHeader.biHeight = -kMonitorHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    POINT origin = {0, 0};
    ClientToScreen(monitor, &origin);
    BitBlt(memory, 0, 0, kMonitorWidth, kMonitorHeight, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    const auto* read = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = read[i] & 0xffffff;
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

struct VisibleCount {
    DWORD process;
    RECT monitor;
    int count;
};

BOOL CALLBACK CountVisible(HWND window, LPARAM data) {
    auto* visible = reinterpret_cast<VisibleCount*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    RECT area;
    GetWindowRect(window, &area);
    const RECT& m = visible->monitor;
    const bool inside = area.left >= m.left && area.top >= m.top && area.right <= m.right &&
                        area.bottom <= m.bottom;
    if (owner == visible->process && IsWindowVisible(window) && !inside) ++visible->count;
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const DWORD seconds = argc > 2 ? static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)) : 8;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA frameClass = {};
    frameClass.lpfnWndProc = DefWindowProcA;
    frameClass.hInstance = instance;
    frameClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    frameClass.lpszClassName = "PreviewProbe";
    RegisterClassA(&frameClass);
    WNDCLASSA monitorClass = frameClass;
    monitorClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    monitorClass.lpszClassName = "PreviewProbeMonitor";
    RegisterClassA(&monitorClass);
    HWND frame = CreateWindowA("PreviewProbe", "Preview probe",
                               WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 420, 340,
                               nullptr, nullptr, instance, nullptr);
    HWND monitor =
        CreateWindowA("PreviewProbeMonitor", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 20, 20,
                      kMonitorWidth, kMonitorHeight, frame, nullptr, instance, nullptr);
    if (!frame || !monitor) return 2;
    UpdateWindow(frame);

    std::string line = "\"" + std::string(argv[1]) + "\" /p " +
                       std::to_string(reinterpret_cast<uintptr_t>(monitor));
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return 2;

    // The monitor read every few milliseconds; the times of its changes kept.
    std::vector<uint32_t> last = ReadMonitor(monitor);
    std::vector<DWORD> changes;
    const DWORD start = GetTickCount();
    unsigned reads = 0;
    while (GetTickCount() - start < seconds * 1000) {
        Pump();
        std::vector<uint32_t> now = ReadMonitor(monitor);
        ++reads;
        if (now != last) {
            changes.push_back(GetTickCount());
            last.swap(now);
        }
        Sleep(5);
    }
    size_t fastest = 0;
    for (size_t first = 0, i = 0; i < changes.size(); ++i) {
        while (changes[i] - changes[first] >= 1000) ++first;
        if (i - first + 1 > fastest) fastest = i - first + 1;
    }
    std::set<uint32_t> colours(last.begin(), last.end());
    VisibleCount visible = {process.dwProcessId, {}, 0};
    GetWindowRect(monitor, &visible.monitor);
    EnumWindows(CountVisible, reinterpret_cast<LPARAM>(&visible));

    // The monitor goes, as when the Display settings pick another saver: the saver ends.
    DestroyWindow(monitor);
    const DWORD gone = GetTickCount();
    DWORD waited = WAIT_TIMEOUT;
    while (waited != WAIT_OBJECT_0 && GetTickCount() - gone < 5000) {
        Pump();
        waited = WaitForSingleObject(process.hProcess, 10);
    }
    const long ended = waited == WAIT_OBJECT_0 ? static_cast<long>(GetTickCount() - gone) : -1;
    if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    std::printf("colours=%u changes=%u fastest=%u reads=%u visible=%d ended_ms=%ld\n",
                static_cast<unsigned>(colours.size()), static_cast<unsigned>(changes.size()),
                static_cast<unsigned>(fastest), static_cast<unsigned>(reads / seconds),
                visible.count, ended);
    DestroyWindow(frame);
    return 0;
}
