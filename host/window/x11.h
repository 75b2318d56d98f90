// The window under X11, below SDL: what SDL leaves to Xlib's defaults.
// Private to host/window/.
//
// Xlib's default handlers print "X Error of failed request" and end the
// process with status 1, for a protocol error as for a broken connection:
// a window manager that goes away makes SDL ask after windows that are
// gone (BadWindow), and a display server that ends breaks the connection.
// And with no window manager, or one that does not take _NET_WM_STATE
// full screen requests, SDL's desktop full screen changes only SDL's idea
// of the window's size, not the window: the picture is drawn for the whole
// display into a window that keeps its size.
#pragma once

struct SDL_Window;

namespace host {

// Loads the Xlib that SDL uses (libX11.so.6) and installs its error
// handlers, before SDL opens the display so that SDL's own handler passes
// errors on to them: protocol errors are ignored, a broken connection ends
// the program the way losing its terminal does (the quit path with SIGHUP,
// exit status 129), without touching the display again. Nothing happens
// where there is no libX11.
void CatchX11Errors();
// True once the connection to the X display broke.
bool X11DisplayLost();

// Around SDL_SetWindowFullscreen on an X11 window: before going full
// screen, the window's own geometry is kept; after the switch, where no
// window manager acts on _NET_WM_STATE full screen, the window is moved
// and sized to the display's bounds, or given its kept geometry back.
void KeepX11WindowedGeometry(SDL_Window* window);
void FitX11FullScreen(SDL_Window* window, bool full);

}  // namespace host
