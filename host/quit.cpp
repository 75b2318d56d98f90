// The way out: the program's quit handler, then the host closed, then exit
// with 128 + the signal; and the hooks a program's clean-up sets.
#include <cstdlib>

#include "host/presenter.h"
#include "host/signals.h"

namespace host {

namespace {

void (*quitHandler)() = nullptr;
void (*hostCloser)() = nullptr;
bool quitting = false;

}  // namespace

void SetHostCloser(void (*closer)()) {
    hostCloser = closer;
}

void HostQuit(int signal) {
    if (quitting) {
        return;
    }
    quitting = true;
    HoldOutsideSignals();
    if (quitHandler != nullptr) {
        quitHandler();
    }
    if (hostCloser != nullptr) {
        hostCloser();
    }
    std::exit(signal ? 128 + signal : 0);
}

void SetHostQuitHandler(void (*handler)()) {
    quitHandler = handler;
}

void HoldHostSignals() {
    HoldOutsideSignals();
}

void SetHostCrashCleanUp(void (*cleanUp)()) {
    SetCrashCleanUp(cleanUp);
}

}  // namespace host
