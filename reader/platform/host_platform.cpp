// The host platform: the reader's screen shown by the host's presenter, its
// keys read from the host, the wall clock and the process's standard output.
//
// The presenter opens only when the screen is first shown (a mode switch, a
// dialog, a key read), so the banner and the progress messages stay on the
// terminal's ordinary screen. Output written while the terminal presenter
// has the screen suspends it first. Going back to 80x25 gives the terminal
// up and, when standard output is a terminal, clears it, so the farewell
// lines stand at the top of a cleared screen, as after a DOS mode switch.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/options.h"
#include "reader/platform/machine.h"
#include "reader/platform/platform.h"

namespace quilview {

using namespace host;

namespace {

enum HostState { HOST_CLOSED, HOST_SHOWN, HOST_SUSPENDED };

const int POLL_MS = 10;
const int WAIT_MS = 50;
const int FONT_HEIGHT_25_ROWS = 16;
const int FONT_HEIGHT_SMALL = 8;  // 43 rows and more: the 8x8 font
// Cursor home, erase the whole display.
const char* const CLEAR_TERMINAL = "\x1B[H\x1B[2J";

HostState state = HOST_CLOSED;

void Open() {
    if (state == HOST_SHOWN) return;
    if (state == HOST_SUSPENDED) {
        ResumeHost();
        state = HOST_SHOWN;
        return;
    }
    HostOptions options;
    options.display = displayChoice;
    options.title = "Quilview";
    options.minimumRows = MIN_SCREEN_ROWS;
    options.mouse = true;
    // Text only: a terminal is not asked about pictures, nor waited for.
    options.pictures = PICTURES_BLOCKS;
    std::string error;
    std::fflush(stdout);
    if (!OpenHost(options, &error)) {
        std::fprintf(stderr, "quilview: %s\n", error.c_str());
        std::exit(1);
    }
    state = HOST_SHOWN;
}

bool InTerminal() {
    return state != HOST_CLOSED && HostDisplayKind() == DISPLAY_TERMINAL;
}

void Present() {
    Frame frame;
    frame.kind = FRAME_TEXT;
    frame.columns = screenWidth;
    frame.rows = screenRows;
    frame.fontHeight = screenRows > 25 ? FONT_HEIGHT_SMALL : FONT_HEIGHT_25_ROWS;
    frame.cells = screenCells;
    PresentFrame(frame);
}

int AvailableRows() {
    return InTerminal() ? HostTerminalRows() : 0;
}

bool CanShow(int columns, int rows) {
    if (columns == 80 && (rows == 25 || rows == 50)) return true;
    Open();
    if (!InTerminal()) return true;
    return HostTerminalColumns() >= columns && HostTerminalRows() >= rows;
}

void ModeChanging(int columns, int rows) {
    if (columns != 80 || rows != 25 || state != HOST_SHOWN || !InTerminal()) return;
    SuspendHost();
    state = HOST_SUSPENDED;
    if (isatty(STDOUT_FILENO)) {
        std::fputs(CLEAR_TERMINAL, stdout);
        std::fflush(stdout);
    }
}

bool PollKey(std::string* key) {
    return ReadHostKey(POLL_MS, key);
}

bool WaitKey(std::string* key) {
    return ReadHostKey(WAIT_MS, key);
}

void Sleep(int milliseconds) {
    if (milliseconds <= 0) return;
    timespec wait = {milliseconds / 1000, long(milliseconds % 1000) * 1000000L};
    // Only a signal cuts the wait short; a bad length (EINVAL) would fail
    // again on every retry.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

void Write(const char* text) {
    if (state == HOST_SHOWN && InTerminal()) {
        SuspendHost();
        state = HOST_SUSPENDED;
    }
    std::fputs(text, stdout);
}

void Flush() {
    std::fflush(stdout);
}

// Messages name files, whose names may hold anything.
void WriteError(const char* text) {
    std::fflush(stdout);
    std::fputs(PrintableText(text, true).c_str(), stderr);
}

void End() {
    if (state != HOST_CLOSED) CloseHost();
    state = HOST_CLOSED;
    std::fflush(stdout);
}

// The terminal presenter reads keys from standard input; once a pipe or a
// file there has given the document, the controlling terminal takes its
// place, as pagers do. It is opened before the load, so that a missing one
// is told before a long pipe is read.
int terminalForKeys = -1;

void TerminalInput() {
    if (terminalForKeys < 0) return;
    dup2(terminalForKeys, STDIN_FILENO);
    close(terminalForKeys);
    terminalForKeys = -1;
}

}  // namespace

bool PrepareTerminalInput() {
    // Only the host platform's keys come from a terminal.
    if (hooks.terminalInput != TerminalInput || isatty(STDIN_FILENO)) return true;
    if (terminalForKeys < 0) terminalForKeys = open("/dev/tty", O_RDONLY | O_CLOEXEC);
    if (terminalForKeys >= 0) return true;
    // Without a terminal only a window can take keys.
    bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    return displayChoice == DISPLAY_WINDOW || (displayChoice == DISPLAY_AUTO && display);
}

void UseHostPlatform() {
    hooks = {
        .open = Open,
        .present = Present,
        .availableRows = AvailableRows,
        .canShow = CanShow,
        .modeChanging = ModeChanging,
        .pollKey = PollKey,
        .waitKey = WaitKey,
        .delay = Sleep,
        .write = Write,
        .flush = Flush,
        .writeError = WriteError,
        .end = End,
        .terminalInput = TerminalInput,
    };
    ResetMachine();
    ResetKeyboard();
}

}  // namespace quilview
