// Self-pipe signal handling for the presenters. See signals.h.
#include "host/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/host.h"

namespace host {

namespace {

// Every signal whose default action ends the process without a core dump:
// each ends the program through its quit path, so the terminal and the
// program's files are put right whichever one comes. The real-time signals
// (default: end the process too) are added in InstallHostSignals.
const int QUIT_SIGNALS[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGPIPE, SIGALRM,   SIGUSR1,
                            SIGUSR2, SIGVTALRM, SIGPROF, SIGIO,   SIGSTKFLT, SIGPWR};
// Every signal whose default action dumps core: Ctrl+\ sends SIGQUIT.
// SIGXFSZ is not among them: it is ignored, so that a write past the file
// size limit fails with EFBIG and is reported like any failed write.
const int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL, SIGABRT,
                             SIGQUIT, SIGTRAP, SIGSYS, SIGXCPU};

volatile sig_atomic_t quitSignal = 0;
volatile sig_atomic_t resizeSignal = 0;
volatile sig_atomic_t stopSignal = 0;
void (*volatile crashRestore)() = nullptr;
void (*volatile crashCleanUp)() = nullptr;
int pipeFds[2] = {-1, -1};
bool installed = false;

// The action each signal had before InstallHostSignals, by number.
struct sigaction previous[_NSIG];
bool caught[_NSIG];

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
    // The program's files first, then the terminal, then the default
    // action (SA_RESETHAND put it back), which ends the process the way
    // the signal meant to.
    void (*cleanUp)() = crashCleanUp;
    if (cleanUp != nullptr) {
        cleanUp();
    }
    void (*restore)() = crashRestore;
    if (restore != nullptr) {
        restore();
    }
    raise(sig);
}

// A crash the program itself causes, which the handler must see even if
// the parent ignored it; every other signal comes from outside.
bool ComesFromWithin(int sig) {
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGABRT ||
           sig == SIGTRAP || sig == SIGSYS || sig == SIGXCPU;
}

void Install(int sig, void (*handler)(int), int flags) {
    // A signal the parent left ignored stays ignored, by convention: nohup,
    // or a background job of a shell without job control, wants the
    // program to outlive the hang-up or the interrupt.
    struct sigaction current;
    if (!caught[sig] && !ComesFromWithin(sig) && sigaction(sig, nullptr, &current) == 0 &&
        current.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    if (sigaction(sig, &action, caught[sig] ? nullptr : &previous[sig]) == 0) {
        caught[sig] = true;
    }
}

// The quit signals, the asynchronous crash signals and the real-time ones:
// everything that may come from outside and end the process.
void FillOutsideSignals(sigset_t* set) {
    sigemptyset(set);
    for (int sig : QUIT_SIGNALS) {
        sigaddset(set, sig);
    }
    sigaddset(set, SIGQUIT);
    sigaddset(set, SIGXCPU);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
        sigaddset(set, sig);
    }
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
    IgnoreFileSizeSignal();
    for (int sig : QUIT_SIGNALS) {
        Install(sig, OnQuit, SA_RESTART);
    }
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
        Install(sig, OnQuit, SA_RESTART);
    }
    for (int sig : CRASH_SIGNALS) {
        Install(sig, OnCrash, SA_RESETHAND | SA_NODEFER);
    }
    Install(SIGWINCH, OnResize, SA_RESTART);
    Install(SIGTSTP, OnStop, SA_RESTART);
}

void InstallCleanUpSignals() {
    IgnoreFileSizeSignal();
    for (int sig : QUIT_SIGNALS) {
        Install(sig, OnCrash, SA_RESETHAND | SA_NODEFER);
    }
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
        Install(sig, OnCrash, SA_RESETHAND | SA_NODEFER);
    }
    for (int sig : CRASH_SIGNALS) {
        Install(sig, OnCrash, SA_RESETHAND | SA_NODEFER);
    }
}

void EndBySignal(int sig) {
    void (*cleanUp)() = crashCleanUp;
    if (cleanUp != nullptr) {
        cleanUp();
    }
    std::fflush(nullptr);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
    // Held since the quit began: delivered, with its default action, as
    // soon as it is let through.
    raise(sig);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    sigprocmask(SIG_UNBLOCK, &one, nullptr);
    _exit(128 + sig);
}

void RemoveHostSignals() {
    if (!installed) {
        return;
    }
    for (int sig = 1; sig < _NSIG; ++sig) {
        if (caught[sig]) {
            sigaction(sig, &previous[sig], nullptr);
            caught[sig] = false;
        }
    }
    for (int& fd : pipeFds) {
        if (fd >= 0) {
            close(fd);
        }
        fd = -1;
    }
    installed = false;
}

void HoldOutsideSignals() {
    sigset_t set;
    FillOutsideSignals(&set);
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

void IgnoreFileSizeSignal() {
    signal(SIGXFSZ, SIG_IGN);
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
        sigaction(SIGTSTP, &previous[SIGTSTP], nullptr);
        stopSignal = 0;
    } else {
        struct sigaction action {};
        action.sa_handler = OnStop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTSTP, &action, nullptr);
    }
}

void SetCrashRestore(void (*restore)()) {
    crashRestore = restore;
}

void SetCrashCleanUp(void (*cleanUp)()) {
    crashCleanUp = cleanUp;
}

}  // namespace host
