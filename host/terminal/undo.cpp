// Terminal state is changed only through Change(), which records how to
// undo each step on an undo stack of fixed buffers, the saved termios
// last (raw input: no echo, no line editing, no flow control, CR kept as
// CR; signals stay on so Ctrl+C quits cleanly). Undoing writes the
// recorded bytes and restores the termios with write() and tcsetattr()
// only, so the crash handler can do it too. A static guard object undoes
// everything at exit.
//
// While the full screen is up, standard error (when it is the terminal)
// is held in a memory file and written out after the terminal is given
// back: a message written meanwhile (no sound device, a library's
// warnings) would otherwise land on the drawn screen, garble it, and be
// wiped by the next full redraw before anyone could read it. Sanitizer
// builds leave standard error alone, since a sanitizer's report ends the
// process without a way back here.
//
// Signals arrive through host/signals.h's flags: the quit path, Ctrl+Z
// (the terminal given back, stopped, taken again) and resizes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <termios.h>

#include <cerrno>
#include <cstring>

#include "host/signals.h"
#include "host/terminal/state.h"

namespace host {

namespace {

const int MAX_UNDO = 8;

// The undo stack: bytes to write, newest last; the termios comes last.
char undoBytes[MAX_UNDO][MAX_UNDO_BYTES];
size_t undoLength[MAX_UNDO];
volatile int undoCount = 0;
termios savedTermios;
volatile bool termiosSaved = false;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const bool HOLD_STDERR = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
const bool HOLD_STDERR = false;
#else
const bool HOLD_STDERR = true;
#endif
#else
const bool HOLD_STDERR = true;
#endif

// The terminal's standard error while it is held, and the memory file
// holding what was written to it; -1 when not held.
volatile int savedStderr = -1;
volatile int heldStderr = -1;

// Puts the terminal back as standard error and writes out what was held.
// Async-signal-safe: dup2(), pread(), write() and close() only.
void ReleaseStderr() {
    int saved = savedStderr;
    int held = heldStderr;
    if (saved < 0) {
        return;
    }
    savedStderr = -1;
    heldStderr = -1;
    dup2(saved, STDERR_FILENO);
    close(saved);
    char buffer[512];
    off_t at = 0;
    for (ssize_t n; (n = pread(held, buffer, sizeof buffer, at)) > 0; at += n) {
        WriteAllTo(STDERR_FILENO, buffer, static_cast<size_t>(n));
    }
    close(held);
}

struct TerminalGuard {
    ~TerminalGuard() { UndoAll(); }
} guard;

void StopForShell() {
    // Ctrl+Z: give the terminal back, stop, and take it again on SIGCONT.
    DropOutput();
    UndoAll();
    kill(getpid(), SIGSTOP);
    std::string error;
    if (EnterFullScreen(&error)) {
        QuerySize();
        Redraw();
    }
}

}  // namespace

void WriteAllTo(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN) {
                pollfd out = {fd, POLLOUT, 0};
                poll(&out, 1, 100);
                continue;
            }
            return;  // the terminal is gone
        }
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

void WriteAll(const char* bytes, size_t length) {
    WriteAllTo(STDOUT_FILENO, bytes, length);
}

void WriteAll(const std::string& bytes) {
    WriteAll(bytes.data(), bytes.size());
}

void HoldStderr() {
    if (!HOLD_STDERR || savedStderr >= 0 || !isatty(STDERR_FILENO)) {
        return;
    }
    int held = memfd_create("held-stderr", MFD_CLOEXEC);
    if (held < 0) {
        return;
    }
    int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved < 0 || dup2(held, STDERR_FILENO) < 0) {
        if (saved >= 0) {
            close(saved);
        }
        close(held);
        return;
    }
    heldStderr = held;
    savedStderr = saved;
}

// Async-signal-safe: only write(), fcntl(), tcsetattr() and ReleaseStderr().
void UndoDownTo(int keep) {
    if (tty.outCut) {
        WriteAll(&CANCEL_SEQUENCE, 1);
        tty.outCut = false;
    }
    while (undoCount > keep) {
        int i = undoCount - 1;
        WriteAll(undoBytes[i], undoLength[i]);
        undoCount = i;
    }
    if (tty.outFlagsChanged >= 0) {
        fcntl(STDOUT_FILENO, F_SETFL, tty.outFlagsChanged);
        tty.outFlagsChanged = -1;
    }
    if (termiosSaved) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTermios);
        termiosSaved = false;
    }
    ReleaseStderr();
}

void UndoAll() {
    UndoDownTo(0);
}

void Change(const std::string& apply, const std::string& undo) {
    if (undoCount >= MAX_UNDO || undo.size() > MAX_UNDO_BYTES) {
        return;
    }
    int i = undoCount;
    std::memcpy(undoBytes[i], undo.data(), undo.size());
    undoLength[i] = undo.size();
    undoCount = i + 1;
    WriteAll(apply);
}

bool SetRawInput(std::string* error) {
    termios raw;
    if (tcgetattr(STDIN_FILENO, &raw) != 0) {
        *error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
        return false;
    }
    savedTermios = raw;
    termiosSaved = true;
    raw.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | INPCK | BRKINT | PARMRK);
    raw.c_lflag &= ~(ICANON | ECHO | ECHONL | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) {
        termiosSaved = false;
        *error = std::string("cannot set the terminal to raw input: ") + std::strerror(errno);
        return false;
    }
    return true;
}

int UndoDepth() {
    return undoCount;
}

void HandleSignals() {
    DrainHostSignals();
    if (PendingQuitSignal() != 0) {
        HostQuit(PendingQuitSignal());
    }
    if (TakeStopSignal() && !tty.suspended) {
        StopForShell();
    }
    if (TakeResizeSignal()) {
        FollowResize();
    }
}

}  // namespace host
