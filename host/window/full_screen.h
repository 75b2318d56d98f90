// Alt+Enter's full screen for the window presenter, with or without a
// window manager. Private to host/window.
#pragma once

#include <SDL.h>

namespace host {

// Into full screen, or back to the window as it was.
void ToggleFullScreen(SDL_Window* window);
// A new window starts out of any full screen made by hand.
void ForgetFullScreen();

}  // namespace host
