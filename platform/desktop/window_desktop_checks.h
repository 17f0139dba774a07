// What the window desktop checks before it shows anything: that SDL's video driver puts
// windows on a real screen, and why a screen could not be drawn on.
#pragma once

#include <string>

#include <SDL.h>

#include <win/user.h>

namespace winhost {

// Records why the window desktop cannot open; always false, for `return Fail(...)`.
bool Fail(const std::string& why);
const std::string& LastWindowFailure();

// Asks SDL for the driver of the display that is set (X when only DISPLAY is), so that it
// does not try others first and print their complaints; SDL_VIDEODRIVER still decides.
void ChooseVideoDriver();

// False (with the reason recorded) when the video driver draws nowhere a person sees:
// SDL's offscreen and dummy drivers, which it picks itself when no display answers.
bool ShowsOnScreen();

// Why no renderer could be made for the window: an 8-bit (palette) screen, or SDL's own words.
std::string RendererFailure(SDL_Window* window);

// The title of the window: the running program's description or module name.
std::string ProgramTitle();

// The part of the machine's screen the program's visible top-level windows take, found
// without asking any window procedure (the desktop looks while the program draws).
struct ShownArea {
    bool empty = true;         // no window shows
    bool wholeScreen = false;  // one window covers the whole screen
    RECT rect{};               // the windows' bounding rectangle, within the screen
};
ShownArea ProgramArea(int screenWidth, int screenHeight);

}  // namespace winhost
