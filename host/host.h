// host: shows the emulated PC on Linux, for both programs.
//
// A program hands the host one frame of its emulated display at a time (a
// text-cell screen or an indexed 320x200 picture with its 6-bit palette) and
// asks for keys as DOS key text. The host picks a presenter (an SDL2 window
// or an ncursesw terminal), owns the audio device, and restores the terminal
// on every way out. Nothing here knows about the game or the reader.
//
// Keys arrive as DOS key text: one byte for an ordinary key (typed Unicode
// mapped to code page 437, so a typed a-umlaut is 0x84), or two bytes, 0 and
// the scan code, for an extended key (arrows, Home/End, PgUp/PgDn, Ins/Del,
// F1-F12, Alt+letter, Ctrl+Left/Right); host/keys.h has the scan codes and
// the translation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

enum DisplayKind { DISPLAY_AUTO, DISPLAY_WINDOW, DISPLAY_TERMINAL };
// The --display choices of both programs, in DisplayKind's order.
const char* const DISPLAY_CHOICES = "auto|window|terminal";

// How a terminal shows pictures: asked of the terminal (auto), or in pixels
// by the kitty graphics protocol or sixel, or as half-block cells.
enum Pictures { PICTURES_AUTO, PICTURES_KITTY, PICTURES_SIXEL, PICTURES_BLOCKS };
// Their names for --pictures and TAVARIX_PICTURES, in Pictures' order.
const char* const PICTURES_CHOICES = "auto|kitty|sixel|blocks";

enum FrameKind {
    FRAME_TEXT,     // cells: columns x rows of (CP437 character, attribute)
    FRAME_PICTURE,  // pixels: 320x200 indexes into a 256-entry 6-bit palette
    FRAME_BLANK     // a black screen (the transient 640x480 16-colour mode)
};

const int PICTURE_WIDTH = 320;
const int PICTURE_HEIGHT = 200;
const int PICTURE_TEXT_COLUMNS = 40;
const int PICTURE_TEXT_ROWS = 25;

struct Frame {
    FrameKind kind = FRAME_TEXT;
    // FRAME_TEXT
    int columns = 80;
    int rows = 25;
    int fontHeight = 16;             // 16 for 25-row text, 8 for 50 rows and more
    const uint8_t* cells = nullptr;  // columns * rows * 2 bytes, row-major
    bool cursorVisible = false;
    int cursorColumn = 0;  // from 0
    int cursorRow = 0;     // from 0
    // FRAME_PICTURE
    const uint8_t* pixels = nullptr;   // 320 * 200 bytes
    const uint8_t* palette = nullptr;  // 256 * 3 bytes, each 0..63
    // Text printed over the picture, or null: 40 x 25 cells of (CP437
    // character, palette index of its ink), character 0 where none lies.
    // The pixels hold it drawn already (8x8 glyphs on colour 0), as the
    // window shows it; the terminal draws these cells as characters.
    const uint8_t* pictureText = nullptr;
};

struct HostOptions {
    DisplayKind display = DISPLAY_AUTO;
    bool fullscreen = false;
    const char* title = "";
    // Clicks of the left button and the wheel arrive as mouse key texts
    // (MouseKeyText of host/keys.h).
    bool mouse = false;
    // For the terminal: from ResolvePictures.
    Pictures pictures = PICTURES_AUTO;
    // The fewest terminal rows the program's screens fit in; a smaller
    // terminal shows a message instead, and keys typed meanwhile are
    // discarded. The fewest columns are always 80 (a wider text frame: its
    // width).
    int minimumRows = 0;
};

// "auto", "kitty", "sixel" or "blocks"; false for anything else.
bool ParsePictures(std::string_view text, Pictures* pictures);
const char* PicturesName(Pictures pictures);
// The choice from the command line's --pictures (null when not given), else
// from $TAVARIX_PICTURES (null when unset), else auto; false and a message
// for a value that is none of the four.
bool ResolvePictures(const char* option, const char* environment, Pictures* pictures,
                     std::string* error);

// Opens the presenter. On failure returns false and sets *error to a message
// that says what is missing (no display, no terminal, ...).
bool OpenHost(const HostOptions& options, std::string* error);
// The kind that OpenHost chose (never DISPLAY_AUTO once open).
DisplayKind HostDisplayKind();
// How the terminal presenter shows pictures (never PICTURES_AUTO while it
// is open; PICTURES_BLOCKS otherwise).
Pictures HostPictures();
// Restores the terminal / closes the window. Safe to call more than once.
void CloseHost();

// Gives up the screen for a while (a child program runs in the terminal) and
// takes it back. The window presenter keeps its window.
void SuspendHost();
void ResumeHost();
// SuspendHost for a child program that takes the terminal itself: the
// terminal stays on the full screen's alternate screen, and the child
// (told by HELD_SCREEN_VARIABLE in its environment, which this sets until
// ResumeHost) draws and prints there too, so that none of its lines are
// left on the user's screen when this program ends.
void SuspendHostForChild();
const char* const HELD_SCREEN_VARIABLE = "TAVX_HELD_SCREEN";

// Shows the frame; a no-op when it equals the frame last shown and nothing
// (a resize, an expose) asks for a redraw.
void PresentFrame(const Frame& frame);

// Draws the whole screen again from the frame last shown (Ctrl+L): the
// terminal is cleared and redrawn, forgetting what was believed to be on
// it; the window, which always knows, ignores it.
void RepaintScreen();

// Waits up to timeoutMs (0: just look, never busy-waits longer) for a key.
// Returns true and sets *key to its DOS key text, or false on timeout.
// While waiting it keeps the display alive (resize, expose, blink).
bool ReadHostKey(int timeoutMs, std::string* key);

// Called, from ReadHostKey or PresentFrame (never from a signal handler),
// when the user closed the window or a termination signal arrived. It should
// clean up and end the program; if it returns, or none is set, the host
// restores the display and exits with status 0 (window) or 128 + signal.
void SetHostQuitHandler(void (*handler)());

// The way out, for a program's own clean-up. HoldHostSignals blocks, for
// good, every signal that could end the process from outside: a clean-up
// calls it first, so that no second signal ends the process halfway. The
// crash clean-up runs in the crash handler before the terminal is
// restored; it must be async-signal-safe (unlink, rmdir, ... on names
// kept ready in fixed buffers). IgnoreFileSizeSignal makes a write past
// the file size limit fail with EFBIG instead of ending the process.
void HoldHostSignals();
void SetHostCrashCleanUp(void (*cleanUp)());
void IgnoreFileSizeSignal();

// Waits for a child program (run while the host is suspended) to end and
// returns its wait status. A termination signal that arrives meanwhile is
// passed on to the child, and once it has gone the quit path runs (this
// does not return then).
int WaitHostChild(int pid);

// Audio output: the device calls pull from its own thread for `frames` mono
// float samples (-1..1) at *deviceRate; LockHostAudio and UnlockHostAudio
// guard state the callback shares (they do nothing while no device is
// open). Returns false (and says so once on standard error) when no device
// opens; the program goes on.
bool OpenHostAudio(void (*pull)(float* out, int frames, int deviceRate, void* user), void* user,
                   int* deviceRate);
void LockHostAudio();
void UnlockHostAudio();
void CloseHostAudio();

// Writes the frame as a PNG: pictures at 320x200 through their palette,
// text at 9 (or 8) by font-height pixels per cell. Returns false on failure.
bool SaveFramePng(const Frame& frame, const char* path);

// The terminal's size while the terminal presenter is open (it follows
// resizes), 0 otherwise. A program that lays out more rows than the terminal
// has sizes its layout by this; the presenter shows only the rows that fit.
int HostTerminalRows();
int HostTerminalColumns();

// The console font's 256 CP437 glyphs for a height of 8 or 16: 8 pixels
// wide, one byte a row with bit 7 leftmost, `height` bytes a glyph. Loaded
// on first use from the system's console fonts (the folder of the
// console-data package, or $TAVX_CONSOLE_FONTS); never null (without fonts,
// boxes, said once on standard error: call it before OpenHost to keep that
// message off a terminal's full screen).
const uint8_t* HostFontGlyphs(int height);

// Notes on the presenters:
// - SuspendHost on the terminal leaves the full screen (the ordinary screen,
//   cooked mode, cursor shown) so that the program may print there or run a
//   child; ResumeHost takes it back and redraws. Both nest no deeper than
//   one and are no-ops for the window.
// - Signals: SIGINT, SIGTERM, SIGHUP and every other signal whose default
//   ends the process call the quit handler from the next ReadHostKey or
//   PresentFrame; crash signals run the crash clean-up, restore the
//   terminal and re-raise.

}  // namespace host
