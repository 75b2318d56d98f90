// The terminal presenter: the emulated screen in a text terminal.
//
// Its files: undo.cpp (the undo stack of terminal changes, standard error
// held, signals), output.cpp (bytes written without blocking, the newest
// frame drawn), size.cpp (size and resize), picture_modes.cpp (pictures in
// pixels), input.cpp (keys), cells.cpp and draw.cpp (layout and drawing
// as pure functions), decoder.cpp (key bytes to DOS key text).
//
// Entering the full screen takes raw input, the alternate screen
// (terminfo smcup/rmcup), autowrap off (DECAWM ESC [ ? 7 l), the cursor
// hidden (ESC [ ? 25 l) and the colours (SGR 0), each undone on every way
// out.
//
// A program run by another with the screen held (SuspendHostForChild, the
// game showing its help) finds HELD_SCREEN_VARIABLE set and leaves the
// alternate screen alone: it is the parent's, and what this program prints
// after its full screen (the reader's farewell) stays there and goes when
// the parent leaves it.
//
// Colour depth comes from $COLORTERM and terminfo (RGB flag, colors).
#include "host/terminal/terminal.h"

#include <cstdlib>
#include <cstring>

// ncurses' terminfo layer; its macros (lines, columns, ...) are not wanted.
#include <curses.h>
#include <term.h>
#undef lines
#undef columns

#include "host/signals.h"
#include "host/terminal/state.h"

namespace host {

TerminalState tty;

namespace {

const char* const AUTOWRAP_OFF = "\x1b[?7l";
const char* const AUTOWRAP_ON = "\x1b[?7h";
const char* const CURSOR_HIDE = "\x1b[?25l";
const char* const CURSOR_SHOW = "\x1b[?25h";
// Button presses and releases (1000) reported in the SGR form (1006), which
// has no limit on the column and row.
const char* const MOUSE_ON = "\x1b[?1000h\x1b[?1006h";
const char* const MOUSE_OFF = "\x1b[?1006l\x1b[?1000l";
const char* const COLOURS_RESET = "\x1b[0m";

bool OpenTerminal(const HostOptions& options, std::string* error) {
    if (tty.opened) {
        return true;
    }
    const char* held = std::getenv(HELD_SCREEN_VARIABLE);
    tty.screenOfParent = held != nullptr && std::strcmp(held, "1") == 0;
    unsetenv(HELD_SCREEN_VARIABLE);  // not for programs this one runs
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) == OK) {
        const char* smcup = tigetstr("smcup");
        const char* rmcup = tigetstr("rmcup");
        if (smcup != nullptr && smcup != reinterpret_cast<char*>(-1) && rmcup != nullptr &&
            rmcup != reinterpret_cast<char*>(-1) && std::strlen(rmcup) < MAX_UNDO_BYTES) {
            tty.altScreenOn = smcup;
            tty.altScreenOff = rmcup;
        }
        int rgb = tigetflag("RGB");
        int count = tigetnum("colors");
        tty.colours = ChooseTerminalColours(std::getenv("COLORTERM"), rgb > 0, count);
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
        tty.colours = ChooseTerminalColours(std::getenv("COLORTERM"), false, 8);
    }
    tty.mouseReporting = options.mouse;
    tty.minimumRows = options.minimumRows;
    InstallHostSignals();
    SetCrashRestore(UndoAll);
    tty.pictures = PICTURES_BLOCKS;
    if (!EnterFullScreen(error)) {
        return false;
    }
    tty.opened = true;
    tty.suspended = false;
    tty.decoder = TerminalDecoder();
    tty.keyQueue.clear();
    ChoosePictureProtocol(options.pictures);
    return true;
}

void CloseTerminal() {
    if (!tty.opened) {
        return;
    }
    DropOutput();
    UndoAll();
    CloseOutput();
    SetCrashRestore(nullptr);
    RemoveHostSignals();
    tty.opened = false;
}

void SuspendTerminal(bool keepScreen) {
    if (tty.opened && keepScreen) {
        // The child is told to draw on this program's screen.
        setenv(HELD_SCREEN_VARIABLE, "1", 1);
    }
    if (!tty.opened || tty.suspended) {
        return;
    }
    DropOutput();
    // The alternate screen is the first change; a child draws on it.
    tty.screenKept = keepScreen && !tty.screenOfParent && UndoDepth() > 0;
    UndoDownTo(tty.screenKept ? 1 : 0);
    tty.suspended = true;
    // A child program the caller waits for would otherwise be stopped by
    // Ctrl+Z alone, this process running on and the shell never getting the
    // terminal back.
    LetStopSignalStop(true);
}

void ResumeTerminal() {
    if (!tty.opened || !tty.suspended) {
        return;
    }
    std::string error;
    if (EnterFullScreen(&error)) {
        LetStopSignalStop(false);
        tty.suspended = false;
        Redraw();
    }
}

void PresentTerminal() {
    HandleSignals();
    Redraw();
}

// Ctrl+L: everything cleared and drawn again from the frame.
void RepaintTerminal() {
    if (!tty.opened || tty.suspended) {
        return;
    }
    tty.shownLayout = TermLayout();
    tty.sixelShown = false;
    Redraw();
}

Pictures TerminalPictures() {
    return tty.opened ? tty.pictures : PICTURES_BLOCKS;
}

bool TerminalUsable(std::string* why) {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        return true;
    }
    *why = "standard input and output are not a terminal";
    return false;
}

}  // namespace

bool EnterFullScreen(std::string* error) {
    if (!SetRawInput(error)) {
        return false;
    }
    // The alternate screen, unless a parent holds it for this program, or
    // it is still up from a suspend for a child.
    if (!tty.screenOfParent && !tty.screenKept) {
        Change(tty.altScreenOn, tty.altScreenOff);
    }
    tty.screenKept = false;
    Change("", COLOURS_RESET);
    Change(AUTOWRAP_OFF, AUTOWRAP_ON);
    Change(CURSOR_HIDE, CURSOR_SHOW);
    // On the undo stack, so every way out (exit, signal, crash, Ctrl+Z,
    // a shell escape) turns the reports off again.
    if (tty.mouseReporting) Change(MOUSE_ON, MOUSE_OFF);
    if (tty.pictures == PICTURES_KITTY) {
        // Newest on the stack, so undone first, while on the full screen.
        Change("", PassThrough(KittyDelete(KITTY_IMAGE_ID), tty.passthrough));
    }
    tty.kittyShown = tty.sixelShown = false;
    HoldStderr();
    QuerySize();
    OpenOutput();
    DropOutput();
    tty.frameWaiting = false;
    tty.shownLayout = TermLayout();
    return true;
}

const Presenter TERMINAL_PRESENTER = {
    .kind = DISPLAY_TERMINAL,
    .usable = TerminalUsable,
    .unusableAsked = "standard input and output must be a terminal for --display terminal",
    .failedAsked = "",
    .failedAuto = nullptr,
    .open = OpenTerminal,
    .close = CloseTerminal,
    .present = PresentTerminal,
    .readKey = ReadTerminalKey,
    .suspend = SuspendTerminal,
    .resume = ResumeTerminal,
    .repaint = RepaintTerminal,
    .rows = TerminalRows,
    .columns = TerminalColumns,
    .pictures = TerminalPictures,
};

}  // namespace host
