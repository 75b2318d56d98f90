// The reader's platform operations: the PC the reader's code believes it
// runs on. The colour text video memory (cells of character and attribute)
// with the BIOS's record of the mode, the keyboard buffer read byte by
// byte, a delay and standard output.
//
// Two sets of hooks drive it: the host platform (host_platform.cpp: the
// host's presenter, keys and the wall clock), installed by main(), and the
// test platform (test_platform.h: scripted keys and captures).
#pragma once

#include <cstdint>

#include "host/host.h"
#include "host/keys.h"

namespace quilview {

// ---- Video memory and modes ------------------------------------------------

// Enough cells for the largest mode, 132 x 60.
const int MAX_SCREEN_COLUMNS = 132;
const int MAX_SCREEN_ROWS = 60;
const int SCREEN_CELL_BYTES = MAX_SCREEN_COLUMNS * MAX_SCREEN_ROWS * 2;
// The fewest rows a shortened layout is given, whatever the terminal has.
const int MIN_SCREEN_ROWS = 10;
const uint8_t BLANK_ATTRIBUTE = 0x07;

// Row-major cells of (CP437 character, attribute): cell (x, y) lies at byte
// (y * screenWidth + x) * 2. Whatever is here is what the presenter shows.
extern uint8_t screenCells[SCREEN_CELL_BYTES];
extern int32_t screenWidth;  // columns of the current mode, initially 80
extern int32_t screenRows;   // rows shown, initially 25

// Sets one of the text modes 80x25, 80x50, 80x60, 132x43 and 132x60 and
// blanks every cell to (space, 0x07). The larger three only where the
// presenter can show them (always in a window; in a terminal that has room).
// In a terminal with fewer rows than the mode, the mode gets the terminal's
// rows (at least MIN_SCREEN_ROWS). Returns false, changing nothing, for any
// other pair.
bool SwitchVideoMode(int columns, int rows);
// Opens the presenter when it is not up yet and brings screenRows in line
// with the rows it shows, so that what is drawn next is laid out on them.
void FitScreenToDisplay();
// True once after the rows shown changed (the terminal was resized); the
// caller redraws. The cells keep their bytes; new rows hold old bytes.
bool TakeScreenResize();

// ---- Keyboard --------------------------------------------------------------

// A key is waiting. Shows the screen first; waits a few milliseconds when
// there is none, so that a polling loop costs no CPU.
bool KeyPressed();
// Drops the keys typed so far, those read and those the host has waiting,
// without showing the screen: a key typed once something new is on the
// screen is never taken for one typed ahead of it.
void DropTypedKeys();
// The next byte of keyboard input, waiting for it, without echo. An
// extended key comes as 0 and then its scan code (SCAN_* of host/keys.h).
uint8_t ReadKey();

// Ctrl+L: the display drawn whole again from the cells, whatever was
// written over it behind the reader's back.
void RepaintDisplay();

// The mouse event of the last mouse key (0 and SCAN_MOUSE) read.
struct MouseInput {
    uint8_t event;  // host::MouseEvent
    uint8_t column;
    uint8_t row;
};
MouseInput LastMouseInput();

// ---- Time and standard output ----------------------------------------------

// Waits; keys typed meanwhile stay in the keyboard buffer.
void Delay(int milliseconds);
// Standard output is the terminal's ordinary screen: the full-screen layout
// gives it up before anything is written there.
void WriteOutput(const char* text);
void FlushOutput();
// Standard error, for the command line's complaints.
void WriteErrorOutput(const char* text);

// ---- Standard input as the document (standard_input.cpp) -------------------

// `path` names standard input: "-", /dev/stdin, /proc/self/fd/0 and the
// like.
bool NamesStandardInput(const char* path);
// It does, and that is something read only once: a pipe, a FIFO, a
// terminal.
bool IsPipedInput(const char* path);

struct PipeLimits {
    size_t maxBytes;
    int64_t maxLines;  // line feeds
};
struct PipedInput {
    char* data;  // malloc'd, the caller frees it
    size_t size;
    int64_t lines;
};
enum PipeOutcome {
    PIPE_READ,
    PIPE_TOO_LARGE,
    PIPE_TOO_MANY_LINES,
    PIPE_NO_MEMORY,
    PIPE_READ_ERROR
};
// Reads standard input to its end; progress(bytes so far) is called at
// least every half second while it comes. Past a limit it stops at once
// and frees what it read; *input is then empty.
PipeOutcome ReadPipedInput(const PipeLimits& limits, void (*progress)(int64_t bytes),
                           PipedInput* input);

// ---- Start and end ---------------------------------------------------------

// The presenter to open when the screen is first shown.
void SetDisplayChoice(host::DisplayKind display);
// Before a document is read: when standard input is not a terminal, the
// controlling terminal is opened for the keys; false when there is none and
// the keys would have to come from the terminal (no window to take them).
bool PrepareTerminalInput();
// After the load: keys come from the terminal opened by
// PrepareTerminalInput, in place of standard input.
void TakeTerminalAsInput();
// Gives the display back (restores the terminal, closes the window).
void EndPlatform();
// Installs the host platform (main() does, before anything else).
void UseHostPlatform();

}  // namespace quilview
