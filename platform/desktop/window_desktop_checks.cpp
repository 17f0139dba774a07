// The window desktop's checks before it shows anything, and the name it shows.
#include "desktop/window_desktop_checks.h"

#include <cstdlib>
#include <cstring>

#include <winhost/module_registry.h>

namespace winhost {
namespace {

// Built on first use and kept until exit, so the reference LastWindowFailure hands out stays
// valid; a later Fail changes the text seen through it.
std::string& Failure() {
    static std::string failure = "no window has been asked for";
    return failure;
}

}  // namespace

bool Fail(const std::string& why) {
    Failure() = why;
    return false;
}

const std::string& LastWindowFailure() {
    return Failure();
}

// Has to run before SDL's video starts, since the hint is read then. With both displays set, or
// neither, no hint is given and SDL picks in its own order.
void ChooseVideoDriver() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        // A variable set to an empty string counts as not set.
        return value && *value;
    };
    if (set("SDL_VIDEODRIVER")) return;
    if (set("DISPLAY") && !set("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (set("WAYLAND_DISPLAY") && !set("DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
}

bool ShowsOnScreen() {
    // Null until SDL's video has been initialised, so this check comes after that.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return Fail("no video driver started");
    if (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)
        return Fail(std::string("only SDL's \"") + driver +
                    "\" video driver started, which shows nothing (the display does not answer)");
    return true;
}

std::string RendererFailure(SDL_Window* window) {
    // Copied first, because the display queries below can replace SDL's error text.
    std::string sdl = SDL_GetError();
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window);
    // SDL knows no pixel format for an X PseudoColor visual; an indexed one is the same.
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 &&
        (mode.format == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(mode.format) ||
         SDL_BITSPERPIXEL(mode.format) <= 8))
        return "the screen is a palette screen (8 bits a pixel), which winhost does not draw "
               "on; use a true-colour screen (" +
               sdl + ")";
    return "the screen cannot be drawn on (" + sdl + ")";
}

std::string ProgramTitle() {
    Module* program = ModuleFromHandle(ProgramInstance());
    if (!program || !program->image) return "winhost";
    std::string description = program->image->description ? program->image->description : "";
    // A screen saver's description names it after "SCRNSAVE:", as the settings list shows it.
    if (description.rfind("SCRNSAVE", 0) == 0) {
        size_t colon = description.find(':');
        // "SCRNSAVE: Stars" becomes "Stars". Without a colon, or with only spaces after it, the
        // description ends up empty and the module name is used instead.
        description = colon == std::string::npos ? "" : description.substr(colon + 1);
        description.erase(0, description.find_first_not_of(' '));
    }
    if (!description.empty()) return description;
    return program->image->name && *program->image->name ? program->image->name : "winhost";
}

ShownArea ProgramArea(int screenWidth, int screenHeight) {
    ShownArea area;
    RECT screen{0, 0, screenWidth, screenHeight};
    int count = 0;
    // The count bounds the walk at 4096 windows, however long the chain is.
    for (HWND top = GetTopWindow(nullptr); top && count < 4096;
         top = GetWindow(top, GW_HWNDNEXT), ++count) {
        // Hidden windows and those with no area inside the screen are passed over.
        RECT r{}, inside{};
        if (!IsWindowVisible(top) || !GetWindowRect(top, &r) ||
            !IntersectRect(&inside, &r, &screen))
            continue;
        // Tested on one window's unclipped rectangle: on a 640x480 screen, two 320-wide windows
        // side by side give a 640x480 union but leave wholeScreen false.
        if (r.left <= 0 && r.top <= 0 && r.right >= screenWidth && r.bottom >= screenHeight)
            area.wholeScreen = true;
        if (area.empty)
            area.rect = inside;
        else
            UnionRect(&area.rect, &area.rect, &inside);
        area.empty = false;
    }
    if (area.wholeScreen) area.rect = screen;
    return area;
}

}  // namespace winhost
