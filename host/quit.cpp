// The way out: the program's quit handler, then the host closed, then the
// end by the signal itself (its default action, so a parent's wait sees
// it) or exit with the quit status; and the hooks a program's clean-up sets.
#include <cstdlib>

#include "host/presenter.h"
#include "host/signals.h"

namespace host {

namespace {

void (*quitHandler)() = nullptr;
void (*hostCloser)() = nullptr;
bool quitting = false;
int closeStatus = 0;  // the exit status of a quit that no signal made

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
    if (signal != 0) {
        EndBySignal(signal);
    }
    std::exit(closeStatus);
}

void SetHostQuitHandler(void (*handler)()) {
    quitHandler = handler;
}

void SetHostQuitStatus(int status) {
    closeStatus = status;
}

void HoldHostSignals() {
    HoldOutsideSignals();
}

void SetHostCrashCleanUp(void (*cleanUp)()) {
    SetCrashCleanUp(cleanUp);
}

}  // namespace host
