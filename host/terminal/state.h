// What the terminal presenter's files share: its state and the steps each
// file gives the others. Private to host/terminal.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/pictures/pictures.h"
#include "host/presenter.h"
#include "host/terminal/cells.h"
#include "host/terminal/decoder.h"

namespace host {

const int MAX_UNDO_BYTES = 64;
const int FRAME_INTERVAL_MS = 33;
const char CANCEL_SEQUENCE = '\x18';

struct TerminalState {
    bool opened = false;
    bool mouseReporting = false;
    int minimumRows = 0;
    // The alternate screen is the parent program's (it runs this one with
    // the screen held); or ours, kept up while a child runs.
    bool screenOfParent = false;
    bool screenKept = false;
    bool suspended = false;
    TerminalColours colours = COLOURS_16;
    Pictures pictures = PICTURES_BLOCKS;
    Pictures askedPictures = PICTURES_AUTO;
    bool multiplexer = false;
    bool kittyDeleteOnUndo = false;  // the undo stack deletes the kitty image
    const char* choiceLog = nullptr;
    PictureProbe probe;
    Passthrough passthrough = PASSTHROUGH_NONE;
    // Whether the terminal was asked anything: only then can answers come.
    bool probeSent = false;
    int cellWidth = DEFAULT_CELL_WIDTH;
    int cellHeight = DEFAULT_CELL_HEIGHT;
    // The window size ioctl's pixel fields, 0 when the terminal leaves
    // them out.
    int pixelWidth = 0;
    int pixelHeight = 0;
    // What of a picture in pixels is on the screen.
    bool kittyShown = false;
    bool sixelShown = false;
    int termColumns = 80;
    int termRows = 24;
    TermLayout shownLayout;
    // The non-blocking output: the descriptor, whether its flags were
    // changed (standard output's, restored by the undo), the queued bytes
    // and how many of them are out, and whether a newer frame waits.
    int outFd = STDOUT_FILENO;
    volatile int outFlagsChanged = -1;  // the flags to put back, -1 none
    std::string outQueue;
    size_t outSent = 0;
    volatile bool outCut = false;  // a frame is partly written
    bool frameWaiting = false;
    // Where the sixel image in outQueue begins, npos none (or one wrapped
    // for a multiplexer, which is never cut).
    size_t outSixelAt = std::string::npos;
    int64_t lastFrameMs = 0;
    TerminalDecoder decoder;
    std::deque<std::string> keyQueue;
    std::string altScreenOn = "\x1b[?1049h";
    std::string altScreenOff = "\x1b[?1049l";
};

extern TerminalState tty;

// undo.cpp: terminal changes and how to undo them; signals.
void WriteAllTo(int fd, const char* bytes, size_t length);
void WriteAll(const char* bytes, size_t length);
void WriteAll(const std::string& bytes);
// Writes `apply` and records `undo` for later.
void Change(const std::string& apply, const std::string& undo);
// Saves the termios (undone last) and sets raw input.
bool SetRawInput(std::string* error);
int UndoDepth();
// Undoes the changes above the first `keep` ones, then the termios.
// Async-signal-safe.
void UndoDownTo(int keep);
void UndoAll();
// Standard error held in a memory file while the full screen is up.
void HoldStderr();
void HandleSignals();

// terminal.cpp
bool EnterFullScreen(std::string* error);

// output.cpp: the queue of bytes for the terminal and the frames drawn.
void OpenOutput();
void CloseOutput();
void DropOutput();
bool FlushOutput();
void Redraw();
void PumpOutput();
int FrameDueMs();

// size.cpp
void QuerySize();
// Whether the window size ioctl's pixel fields give a cell size to believe.
bool IoctlGivesCell();
void FollowResize();
int TerminalRows();
int TerminalColumns();

// picture_modes.cpp
void DrawPixelPicture(const FrameCopy& frame, TermLayout* want, std::string* before,
                      std::string* after);
void ChoosePictureProtocol(Pictures asked);
// Chooses again when answers came late, and redraws in what they announce.
void FollowLateAnswers();

// input.cpp
// Reads what the terminal writes as input; false on end of file or error.
bool ReadInput(std::vector<std::string>* keys);
// Lets bytes held for a late answer go on to the key decoder once due.
void TimeOutInput(std::vector<std::string>* keys);
bool ReadTerminalKey(int timeoutMs, std::string* key);

}  // namespace host
