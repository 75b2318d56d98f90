// Alt+Enter's full screen. Under a window manager it is SDL's desktop full
// screen, which the manager carries out; without one (a bare X server, a
// kiosk) that only makes SDL believe the window is as large as the display
// and draw for that, cropped, while the window keeps its size: there the
// window itself is made borderless and as large as the display.
#include "host/window/full_screen.h"

#include "host/window/sdl_runtime.h"

namespace host {

namespace {

// Full screen made by hand, and the window's place before it.
bool fullByHand = false;
SDL_Rect windowedBox = {0, 0, 0, 0};

// Whether a window manager frames the window: it sets the frame's extents.
// Without one, SDL's desktop full screen only believes the window is as
// large as the display (and draws for that, cropped) while the window
// keeps its size.
bool HaveWindowManager(SDL_Window* window) {
    int top = 0, left = 0, bottom = 0, right = 0;
    return sdl.GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
           (top | left | bottom | right) != 0;
}

// Full screen by hand, for a display without a window manager: the window
// without borders over the whole display, and back where it was.
void FullScreenByHand(SDL_Window* window, bool full) {
    if (full) {
        SDL_Rect bounds;
        if (sdl.GetDisplayBounds(sdl.GetWindowDisplayIndex(window), &bounds) != 0) {
            return;
        }
        sdl.GetWindowPosition(window, &windowedBox.x, &windowedBox.y);
        sdl.GetWindowSize(window, &windowedBox.w, &windowedBox.h);
        sdl.SetWindowBordered(window, SDL_FALSE);
        sdl.SetWindowPosition(window, bounds.x, bounds.y);
        sdl.SetWindowSize(window, bounds.w, bounds.h);
    } else {
        sdl.SetWindowBordered(window, SDL_TRUE);
        sdl.SetWindowSize(window, windowedBox.w, windowedBox.h);
        sdl.SetWindowPosition(window, windowedBox.x, windowedBox.y);
    }
    fullByHand = full;
}

}  // namespace

void ToggleFullScreen(SDL_Window* window) {
    if (fullByHand) {
        FullScreenByHand(window, false);
        return;
    }
    bool full = (sdl.GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full && !HaveWindowManager(window)) {
        FullScreenByHand(window, true);
        return;
    }
    sdl.SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void ForgetFullScreen() {
    fullByHand = false;
}

}  // namespace host
