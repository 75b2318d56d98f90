// The window under X11, below SDL; see x11.h.
//
// Protocol: Xlib's process-wide handlers, XSetErrorHandler (X protocol
// errors: a request on a window, property or atom that is gone) and
// XSetIOErrorHandler (the connection broke; Xlib exits when the handler
// returns, so it never does). A window manager is present when some client
// selected SubstructureRedirectMask on the root window (only one can); it
// takes full screen requests when the root's _NET_SUPPORTED list (EWMH)
// holds _NET_WM_STATE_FULLSCREEN. Without both the window's geometry is
// set with XMoveResizeWindow, in root coordinates.
#include "host/window/x11.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include "host/presenter.h"
#include "host/signals.h"
#include "host/window/sdl_runtime.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>

// The Xlib functions used here, loaded from the library SDL loads.
#define TAVX_X11_FUNCTIONS(X) \
    X(XSetErrorHandler)       \
    X(XSetIOErrorHandler)     \
    X(XGetWindowAttributes)   \
    X(XTranslateCoordinates)  \
    X(XInternAtom)            \
    X(XGetWindowProperty)     \
    X(XFree)                  \
    X(XMoveResizeWindow)      \
    X(XRaiseWindow)           \
    X(XFlush)

namespace host {

namespace {

const char* const X11_LIBRARY = "libX11.so.6";

struct X11Functions {
#define TAVX_X11_POINTER(name) decltype(&::name) name;
    TAVX_X11_FUNCTIONS(TAVX_X11_POINTER)
#undef TAVX_X11_POINTER
};

X11Functions x11;
bool loaded = false;
volatile bool displayLost = false;

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};
Geometry windowed;
bool geometryKept = false;
// Whether the last switch to full screen was made here (and its way back
// is then made here too).
bool fittedHere = false;

bool LoadX11() {
    if (loaded) return true;
    void* handle = dlopen(X11_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    X11Functions found{};
#define TAVX_X11_RESOLVE(name)                                                 \
    found.name = reinterpret_cast<decltype(found.name)>(dlsym(handle, #name)); \
    if (found.name == nullptr) return false;
    TAVX_X11_FUNCTIONS(TAVX_X11_RESOLVE)
#undef TAVX_X11_RESOLVE
    x11 = found;
    loaded = true;
    return true;
}

// Requests on windows that went away with their window manager (its
// frames, its check window) fail; nothing of ours depends on them.
int IgnoreProtocolError(Display*, XErrorEvent*) {
    return 0;
}

// The display is gone: the program ends as when its terminal hangs up.
// Nothing may ask the display anything from here on (CloseWindow lets SDL
// alone); the quit path cleans up and exits. Should a quit already be under
// way (its own clean-up met the broken connection), it has done what
// matters and the process just ends by the same signal.
int EndForLostDisplay(Display*) {
    displayLost = true;
    HostQuit(SIGHUP);
    EndBySignal(SIGHUP);
}

// The X display and window of an SDL window, false when it is not on X11.
bool X11WindowOf(SDL_Window* window, Display** display, Window* xwindow) {
    using GetInfo = SDL_bool (*)(SDL_Window*, SDL_SysWMinfo*);
    auto getInfo = reinterpret_cast<GetInfo>(SdlSymbol("SDL_GetWindowWMInfo"));
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!loaded || displayLost || getInfo == nullptr || !getInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    *display = info.info.x11.display;
    *xwindow = info.info.x11.window;
    return true;
}

// A window manager that acts on full screen requests runs on the display.
bool ManagerTakesFullScreen(Display* display) {
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    if (x11.XGetWindowAttributes(display, root, &attributes) == 0 ||
        (attributes.all_event_masks & SubstructureRedirectMask) == 0) {
        return false;
    }
    Atom supported = x11.XInternAtom(display, "_NET_SUPPORTED", True);
    Atom fullScreen = x11.XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    if (supported == None || fullScreen == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const long MAX_ATOMS = 4096;
    bool found = false;
    if (x11.XGetWindowProperty(display, root, supported, 0, MAX_ATOMS, False, XA_ATOM, &type,
                               &format, &count, &after, &data) == Success &&
        data != nullptr) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) {
            found = atoms[i] == fullScreen;
        }
    }
    if (data != nullptr) x11.XFree(data);
    return found;
}

}  // namespace

void CatchX11Errors() {
    if (!LoadX11()) return;
    x11.XSetErrorHandler(IgnoreProtocolError);
    x11.XSetIOErrorHandler(EndForLostDisplay);
}

bool X11DisplayLost() {
    return displayLost;
}

void KeepX11WindowedGeometry(SDL_Window* window) {
    Display* display = nullptr;
    Window xwindow = 0;
    geometryKept = false;
    if (!X11WindowOf(window, &display, &xwindow)) return;
    XWindowAttributes attributes;
    Window child = 0;
    if (x11.XGetWindowAttributes(display, xwindow, &attributes) == 0 ||
        !x11.XTranslateCoordinates(display, xwindow, DefaultRootWindow(display), 0, 0, &windowed.x,
                                   &windowed.y, &child)) {
        return;
    }
    windowed.width = attributes.width;
    windowed.height = attributes.height;
    geometryKept = true;
}

void FitX11FullScreen(SDL_Window* window, bool full) {
    Display* display = nullptr;
    Window xwindow = 0;
    if (!X11WindowOf(window, &display, &xwindow)) return;
    if (full) {
        fittedHere = !ManagerTakesFullScreen(display);
        SDL_Rect bounds;
        if (!fittedHere || sdl.GetDisplayBounds(sdl.GetWindowDisplayIndex(window), &bounds) != 0) {
            return;
        }
        x11.XMoveResizeWindow(display, xwindow, bounds.x, bounds.y, bounds.w, bounds.h);
        x11.XRaiseWindow(display, xwindow);
    } else {
        // Also when the window manager that made it full screen has gone
        // since: no one else gives the window its size back.
        bool here = fittedHere || !ManagerTakesFullScreen(display);
        fittedHere = false;
        if (!here || !geometryKept) return;
        x11.XMoveResizeWindow(display, xwindow, windowed.x, windowed.y, windowed.width,
                              windowed.height);
    }
    x11.XFlush(display);
}

}  // namespace host

#else  // SDL without X11

namespace host {

void CatchX11Errors() {}
bool X11DisplayLost() {
    return false;
}
void KeepX11WindowedGeometry(SDL_Window*) {}
void FitX11FullScreen(SDL_Window*, bool) {}

}  // namespace host

#endif
