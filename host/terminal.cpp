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
// A program run by another with the screen held (SuspendHostForChild, the
// game showing its help) finds HELD_SCREEN_VARIABLE set and leaves the
// alternate screen alone: it is the parent's, and what this program prints
// after its full screen (the reader's farewell) stays there and goes when
// the parent leaves it.
//
// While the full screen is up, standard error (when it is the terminal) is
// held in a memory file and written out after the terminal is given back: a
// message written meanwhile (no sound device, a library's warnings) would
// otherwise land on the drawn screen, garble it, and be wiped by the next
// full redraw before anyone could read it. Sanitizer builds leave standard
// error alone, since a sanitizer's report ends the process without a way
// back here.
//
// Frames are written without blocking: through a descriptor of the
// terminal opened anew with O_NONBLOCK (or, failing that, standard output
// set non-blocking until the undo), a frame's bytes are queued and written
// as the terminal takes them, while keys are read and the program runs on.
// While bytes are queued no new frame is drawn; once they are out, the
// newest frame is (the ones in between are dropped), so a fade takes its
// own time on any link. Frames also come no closer than FRAME_INTERVAL_MS
// (a terminal shows no more anyway), which halves what a fade sends on a
// fast link. Bytes cut off at the end (leaving, a crash) are
// followed by CAN, which ends a sequence cut in two.
//
// Pictures are shown in pixels where the terminal can (host/pictures.h):
// at start-up the terminal is asked, within PROBE_TIMEOUT_MS, whether it
// speaks the kitty graphics protocol or sixel and how big its cells are;
// keys typed meanwhile are kept. In pixels, the picture's cells are drawn
// blank and the image is sent over them (the picture mode's text is in its
// pixels); a kitty image is deleted when the picture mode ends and, through
// the undo stack, on every way out; a sixel picture is wiped by a full
// redraw. Inside tmux or screen every graphics sequence is wrapped for the
// multiplexer to pass on (PassThrough), a picture with the terminal's
// cursor saved and restored around it (ESC 7, ESC 8), so the multiplexer's
// idea of where the cursor is stays true.
//
// Input is read raw from standard input, freed of late answers to the
// start-up questions (DecodeProbeInput) and decoded by DecodeTerminalInput
// (host/keys.h); a lone Esc waits ESC_TIMEOUT_MS, not curses' second.
// Colour depth comes from $COLORTERM and terminfo (RGB flag, colors).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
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
#include "host/pictures.h"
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
// Button presses and releases (1000) reported in the SGR form (1006), which
// has no limit on the column and row.
const char* const MOUSE_ON = "\x1b[?1000h\x1b[?1006h";
const char* const MOUSE_OFF = "\x1b[?1006l\x1b[?1000l";
const char* const COLOURS_RESET = "\x1b[0m";
const char* const CURSOR_SAVE =
    "\x1b"
    "7";
const char* const CURSOR_RESTORE =
    "\x1b"
    "8";

// The undo stack: bytes to write, newest last; the termios comes last.
char undoBytes[MAX_UNDO][MAX_UNDO_BYTES];
size_t undoLength[MAX_UNDO];
volatile int undoCount = 0;
termios savedTermios;
volatile bool termiosSaved = false;

bool opened = false;
bool mouseReporting = false;
int minimumRows = 0;
// The alternate screen is the parent program's (it runs this one with the
// screen held); or ours, kept up while a child runs.
bool screenOfParent = false;
bool screenKept = false;
bool suspended = false;
TerminalColours colours = COLOURS_16;
Pictures pictures = PICTURES_BLOCKS;
PictureProbe probe;
Passthrough passthrough = PASSTHROUGH_NONE;
// Whether the terminal was asked anything: only then can answers come.
bool probeSent = false;
int cellWidth = DEFAULT_CELL_WIDTH;
int cellHeight = DEFAULT_CELL_HEIGHT;
// The window size ioctl's pixel fields, 0 when the terminal leaves them out.
int pixelWidth = 0;
int pixelHeight = 0;
// What of a picture in pixels is on the screen.
bool kittyShown = false;
bool sixelShown = false;
int termColumns = 80;
int termRows = 24;
TermLayout shownLayout;
// The non-blocking output: the descriptor, whether its flags were changed
// (standard output's, restored by the undo), the queued bytes and how many
// of them are out, and whether a newer frame waits for them.
int outFd = STDOUT_FILENO;
volatile int outFlagsChanged = -1;  // the flags to put back, -1 none
std::string outQueue;
size_t outSent = 0;
volatile bool outCut = false;  // a frame is partly written
bool frameWaiting = false;
int64_t lastFrameMs = 0;
const int FRAME_INTERVAL_MS = 33;
const char CANCEL_SEQUENCE = '\x18';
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

// Undoes the changes above the first `keep` ones, then the termios.
// Async-signal-safe: only write(), fcntl(), tcsetattr() and ReleaseStderr().
void UndoDownTo(int keep) {
    if (outCut) {
        WriteAll(&CANCEL_SEQUENCE, 1);
        outCut = false;
    }
    while (undoCount > keep) {
        int i = undoCount - 1;
        WriteAll(undoBytes[i], undoLength[i]);
        undoCount = i;
    }
    if (outFlagsChanged >= 0) {
        fcntl(STDOUT_FILENO, F_SETFL, outFlagsChanged);
        outFlagsChanged = -1;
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
        pixelWidth = size.ws_xpixel;
        pixelHeight = size.ws_ypixel;
        if (pixelWidth >= termColumns && pixelHeight >= termRows) {
            cellWidth = pixelWidth / termColumns;
            cellHeight = pixelHeight / termRows;
        }
    }
}

void OpenOutput();
void DropOutput();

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
    // The alternate screen, unless a parent holds it for this program, or
    // it is still up from a suspend for a child.
    if (!screenOfParent && !screenKept) {
        Change(altScreenOn, altScreenOff);
    }
    screenKept = false;
    Change("", COLOURS_RESET);
    Change(AUTOWRAP_OFF, AUTOWRAP_ON);
    Change(CURSOR_HIDE, CURSOR_SHOW);
    // On the undo stack, so every way out (exit, signal, crash, Ctrl+Z,
    // a shell escape) turns the reports off again.
    if (mouseReporting) Change(MOUSE_ON, MOUSE_OFF);
    if (pictures == PICTURES_KITTY) {
        // Newest on the stack, so undone first, while on the full screen.
        Change("", PassThrough(KittyDelete(KITTY_IMAGE_ID), passthrough));
    }
    kittyShown = sixelShown = false;
    HoldStderr();
    QuerySize();
    OpenOutput();
    DropOutput();
    frameWaiting = false;
    shownLayout = TermLayout();
    return true;
}

// A descriptor of the terminal that never blocks, shared with no one else.
void OpenOutput() {
    if (outFd != STDOUT_FILENO) {
        return;
    }
    const char* name = ttyname(STDOUT_FILENO);
    int fd = name != nullptr ? open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
    if (fd >= 0 && isatty(fd)) {
        outFd = fd;
        return;
    }
    if (fd >= 0) {
        close(fd);
    }
    int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK) &&
        fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) == 0) {
        outFlagsChanged = flags;
    }
}

void CloseOutput() {
    if (outFd != STDOUT_FILENO) {
        close(outFd);
        outFd = STDOUT_FILENO;
    }
}

// Forgets the queued bytes; those cut off are ended by the undo's CAN.
void DropOutput() {
    outQueue.clear();
    outSent = 0;
}

// Writes what the terminal takes now; true when nothing is left queued.
bool FlushOutput() {
    while (outSent < outQueue.size()) {
        ssize_t n = write(outFd, outQueue.data() + outSent, outQueue.size() - outSent);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN) {
                DropOutput();  // the terminal is gone
                outCut = false;
            }
            break;
        }
        outSent += static_cast<size_t>(n);
        outCut = true;
    }
    if (outSent < outQueue.size()) {
        return false;
    }
    DropOutput();
    outCut = false;
    return true;
}

// A picture frame in pixels: blanks its cells in *want and sets *after to
// the image to send over them. Any other frame: *want stays, and *before
// deletes a kitty image still shown.
void DrawPixelPicture(const FrameCopy& frame, TermLayout* want, std::string* before,
                      std::string* after) {
    PicturePlacement place;
    // A layout without a picture (a terminal too small) is drawn as cells.
    bool pixels = pictures != PICTURES_BLOCKS && frame.kind == FRAME_PICTURE &&
                  want->pictureWidth > 0 &&
                  PlacePicture(termColumns, termRows, cellWidth, cellHeight,
                               pictures == PICTURES_SIXEL, &place);
    if (!pixels) {
        if (kittyShown) {
            *before = PassThrough(KittyDelete(KITTY_IMAGE_ID), passthrough);
            kittyShown = false;
        }
        if (sixelShown) {
            shownLayout = TermLayout();  // a full redraw wipes it
            sixelShown = false;
        }
        return;
    }
    TermCell blank;
    blank.fg = TextColourRgb(7);
    std::fill(want->cells.begin(), want->cells.end(), blank);
    want->cursorVisible = false;
    if (pictures == PICTURES_KITTY) {
        *after = KittyPicture(frame.pixels.data(), frame.palette.data(), place, KITTY_IMAGE_ID);
        kittyShown = !after->empty();
    } else {
        *after = SixelPicture(frame.pixels.data(), frame.palette.data(), place);
        sixelShown = !after->empty();
    }
    // The picture's cursor move goes to the terminal outside with it: the
    // multiplexer does not move that cursor for a sequence it passes on.
    if (passthrough != PASSTHROUGH_NONE && !after->empty()) {
        *after = PassThrough(CURSOR_SAVE + *after + CURSOR_RESTORE, passthrough);
    }
}

// Draws the newest frame once the terminal has taken the last one.
void Redraw() {
    if (suspended) {
        return;
    }
    int64_t now = HostNowMs();
    if (!FlushOutput() || now - lastFrameMs < FRAME_INTERVAL_MS) {
        frameWaiting = true;
        return;
    }
    frameWaiting = false;
    lastFrameMs = now;
    TermLayout want;
    LayoutTerminal(ShownFrame(), termColumns, termRows, &want, minimumRows);
    std::string before, after;
    DrawPixelPicture(ShownFrame(), &want, &before, &after);
    outQueue = before + DrawTerminal(want, &shownLayout, colours) + after;
    FlushOutput();
}

// Moves queued output on; called whenever the terminal may take more or a
// waiting frame may be due.
void PumpOutput() {
    if (FlushOutput() && frameWaiting) {
        Redraw();
    }
}

// How long until a waiting frame may be drawn; -1 none waits.
int FrameDueMs() {
    if (!frameWaiting || !outQueue.empty() || suspended) {
        return -1;
    }
    return static_cast<int>(std::max<int64_t>(lastFrameMs + FRAME_INTERVAL_MS - HostNowMs(), 0));
}

// Reads what the terminal writes as input; false on end of file or error.
bool ReadInput(std::vector<std::string>* keys) {
    char buffer[READ_CHUNK];
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
        std::string_view input(buffer, static_cast<size_t>(n));
        if (!probeSent) {
            DecodeTerminalInput(&decoder, input, HostNowMs(), keys);
            return true;
        }
        std::string typed;
        DecodeProbeInput(&probe, input, HostNowMs(), &typed);
        DecodeTerminalInput(&decoder, typed, HostNowMs(), keys);
        return true;
    }
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

// Lets bytes held for a late answer go on to the key decoder once due.
void TimeOutInput(std::vector<std::string>* keys) {
    std::string typed;
    DecodeProbeInput(&probe, "", HostNowMs(), &typed);
    DecodeTerminalInput(&decoder, typed, HostNowMs(), keys);
}

// Asks the terminal what it shows (see pictures.h) and chooses; keys typed
// meanwhile are queued.
void ChoosePictureProtocol(Pictures asked) {
    const char* term = std::getenv("TERM");
    const char* tmux = std::getenv("TMUX");
    const char* sty = std::getenv("STY");
    StartPictureProbe(&probe, HostNowMs());
    probeSent = ShouldProbePictures(asked, term, tmux, sty);
    passthrough = MultiplexerPassthrough(tmux, sty);
    if (probeSent) {
        WriteAll(PictureProbeQueries(passthrough));
        std::vector<std::string> keys;
        while (!probe.done) {
            pollfd in = {STDIN_FILENO, POLLIN, 0};
            int wait = PictureProbeWaitMs(probe, HostNowMs());
            if (poll(&in, 1, wait) > 0 && (in.revents & POLLIN)) {
                if (!ReadInput(&keys)) {
                    break;
                }
            } else {
                TimeOutInput(&keys);
            }
        }
        keyQueue.insert(keyQueue.end(), keys.begin(), keys.end());
    }
    probe.done = true;
    pictures = ChoosePictures(asked, InsideMultiplexer(term, tmux, sty), probe);
    if (pixelWidth < termColumns || pixelHeight < termRows) {
        PictureCellSize(termColumns, termRows, 0, 0, probe, &cellWidth, &cellHeight);
    }
    if (pictures == PICTURES_KITTY) {
        Change("", PassThrough(KittyDelete(KITTY_IMAGE_ID), passthrough));
    }
}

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
        // Drawn whole, after whatever is still on its way.
        shownLayout = TermLayout();
        Redraw();
    }
}

}  // namespace

bool OpenTerminalPresenter(const HostOptions& options, std::string* error) {
    if (opened) {
        return true;
    }
    const char* held = std::getenv(HELD_SCREEN_VARIABLE);
    screenOfParent = held != nullptr && std::strcmp(held, "1") == 0;
    unsetenv(HELD_SCREEN_VARIABLE);  // not for programs this one runs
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
    mouseReporting = options.mouse;
    minimumRows = options.minimumRows;
    InstallHostSignals();
    SetCrashRestore(UndoAll);
    pictures = PICTURES_BLOCKS;
    if (!EnterFullScreen(error)) {
        return false;
    }
    opened = true;
    suspended = false;
    decoder = TerminalDecoder();
    keyQueue.clear();
    ChoosePictureProtocol(options.pictures);
    return true;
}

void CloseTerminalPresenter() {
    if (!opened) {
        return;
    }
    DropOutput();
    UndoAll();
    CloseOutput();
    SetCrashRestore(nullptr);
    RemoveHostSignals();
    opened = false;
}

void SuspendTerminalPresenter(bool keepScreen) {
    if (!opened || suspended) {
        return;
    }
    DropOutput();
    // The alternate screen is the first change; a child draws on it.
    screenKept = keepScreen && !screenOfParent && undoCount > 0;
    UndoDownTo(screenKept ? 1 : 0);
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

void RepaintTerminal() {
    shownLayout = TermLayout();
    Redraw();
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
        int answerWait = PictureProbeWaitMs(probe, now);
        if (answerWait >= 0 && (escWait < 0 || answerWait < escWait)) {
            escWait = answerWait;
        }
        if (escWait >= 0 && escWait < wait) {
            wait = escWait;
        }
        if (now >= deadline && escWait != 0) {
            // Time is up; one last look without waiting.
            wait = 0;
        }
        int due = FrameDueMs();
        if (due == 0) {
            PumpOutput();
            due = FrameDueMs();
        }
        if (due >= 0 && due < wait) {
            wait = due;
        }
        bool writing = !suspended && !outQueue.empty();
        pollfd fds[3] = {{suspended ? -1 : STDIN_FILENO, POLLIN, 0},
                         {HostSignalFd(), POLLIN, 0},
                         {writing ? outFd : -1, POLLOUT, 0}};
        int ready = poll(fds, 3, wait);
        if (ready > 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            PumpOutput();
        }
        std::vector<std::string> keys;
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            if (!ReadInput(&keys)) {
                HostQuit(SIGHUP);  // the terminal went away
                return false;
            }
        } else {
            TimeOutInput(&keys);
        }
        // Keys typed at the too-small message were typed blind: dropped.
        // Ctrl+C still ends the program, as a signal.
        if (!TerminalTooSmall(ShownFrame(), termColumns, termRows, minimumRows)) {
            keyQueue.insert(keyQueue.end(), keys.begin(), keys.end());
        }
        if (keyQueue.empty() && HostNowMs() >= deadline && decoder.pending.empty() &&
            probe.pending.empty()) {
            HandleSignals();
            return false;
        }
        if (keyQueue.empty() && wait == 0 && HostNowMs() >= deadline &&
            (TerminalDecoderWaitMs(decoder, HostNowMs()) > 0 ||
             PictureProbeWaitMs(probe, HostNowMs()) > 0)) {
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

Pictures TerminalPictures() {
    return opened ? pictures : PICTURES_BLOCKS;
}

}  // namespace host
