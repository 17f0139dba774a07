// Every monitor: the monitors a show covers, the one this run's window covers, and the shows
// a front-end starts for the others. Each other monitor's show is this program started again
// (a process of its own, told its monitor on its command line): the program keeps one
// screen, and a show that fails or hangs takes no other monitor with it. A child ends when
// this process ends, even when it is killed (the kernel's parent-death signal); this process
// ends every child at its end, and closes its windows when any child ends.
#include <winhost/host_run.h>
#include <winhost/machine.h>
#include <winhost/process_end.h>

#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "desktop/monitor_shows.h"
#include "desktop/window_desktop_checks.h"

// Last: Xlib's macros (None, Bool, Status) are for the monitor list only.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace winhost {
namespace {

// How long this process's end waits for the other shows to end after asking them.
constexpr int kChildEndWaitMs = 2000;

PlacedMonitor placed;
bool hasPlaced = false;
std::vector<pid_t> children;

// The X display's active monitors, primary first, as window managers place full-screen
// windows on them.
std::vector<HostMonitor> XMonitors() {
    std::vector<HostMonitor> monitors;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return monitors;
    int major = 0, minor = 0, count = 0;
    if (XRRQueryVersion(display, &major, &minor) && (major > 1 || minor >= 5)) {
        if (XRRMonitorInfo* list =
                XRRGetMonitors(display, DefaultRootWindow(display), True, &count)) {
            for (int i = 0; i < count; ++i) {
                HostMonitor m{list[i].x, list[i].y, list[i].width, list[i].height};
                if (m.width <= 0 || m.height <= 0) continue;
                if (list[i].primary)
                    monitors.insert(monitors.begin(), m);
                else
                    monitors.push_back(m);
            }
            XRRFreeMonitors(list);
        }
    }
    XCloseDisplay(display);
    return monitors;
}

std::vector<HostMonitor> VideoDisplays() {
    std::vector<HostMonitor> monitors;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
            monitors.push_back({r.x, r.y, r.w, r.h});
    }
    return monitors;
}

// The video system's display that holds the monitor's centre.
PlacedMonitor Place(const HostMonitor& m) {
    PlacedMonitor p{m.x, m.y, m.width, m.height, 0, false};
    SDL_Point centre{m.x + m.width / 2, m.y + m.height / 2};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayBounds(i, &r) != 0 || !SDL_PointInRect(&centre, &r)) continue;
        p.display = i;
        p.wholeDisplay = r.x == m.x && r.y == m.y && r.w == m.width && r.h == m.height;
        break;
    }
    return p;
}

bool DisplaySet() {
    const char* desktop = std::getenv("WINHOST_DESKTOP");
    if (desktop && std::strcmp(desktop, "headless") == 0) return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Calls `use` with SDL's video started on the driver the window desktop will use.
template <typename Use>
void WithVideo(Use use) {
    if (!DisplaySet()) return;
    ChooseVideoDriver();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    use();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool IsX11() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

void EndOtherShows() {
    if (children.empty()) return;
    for (pid_t child : children) kill(child, SIGTERM);
    for (int waited = 0; waited < kChildEndWaitMs && !children.empty(); waited += 10) {
        for (size_t i = 0; i < children.size();) {
            if (waitpid(children[i], nullptr, WNOHANG) != 0)
                children.erase(children.begin() + long(i));
            else
                ++i;
        }
        if (!children.empty()) usleep(10000);
    }
    for (pid_t child : children) kill(child, SIGKILL);
    children.clear();
}

}  // namespace

std::vector<HostMonitor> HostMonitors() {
    std::vector<HostMonitor> monitors;
    WithVideo([&] { monitors = IsX11() ? XMonitors() : VideoDisplays(); });
    return monitors;
}

bool ShowOnMonitor(int index) {
    bool found = false;
    WithVideo([&] {
        std::vector<HostMonitor> monitors = IsX11() ? XMonitors() : VideoDisplays();
        if (index < 0 || size_t(index) >= monitors.size()) return;
        placed = Place(monitors[size_t(index)]);
        found = hasPlaced = true;
    });
    if (!found) return false;
    if (!MachineHasOwnDescription()) {
        MutableConfig().screen.width = placed.width;
        MutableConfig().screen.height = placed.height;
    }
    return true;
}

bool StartOtherMonitorShows(const std::vector<std::vector<std::string>>& lines,
                            std::string* problem) {
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        *problem = "the program's own file cannot be found to start the other monitors' shows";
        return false;
    }
    self[length] = '\0';
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        std::atexit(EndOtherShows);
        AtProcessEnd(EndOtherShows);
    }
    const pid_t parent = getpid();
    int number = 1;
    for (const std::vector<std::string>& line : lines) {
        ++number;
        std::vector<std::string> arguments{self};
        arguments.insert(arguments.end(), line.begin(), line.end());
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::fflush(nullptr);
        pid_t child = fork();
        if (child < 0) {
            *problem = std::string("another monitor's show cannot start: ") + std::strerror(errno);
            return false;
        }
        if (child == 0) {
            // Ended with this process, however it ends; gone already, it never starts.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(0);
            // Each show keeps a transcript of its own beside the first one's.
            if (const char* log = std::getenv("WINHOST_LOG"); log && *log) {
                std::string own = std::string(log) + ".monitor" + std::to_string(number);
                setenv("WINHOST_LOG", own.c_str(), 1);
            }
            execv(self, argv.data());
            _exit(127);
        }
        children.push_back(child);
    }
    return true;
}

std::optional<MonitorPlace> MonitorOfWindow(unsigned long windowId) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return std::nullopt;
    auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    Window child = 0;
    bool found =
        XGetWindowAttributes(display, Window(windowId), &attributes) != 0 &&
        XTranslateCoordinates(display, Window(windowId), DefaultRootWindow(display),
                              attributes.width / 2, attributes.height / 2, &x, &y, &child) != 0;
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    if (!found) return std::nullopt;
    std::vector<HostMonitor> monitors = XMonitors();
    for (size_t i = 0; i < monitors.size(); ++i) {
        const HostMonitor& m = monitors[i];
        if (x >= m.x && x < m.x + m.width && y >= m.y && y < m.y + m.height)
            return MonitorPlace{int(i), int(monitors.size())};
    }
    return std::nullopt;
}

uint32_t DaemonBlankTime() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    uint32_t time = 0;
    Atom status = XInternAtom(display, "_SCREENSAVER_STATUS", True);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (status &&
        XGetWindowProperty(display, DefaultRootWindow(display), status, 0, 2, False, XA_INTEGER,
                           &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count >= 2)
        time = static_cast<uint32_t>(reinterpret_cast<long*>(data)[1]);
    if (data) XFree(data);
    XCloseDisplay(display);
    return time;
}

const PlacedMonitor* MonitorOfThisRun() {
    return hasPlaced ? &placed : nullptr;
}

bool OtherMonitorShowEnded() {
    for (size_t i = 0; i < children.size(); ++i) {
        if (waitpid(children[i], nullptr, WNOHANG) == 0) continue;
        children.erase(children.begin() + long(i));
        return true;
    }
    return false;
}

}  // namespace winhost
