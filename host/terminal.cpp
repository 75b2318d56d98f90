// The terminal presenter: the emulated screen in a text terminal.
//
// Terminal state is changed only through Change(), which records how to undo
// each step on an undo stack of fixed buffers: the saved termios (raw input:
// no echo, no line editing, no flow control, CR kept as CR; signals stay on
// so Ctrl+C quits cleanly), the alternate screen (terminfo smcup/rmcup),
// autowrap off (DECAWM ESC [ ? 7 l), the cursor hidden (ESC [ ? 25 l) and
// the colours (SGR 0). Undoing writes the recorded bytes and restores the
// termios with write() and tcsetattr() only, so the crash handler can do it
// too. A static guard object undoes everything at exit.
//
// While the full screen is up, standard error (when it is the terminal) is
// held in a memory file and written out after the terminal is given back: a
// message written meanwhile (no sound device, a library's warnings) would
// otherwise land on the drawn screen, garble it, and be wiped by the next
// full redraw before anyone could read it. Sanitizer builds leave standard
// error alone, since a sanitizer's report ends the process without a way
// back here.
//
// Input is read raw from standard input and decoded by DecodeTerminalInput
// (host/keys.h); a lone Esc waits ESC_TIMEOUT_MS, not curses' second.
// Colour depth comes from $COLORTERM and terminfo (RGB flag, colors).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>

// ncurses' terminfo layer; its macros (lines, columns, ...) are not wanted.
#include <curses.h>
#include <term.h>
#undef lines
#undef columns

#include "host/keys.h"
#include "host/presenter.h"
#include "host/signals.h"
#include "host/terminal_cells.h"

namespace host {

namespace {

const int MAX_UNDO = 8;
const int MAX_UNDO_BYTES = 64;
const int READ_CHUNK = 256;
const char* const ALT_SCREEN_ON = "\x1b[?1049h";
const char* const ALT_SCREEN_OFF = "\x1b[?1049l";
const char* const AUTOWRAP_OFF = "\x1b[?7l";
const char* const AUTOWRAP_ON = "\x1b[?7h";
const char* const CURSOR_HIDE = "\x1b[?25l";
const char* const CURSOR_SHOW = "\x1b[?25h";
const char* const COLOURS_RESET = "\x1b[0m";

// The undo stack: bytes to write, newest last; the termios comes last.
char undoBytes[MAX_UNDO][MAX_UNDO_BYTES];
size_t undoLength[MAX_UNDO];
volatile int undoCount = 0;
termios savedTermios;
volatile bool termiosSaved = false;

bool opened = false;
bool suspended = false;
TerminalColours colours = COLOURS_16;
int termColumns = 80;
int termRows = 24;
TermLayout shownLayout;
TerminalDecoder decoder;
std::deque<std::string> keyQueue;
std::string altScreenOn = ALT_SCREEN_ON;
std::string altScreenOff = ALT_SCREEN_OFF;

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

// Async-signal-safe: only write(), tcsetattr() and ReleaseStderr().
void UndoAll() {
    while (undoCount > 0) {
        int i = undoCount - 1;
        WriteAll(undoBytes[i], undoLength[i]);
        undoCount = i;
    }
    if (termiosSaved) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTermios);
        termiosSaved = false;
    }
    ReleaseStderr();
}

// Writes `apply` and records `undo` for later.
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

struct TerminalGuard {
    ~TerminalGuard() { UndoAll(); }
} guard;

void QuerySize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        termColumns = size.ws_col;
        termRows = size.ws_row;
    }
}

bool EnterFullScreen(std::string* error) {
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
    Change(altScreenOn, altScreenOff);
    Change("", COLOURS_RESET);
    Change(AUTOWRAP_OFF, AUTOWRAP_ON);
    Change(CURSOR_HIDE, CURSOR_SHOW);
    HoldStderr();
    QuerySize();
    shownLayout = TermLayout();
    return true;
}

void Redraw() {
    if (suspended) {
        return;
    }
    TermLayout want;
    LayoutTerminal(ShownFrame(), termColumns, termRows, &want);
    WriteAll(DrawTerminal(want, &shownLayout, colours));
}

void StopForShell() {
    // Ctrl+Z: give the terminal back, stop, and take it again on SIGCONT.
    UndoAll();
    kill(getpid(), SIGSTOP);
    std::string error;
    if (EnterFullScreen(&error)) {
        QuerySize();
        Redraw();
    }
}

void HandleSignals() {
    DrainHostSignals();
    if (PendingQuitSignal() != 0) {
        HostQuit(PendingQuitSignal());
    }
    if (TakeStopSignal() && !suspended) {
        StopForShell();
    }
    if (TakeResizeSignal()) {
        QuerySize();
        shownLayout = TermLayout();
        Redraw();
    }
}

}  // namespace

bool OpenTerminalPresenter(std::string* error) {
    if (opened) {
        return true;
    }
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) == OK) {
        const char* smcup = tigetstr("smcup");
        const char* rmcup = tigetstr("rmcup");
        if (smcup != nullptr && smcup != reinterpret_cast<char*>(-1) && rmcup != nullptr &&
            rmcup != reinterpret_cast<char*>(-1) && std::strlen(rmcup) < MAX_UNDO_BYTES) {
            altScreenOn = smcup;
            altScreenOff = rmcup;
        }
        int rgb = tigetflag("RGB");
        int count = tigetnum("colors");
        colours = ChooseTerminalColours(std::getenv("COLORTERM"), rgb > 0, count);
        const char* term = std::getenv("TERM");
        bool dumb = term != nullptr && std::strcmp(term, "dumb") == 0;
        del_curterm(cur_term);
        if (dumb) {
            *error = "the terminal (TERM=dumb) cannot place the cursor";
            return false;
        }
    } else {
        // No terminfo entry: ANSI sequences still work on every terminal
        // emulator in use.
        colours = ChooseTerminalColours(std::getenv("COLORTERM"), false, 8);
    }
    InstallHostSignals();
    SetCrashRestore(UndoAll);
    if (!EnterFullScreen(error)) {
        return false;
    }
    opened = true;
    suspended = false;
    decoder = TerminalDecoder();
    keyQueue.clear();
    return true;
}

void CloseTerminalPresenter() {
    if (!opened) {
        return;
    }
    UndoAll();
    SetCrashRestore(nullptr);
    RemoveHostSignals();
    opened = false;
}

void SuspendTerminalPresenter() {
    if (!opened || suspended) {
        return;
    }
    UndoAll();
    suspended = true;
    // A child program the caller waits for would otherwise be stopped by
    // Ctrl+Z alone, this process running on and the shell never getting the
    // terminal back.
    LetStopSignalStop(true);
}

void ResumeTerminalPresenter() {
    if (!opened || !suspended) {
        return;
    }
    std::string error;
    if (EnterFullScreen(&error)) {
        LetStopSignalStop(false);
        suspended = false;
        Redraw();
    }
}

void PresentTerminal() {
    HandleSignals();
    Redraw();
}

bool ReadTerminalKey(int timeoutMs, std::string* key) {
    int64_t deadline = HostNowMs() + timeoutMs;
    for (;;) {
        HandleSignals();
        if (!keyQueue.empty()) {
            *key = keyQueue.front();
            keyQueue.pop_front();
            return true;
        }
        int64_t now = HostNowMs();
        int wait = static_cast<int>(std::max<int64_t>(deadline - now, 0));
        int escWait = TerminalDecoderWaitMs(decoder, now);
        if (escWait >= 0 && escWait < wait) {
            wait = escWait;
        }
        if (now >= deadline && escWait != 0) {
            // Time is up; one last look without waiting.
            wait = 0;
        }
        pollfd fds[2] = {{suspended ? -1 : STDIN_FILENO, POLLIN, 0}, {HostSignalFd(), POLLIN, 0}};
        int ready = poll(fds, 2, wait);
        std::vector<std::string> keys;
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buffer[READ_CHUNK];
            ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n > 0) {
                DecodeTerminalInput(&decoder, std::string_view(buffer, static_cast<size_t>(n)),
                                    HostNowMs(), &keys);
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                HostQuit(SIGHUP);  // the terminal went away
                return false;
            }
        } else {
            DecodeTerminalInput(&decoder, "", HostNowMs(), &keys);
        }
        keyQueue.insert(keyQueue.end(), keys.begin(), keys.end());
        if (keyQueue.empty() && HostNowMs() >= deadline && decoder.pending.empty()) {
            HandleSignals();
            return false;
        }
        if (keyQueue.empty() && wait == 0 && HostNowMs() >= deadline &&
            TerminalDecoderWaitMs(decoder, HostNowMs()) > 0) {
            return false;  // an Esc is still waiting for its sequence
        }
    }
}

int TerminalRows() {
    QuerySize();
    return termRows;
}

int TerminalColumns() {
    QuerySize();
    return termColumns;
}

}  // namespace host
