// Pictures in pixels on a terminal, as pure functions. Private to host/.
//
// Two protocols show pixels in a terminal:
//   kitty graphics  APC: ESC _ G key=value,... ; base64 payload ST (ESC \)
//                   a=T transmit and show, a=q query, a=d delete; f=100 a
//                   PNG payload; i image id, p placement id (the same pair
//                   replaces the image in place); m=1 on every chunk but
//                   the last, a chunk's payload at most 4096 bytes; C=1
//                   keeps the cursor where it is; X, Y a pixel offset in
//                   the first cell; z=-1 puts text cells over the image;
//                   q=2 asks for no answers.
//   sixel           DCS: ESC P q "1;1;W;H #n;2;r;g;b (percent) ...
//                   bands of six pixel rows, ! run-lengths, $ back to the
//                   band's start, - next band; ESC \ ends.
// Which one a terminal speaks is asked at start-up, all at once, and the
// answers (or their absence) decided within PROBE_TIMEOUT_MS:
//   ESC _ G i=31,s=1,v=1,a=q,t=d,f=24;AAAA ESC \   kitty: ESC _ G i=31;OK ST
//   ESC [ 16 t      cell size:      ESC [ 6 ; height ; width t
//   ESC [ 14 t      text area size: ESC [ 4 ; height ; width t
//   ESC [ c         DA1, answered by every terminal, so asked last: its
//                   answer ESC [ ? class ; attributes c ends the wait; an
//                   attribute 4 offers sixel.
// Keys typed meanwhile pass through to the key decoder; answers that come
// late are still taken out of the input, never seen as keys.
//
// Inside tmux or GNU screen a graphics sequence reaches the terminal outside
// only wrapped for the multiplexer to pass on:
//   tmux    ESC P tmux; <the sequence, every ESC doubled> ESC \, one
//           sequence at a time (and only with `set -g allow-passthrough on`)
//   screen  ESC P <piece> ESC \, pieces of at most SCREEN_PIECE bytes
//           (screen keeps a string of fewer than 768 bytes, and writes it out
//           as it is); a string's ESC \ would end screen's own, so the
//           sequence's ST is cut in two: its ESC ends a piece (screen keeps
//           an ESC ESC of its string as one ESC) and \ starts the next.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/host.h"

namespace host {

// How long start-up waits for the terminal's answers, all of them together.
const int PROBE_TIMEOUT_MS = 100;
// Answers that come later than that (a terminal's cold start) but within
// this long of the questions are still believed: the presenter switches to
// what they announce from the next frame on. Later ones are only taken out.
const int LATE_ANSWER_MS = 2000;

// How graphics sequences are wrapped to get through a multiplexer.
enum Passthrough { PASSTHROUGH_NONE, PASSTHROUGH_TMUX, PASSTHROUGH_SCREEN };

// Bytes of a sequence in one screen string, its ESC P and ESC \ left out.
const size_t SCREEN_PIECE = 764;

// The bytes that ask the terminal what it can show; the graphics query is
// wrapped as `how` says, the others are answered by a multiplexer itself.
std::string PictureProbeQueries(Passthrough how);

struct PictureProbe {
    int64_t startMs = 0;
    int64_t deadlineMs = 0;
    bool done = false;  // DA1 answered or the time ran out
    bool kittyAnswered = false;
    bool kitty = false;  // the graphics query was answered OK
    bool da1Answered = false;
    bool sixel = false;  // DA1 listed attribute 4
    int cellWidth = 0;   // pixels, 0 when not reported or not believable
    int cellHeight = 0;
    int areaWidth = 0;  // the text area in pixels, 0 when not reported or believable
    int areaHeight = 0;
    std::string pending;  // bytes that may be the start of an answer
    int64_t pendingSinceMs = 0;
    // When each answer came, in ms after the questions; -1 none came.
    int kittyMs = -1, cellMs = -1, areaMs = -1, da1Ms = -1;
    // An answer came after the deadline, within LATE_ANSWER_MS.
    bool answeredLate = false;
};

// Starts waiting for the answers to PictureProbeQueries, sent at nowMs.
void StartPictureProbe(PictureProbe* probe, int64_t nowMs);
// Takes the terminal's answers out of input that arrived at nowMs and
// appends everything else (what the user typed) to *keys, for
// DecodeTerminalInput. Call it with empty input when PictureProbeWaitMs
// says so. It goes on taking out late answers after the probe is done.
void DecodeProbeInput(PictureProbe* probe, std::string_view input, int64_t nowMs,
                      std::string* keys);
// How long from nowMs until DecodeProbeInput must be called again (0: now),
// or -1 when nothing is waited for.
int PictureProbeWaitMs(const PictureProbe& probe, int64_t nowMs);
// True, once, after an answer came late (see LATE_ANSWER_MS): what the
// presenter chose from the probe is to be chosen again.
bool TakeLateAnswers(PictureProbe* probe);
// What was chosen and why, for TAVARIX_LOG: a line each for the protocol,
// the answers and when they came.
std::string DescribeProbe(const PictureProbe& probe, bool asked, Pictures wanted, Pictures chosen);

// --- Choosing -------------------------------------------------------------

// True inside tmux or GNU screen, whose passthrough of pixels is unreliable.
bool InsideMultiplexer(const char* term, const char* tmux, const char* sty);
// True when the terminal is worth asking: auto outside a multiplexer, or a
// protocol the user asked for (to learn the cell size); never the Linux
// console, which shows neither protocol and would print the query.
bool ShouldProbePictures(Pictures asked, const char* term, const char* tmux, const char* sty);
// How to wrap graphics sequences: for tmux ($TMUX set) or else screen
// ($STY set); none when neither is set (TERM alone does not tell which).
Passthrough MultiplexerPassthrough(const char* tmux, const char* sty);
// The graphics sequences in `bytes` (each ended by ESC \) wrapped for the
// multiplexer; bytes outside them (a cursor move) go in the wrapping of
// the sequence they come before. Unchanged for PASSTHROUGH_NONE.
std::string PassThrough(std::string_view bytes, Passthrough how);
// What the presenter uses: the user's protocol as asked, or for auto the
// terminal's answers (kitty before sixel), half blocks inside a multiplexer.
Pictures ChoosePictures(Pictures asked, bool multiplexer, const PictureProbe& probe);

// --- Placing --------------------------------------------------------------

// Used when the terminal tells no cell size.
const int DEFAULT_CELL_WIDTH = 8;
const int DEFAULT_CELL_HEIGHT = 16;

// What a terminal's sizes are believed up to: no real terminal has cells
// larger than 64x128 pixels or a text area past 16384x16384; an answer or
// ioctl beyond these (or of 0) is ignored, as if none had come. And the
// picture in pixels is never more than 8 times the native 320x200 per
// axis, so no answer makes an encoder's buffer larger than 2560x1600.
const int MAX_CELL_WIDTH = 64;
const int MAX_CELL_HEIGHT = 128;
const int MAX_AREA_SIDE = 16384;
const int MAX_PICTURE_SCALE = 8;
bool BelievableCell(int width, int height);
bool BelievableArea(int width, int height);

// The cell size in pixels: from the window size ioctl's pixel fields when
// it fills them, else the answers to CSI 16 t, CSI 14 t, else the default;
// never a cell that would put the grid past the area the terminal
// reported.
void PictureCellSize(int columns, int rows, int ioctlWidth, int ioctlHeight,
                     const PictureProbe& probe, int* cellWidth, int* cellHeight);

struct PicturePlacement {
    int column = 0;  // the first cell, from 0
    int row = 0;
    int xOffset = 0;  // pixels into the first cell
    int yOffset = 0;
    int width = 0;  // the picture in pixels, 4:3
    int height = 0;
    int cellColumns = 0;  // cells the picture touches
    int cellRows = 0;
};

// The largest 4:3 picture that fits the terminal's cells, centred, and at
// most MAX_PICTURE_SCALE times 320x200 per axis.
// keepLastRow leaves the bottom row out (a sixel image reaching it would
// scroll the screen on some terminals). False when nothing fits.
bool PlacePicture(int columns, int rows, int cellWidth, int cellHeight, bool keepLastRow,
                  PicturePlacement* place);

// The 320x200 indexed picture scaled to width x height, nearest pixel.
void ScalePicture(const uint8_t* pixels, int width, int height, uint8_t* out);

// --- Encoding -------------------------------------------------------------

// The image id the presenter uses for its picture.
const int KITTY_IMAGE_ID = 0x7A5;
const int KITTY_CHUNK = 4096;

// The picture as one kitty image (PNG, indexed through the palette) placed
// at `place`, replacing the image of the same id in place. Cursor
// placement included; the cursor stays where it was put.
std::string KittyPicture(const uint8_t* pixels, const uint8_t* palette,
                         const PicturePlacement& place, int imageId);
// Deletes the image and frees its data.
std::string KittyDelete(int imageId);

// The picture as a sixel image at `place` (at its first cell; the offsets
// are not used), in the palette's 256 colours. Empty when libsixel fails.
std::string SixelPicture(const uint8_t* pixels, const uint8_t* palette,
                         const PicturePlacement& place);
// Whether SixelPicture of these pixels (at the same place) would be the kept
// image in new colours: a palette change only, so what is on the way to the
// terminal is the same picture and worth finishing.
bool SixelKeepsPixels(const uint8_t* pixels);
// Shortens the bytes of a sixel image that are not yet written so the image
// ends at the first band boundary after `sent` (the rest dropped, ST kept):
// a picture about to be drawn over it whole need not wait for its old bands.
// `queue` holds the image from `imageAt` to its end; nothing of it written
// yet drops it whole. False when there is nothing to cut.
bool CutSixel(std::string* queue, size_t imageAt, size_t sent);

}  // namespace host
