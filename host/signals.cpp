// Self-pipe signal handling for the presenters. See signals.h.
#include "host/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace host {

namespace {

const int QUIT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
// Every signal whose default action dumps core: Ctrl+\ sends SIGQUIT.
const int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL,  SIGABRT,
                             SIGQUIT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ};

volatile sig_atomic_t quitSignal = 0;
volatile sig_atomic_t resizeSignal = 0;
volatile sig_atomic_t stopSignal = 0;
void (*volatile crashRestore)() = nullptr;
int pipeFds[2] = {-1, -1};
bool installed = false;

struct sigaction previousQuit[std::size(QUIT_SIGNALS)];
struct sigaction previousCrash[std::size(CRASH_SIGNALS)];
struct sigaction previousWinch, previousTstp;

void Wake() {
    int saved = errno;
    if (pipeFds[1] >= 0) {
        char byte = 0;
        ssize_t ignored = write(pipeFds[1], &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

void OnQuit(int sig) {
    if (quitSignal == 0) {
        quitSignal = sig;
    }
    Wake();
}

void OnResize(int) {
    resizeSignal = 1;
    Wake();
}

void OnStop(int) {
    stopSignal = 1;
    Wake();
}

void OnCrash(int sig) {
    void (*restore)() = crashRestore;
    if (restore != nullptr) {
        restore();
    }
    // SA_RESETHAND put the default action back: this ends the process the
    // way the signal meant to.
    raise(sig);
}

void Install(int sig, void (*handler)(int), int flags, struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(sig, &action, previous);
}

}  // namespace

void InstallHostSignals() {
    if (installed) {
        return;
    }
    installed = true;
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeFds[0] = pipeFds[1] = -1;
    }
    for (size_t i = 0; i < std::size(QUIT_SIGNALS); ++i) {
        Install(QUIT_SIGNALS[i], OnQuit, SA_RESTART, &previousQuit[i]);
    }
    for (size_t i = 0; i < std::size(CRASH_SIGNALS); ++i) {
        Install(CRASH_SIGNALS[i], OnCrash, SA_RESETHAND | SA_NODEFER, &previousCrash[i]);
    }
    Install(SIGWINCH, OnResize, SA_RESTART, &previousWinch);
    Install(SIGTSTP, OnStop, SA_RESTART, &previousTstp);
}

void RemoveHostSignals() {
    if (!installed) {
        return;
    }
    for (size_t i = 0; i < std::size(QUIT_SIGNALS); ++i) {
        sigaction(QUIT_SIGNALS[i], &previousQuit[i], nullptr);
    }
    for (size_t i = 0; i < std::size(CRASH_SIGNALS); ++i) {
        sigaction(CRASH_SIGNALS[i], &previousCrash[i], nullptr);
    }
    sigaction(SIGWINCH, &previousWinch, nullptr);
    sigaction(SIGTSTP, &previousTstp, nullptr);
    for (int& fd : pipeFds) {
        if (fd >= 0) {
            close(fd);
        }
        fd = -1;
    }
    installed = false;
}

int HostSignalFd() {
    return pipeFds[0];
}

void DrainHostSignals() {
    char buffer[64];
    while (pipeFds[0] >= 0 && read(pipeFds[0], buffer, sizeof buffer) > 0) {
    }
}

int PendingQuitSignal() {
    return quitSignal;
}

bool TakeResizeSignal() {
    if (!resizeSignal) {
        return false;
    }
    resizeSignal = 0;
    return true;
}

bool TakeStopSignal() {
    if (!stopSignal) {
        return false;
    }
    stopSignal = 0;
    return true;
}

void LetStopSignalStop(bool stop) {
    if (!installed) {
        return;
    }
    if (stop) {
        sigaction(SIGTSTP, &previousTstp, nullptr);
        stopSignal = 0;
    } else {
        Install(SIGTSTP, OnStop, SA_RESTART, nullptr);
    }
}

void SetCrashRestore(void (*restore)()) {
    crashRestore = restore;
}

}  // namespace host
