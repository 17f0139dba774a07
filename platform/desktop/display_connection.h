// The window system's connection behind the window desktop, and its loss (the display's
// server ended or was killed).
#pragma once

#include <SDL.h>

namespace winhost {

// Watches the connection that `window` was made on: when it breaks, one line names the
// display and ConnectionLost() turns true, instead of the process ending inside the window
// system's library (whose exit handlers would then wait on the dead connection for ever).
void WatchConnection(SDL_Window* window);
bool ConnectionLost();

}  // namespace winhost
