// Losing the display: when the X server goes away (or its connection
// breaks), Xlib calls its I/O error handler and then ends the process with
// status 1 and a message of its own. The handler set here ends the program
// the way losing the terminal does instead: the quit path for SIGHUP (the
// program's clean-up, exit status 129), with the window left alone, since
// every call that reaches the display would fail the same way again.
//
// Losing the window manager: the frame the window was reparented into
// goes, and SDL's next request about it fails (BadWindow), which Xlib's
// default error handler reports and ends the process for. The handler set
// here only notes the error, since Xlib must not be called from inside
// it; the window presenter takes the quit path for SIGHUP at its next look.
// libX11 is the one SDL loaded; nothing here links it.
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "host/presenter.h"
#include "host/window/window.h"

namespace host {

namespace {

bool lost = false;
bool failed = false;

int OnRequestFailed(Display*, XErrorEvent*) {
    failed = true;
    return 0;
}

int OnDisplayLost(Display*) {
    if (lost) {
        _exit(128 + SIGHUP);  // the clean-up itself reached the display
    }
    lost = true;
    HostQuit(SIGHUP);
    std::exit(128 + SIGHUP);
}

}  // namespace

void CatchDisplayLoss(const char* videoDriver) {
    lost = false;
    failed = false;
    if (videoDriver == nullptr || std::strcmp(videoDriver, "x11") != 0) {
        return;
    }
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (x11 == nullptr) {
        return;
    }
    auto setHandler =
        reinterpret_cast<decltype(&XSetIOErrorHandler)>(dlsym(x11, "XSetIOErrorHandler"));
    if (setHandler != nullptr) {
        setHandler(OnDisplayLost);
    }
    auto setErrorHandler =
        reinterpret_cast<decltype(&XSetErrorHandler)>(dlsym(x11, "XSetErrorHandler"));
    if (setErrorHandler != nullptr) {
        setErrorHandler(OnRequestFailed);
    }
    dlclose(x11);  // SDL still holds it
}

bool DisplayLost() {
    return lost;
}

bool TakeWindowSystemFailure() {
    bool was = failed;
    failed = false;
    return was;
}

}  // namespace host
